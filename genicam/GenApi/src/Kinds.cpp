#include "Elements.h"
#include "Store.h"
#include "Text.h"

#include <unordered_map>

namespace GenApi_3_2 {

EAccessMode Combine(EAccessMode a, EAccessMode b) {
    if (a == NI || b == NI) {
        return NI;
    }
    if (a == NA || b == NA) {
        return NA;
    }
    if ((a == RO && b == WO) || (a == WO && b == RO)) {
        return NA;
    }
    if (a == RO || b == RO) {
        return RO;
    }
    if (a == WO || b == WO) {
        return WO;
    }
    if (a == RW && b == RW) {
        return RW;
    }
    return a == RW ? b : a;
}

namespace detail {

std::int64_t Source::literalInt() const {
    return isInt ? i : RoundToInt64(f);
}

Id Store::find(std::string_view name) const {
    ENameSpace ns = _UndefinedNameSpace;
    std::string_view plain = name;
    if (name.substr(0, 5) == "Std::") {
        ns = Standard;
        plain = name.substr(5);
    } else if (name.substr(0, 6) == "Cust::") {
        ns = Custom;
        plain = name.substr(6);
    }
    if (ns != _UndefinedNameSpace && !byQualified.empty()) {
        auto q = byQualified.find(std::string(name));
        if (q != byQualified.end()) {
            return q->second;
        }
    }
    auto it = byName.find(std::string(plain));
    if (it == byName.end()) {
        return kNone;
    }
    if (ns != _UndefinedNameSpace && nodes[it->second].nameSpace != ns) {
        return kNone;
    }
    return it->second;
}

Elem ElementOf(std::string_view localName) {
    static const std::unordered_map<std::string_view, Elem> table = [] {
        std::unordered_map<std::string_view, Elem> t;
        for (int k = 0; k < kKindCount; ++k) {
            t.emplace(kKinds[k].element, ElementOfKind(static_cast<Kind>(k)));
        }
        t.emplace("StructReg", Elem::StructReg);
        t.emplace("Group", Elem::Group);
#define ZEM_ELEM_NAME(name, family) t.emplace(#name, Elem::name);
        ZEM_GENAPI_ELEMENTS(ZEM_ELEM_NAME)
#undef ZEM_ELEM_NAME
        return t;
    }();
    auto it = table.find(localName);
    return it == table.end() ? Elem::Unknown : it->second;
}

Family FamilyOf(Elem el) {
    static constexpr Family kFamilies[] = {
#define ZEM_ELEM_FAMILY(name, family) Family::family,
        ZEM_GENAPI_ELEMENTS(ZEM_ELEM_FAMILY)
#undef ZEM_ELEM_FAMILY
    };
    const int i = static_cast<int>(el) - static_cast<int>(Elem::Extension);
    if (i >= 0) {
        return kFamilies[i];
    }
    return el == Elem::Unknown ? Family::Ignored : Family::Node;
}

} // namespace detail
} // namespace GenApi_3_2

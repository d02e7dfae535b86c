// Name lookup in the store, and literal conversion.
#include "Store.h"

#include "Text.h"

namespace GenApi_3_2 {
namespace detail {

// A floating literal is rounded half away from zero and saturated, so 2.5 gives 3 and -2.5 gives
// -3.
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
    // A name defined in both name spaces is found only here; otherwise the plain entry is used,
    // and a prefix that disagrees with that node's name space yields kNone.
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

} // namespace detail
} // namespace GenApi_3_2

// The loader's element table, derived from the tables of Kinds.h and Elements.h.
#include "Elements.h"

#include <unordered_map>

namespace GenApi_3_2 {
namespace detail {

// Maps an element's local name to its Elem, and an Elem to the family whose loader reads it. The
// name table is built once, on the first call, from each kind's element name, the two wrapper
// elements and the element list. Because emplace keeps the first entry for a name, a kind's
// element wins over a later entry with the same name.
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
    // Enumerators of the element list follow Elem::Extension in list order, so Extension maps to
    // kFamilies[0]. Any enumerator before it gives a negative i.
    const int i = static_cast<int>(el) - static_cast<int>(Elem::Extension);
    if (i >= 0) {
        return kFamilies[i];
    }
    // Before Extension, Unknown is ignored and every other element (a node kind, StructReg or
    // Group) counts as a nested node.
    return el == Elem::Unknown ? Family::Ignored : Family::Node;
}

} // namespace detail
} // namespace GenApi_3_2

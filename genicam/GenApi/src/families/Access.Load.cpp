// Loading what decides a node's access mode: the predicates pIsImplemented, pIsAvailable
// and pIsLocked, and ImposedAccessMode. (A register's own AccessMode is read with the
// register part, families/Registers.Load.cpp.)
#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {

EAccessMode ParseAccessMode(Builder& b, Id id, const pugi::xml_node& c) {
    std::string_view text = Trim(b.elementText(c));
    EAccessMode m = text == "RO" ? RO : text == "WO" ? WO : text == "RW" ? RW : NI;
    if (m == NI) {
        b.fail(id, "element %s holds '%s', not RO, WO or RW", c.name(), std::string(text));
    }
    return m;
}

void LoadAccessElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    std::string_view text = Trim(b.elementText(c));
    switch (el) {
    case Elem::pIsImplemented:
        d.n.pIsImplemented = b.pending(text, "pIsImplemented", d.id);
        break;
    case Elem::pIsAvailable:
        d.n.pIsAvailable = b.pending(text, "pIsAvailable", d.id);
        break;
    case Elem::pIsLocked:
        d.n.pIsLocked = b.pending(text, "pIsLocked", d.id);
        break;
    case Elem::ImposedAccessMode:
        d.n.imposed = ParseAccessMode(b, d.id, c);
        break;
    default:
        break;
    }
}

} // namespace detail
} // namespace GenApi_3_2

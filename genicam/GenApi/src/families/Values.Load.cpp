// Loading the value part that Integer, Float, Boolean, Command, Enumeration, String and the
// converters share: Value | pValue, the selection by pIndex (ValueIndexed, ValueDefault),
// the limits Min, Max, Inc and the pValueCopy targets. A literal is read as its node's kind
// reads it (Builder::literal). Two elements mean something else on some kinds: an
// EnumEntry's Value is its entry value, a register's pIndex a term of its address.
#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {
namespace {

void loadIndexed(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    IndexedSource is;
    std::int64_t idx = 0;
    if (!ParseInt64(Trim(c.attribute("Index").value()), idx)) {
        b.fail(d.id, "%s has no integer Index attribute", c.name());
    }
    is.index = idx;
    is.value = el == Elem::ValueIndexed ? b.literal(d.id, c, d.n.kind) : b.ref(d.id, c);
    ValuesOf(d).indexed.push_back(is);
}

} // namespace

void LoadValueElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    const Kind kind = d.n.kind;
    const Id id = d.id;
    switch (el) {
    case Elem::Value:
        if (kind == Kind::EnumEntry) {
            LoadEnumerationElement(b, d, c, el);
            return;
        }
        ValuesOf(d).value = b.literal(id, c, kind);
        break;
    case Elem::pValue:
        ValuesOf(d).value = b.ref(id, c);
        break;
    case Elem::pValueCopy:
        ValuesOf(d).copies.push_back(b.pending(Trim(c.child_value()), "pValueCopy", id));
        break;
    case Elem::pIndex:
        if (IsRegisterKind(kind)) {
            LoadRegisterElement(b, d, c, el);
            return;
        }
        ValuesOf(d).pIndex = b.pending(Trim(c.child_value()), "pIndex", id);
        break;
    case Elem::ValueIndexed:
    case Elem::pValueIndexed:
        loadIndexed(b, d, c, el);
        break;
    case Elem::ValueDefault:
        ValuesOf(d).valueDefault = b.literal(id, c, kind);
        break;
    case Elem::pValueDefault:
        ValuesOf(d).valueDefault = b.ref(id, c);
        break;
    case Elem::Min:
        ValuesOf(d).min = b.literal(id, c, kind);
        break;
    case Elem::pMin:
        ValuesOf(d).min = b.ref(id, c);
        break;
    case Elem::Max:
        ValuesOf(d).max = b.literal(id, c, kind);
        break;
    case Elem::pMax:
        ValuesOf(d).max = b.ref(id, c);
        break;
    case Elem::Inc:
        ValuesOf(d).inc = b.literal(id, c, kind);
        break;
    case Elem::pInc:
        ValuesOf(d).inc = b.ref(id, c);
        break;
    default:
        break;
    }
}

} // namespace detail
} // namespace GenApi_3_2

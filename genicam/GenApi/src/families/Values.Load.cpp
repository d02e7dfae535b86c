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

// The sources written either as a literal or as a reference: Value | pValue, ValueDefault |
// pValueDefault, Min | pMin, Max | pMax, Inc | pInc.
struct SourceElement {
    Elem literal, ref;
    Source ValueRecord::*source;
};
constexpr SourceElement kSources[] = {
    {Elem::Value, Elem::pValue, &ValueRecord::value},
    {Elem::ValueDefault, Elem::pValueDefault, &ValueRecord::valueDefault},
    {Elem::Min, Elem::pMin, &ValueRecord::min},
    {Elem::Max, Elem::pMax, &ValueRecord::max},
    {Elem::Inc, Elem::pInc, &ValueRecord::inc},
};

} // namespace

void LoadValueElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    const Kind kind = d.n.kind;
    const Id id = d.id;
    if (el == Elem::Value && kind == Kind::EnumEntry) {
        LoadEnumerationElement(b, d, c, el); // the entry's own value
        return;
    }
    if (el == Elem::pIndex && IsRegisterKind(kind)) {
        LoadRegisterElement(b, d, c, el); // a term of the register's address
        return;
    }
    for (const SourceElement& e : kSources) {
        if (el == e.literal || el == e.ref) {
            Source s = el == e.literal ? b.literal(id, c, kind) : b.ref(id, c);
            ValuesOf(d).*e.source = s;
            return;
        }
    }
    switch (el) {
    case Elem::pValueCopy:
        ValuesOf(d).copies.push_back(b.pending(Trim(b.elementText(c)), "pValueCopy", id));
        break;
    case Elem::pIndex:
        ValuesOf(d).pIndex = b.pending(Trim(b.elementText(c)), "pIndex", id);
        break;
    case Elem::ValueIndexed:
    case Elem::pValueIndexed:
        loadIndexed(b, d, c, el);
        break;
    default:
        break;
    }
}

} // namespace detail
} // namespace GenApi_3_2

// Loading a Boolean's own elements, OnValue and OffValue (its Value or pValue is read with
// the value part, Values.Load.cpp), and the literal form of a Boolean's Value.
#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {

bool BooleanLiteral(std::string_view text, Source& out) {
    if (text != "true" && text != "false") {
        return false;
    }
    out.setInt(text == "true" ? 1 : 0);
    return true;
}

void LoadBooleanElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    if (el != Elem::OnValue && el != Elem::OffValue) {
        return;
    }
    // Written as numbers; read as integers, as the register holds them.
    std::int64_t v = b.literal(d.id, c, Kind::Integer).literalInt();
    BooleanRecord& r = RecordOf(d.records->booleans, d.n.boolean);
    (el == Elem::OnValue ? r.onValue : r.offValue) = v;
}

} // namespace detail
} // namespace GenApi_3_2

// Loading a String: its Value is text, kept as written (a StringReg is read with the
// register part, Registers.Load.cpp; a String's pValue with the value part,
// Values.Load.cpp).
#include "Builder.h"

namespace GenApi_3_2 {
namespace detail {

Source StringLiteral(Builder& b, const pugi::xml_node& c) {
    Source s;
    s.type = Source::Type::Literal;
    s.text = b.intern(b.elementText(c));
    return s;
}

} // namespace detail
} // namespace GenApi_3_2

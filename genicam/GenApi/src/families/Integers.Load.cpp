// Loading the integer family's own elements: how a number is shown (Unit, Representation,
// shared with floats) and how an integer register's bits are read (Sign; the bit field of a
// MaskedIntReg or StructEntry: Bit, or LSB and MSB). Values and limits are read with the
// value part (Values.Load.cpp), register addresses with the register part
// (Registers.Load.cpp), formulas with Formulas.Load.cpp.
#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {
namespace {

ERepresentation representationOf(std::string_view text) {
    return text == "Linear"        ? Linear
           : text == "Logarithmic" ? Logarithmic
           : text == "Boolean"     ? ERepresentation::Boolean
           : text == "PureNumber"  ? PureNumber
           : text == "HexNumber"   ? HexNumber
           : text == "IPV4Address" ? IPV4Address
           : text == "MACAddress"  ? MACAddress
                                   : _UndefinedRepresentation;
}

} // namespace

void LoadIntegerElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    std::string_view text = Trim(b.elementText(c));
    const Id id = d.id;
    switch (el) {
    case Elem::Unit: {
        std::uint32_t unit = b.intern(text);
        NumberOf(d).unit = unit;
        break;
    }
    case Elem::Representation:
        NumberOf(d).representation = representationOf(text);
        break;
    case Elem::Sign:
        RegisterOf(d).isSigned = text == "Signed";
        break;
    case Elem::Bit: {
        std::int64_t bit = b.intText(id, c);
        if (bit < 0 || bit > 63) {
            b.fail(id, "Bit %s is outside 0..63", std::to_string(bit));
        }
        RegisterRecord& r = RegisterOf(d);
        r.lsb = r.msb = static_cast<std::int8_t>(bit);
        break;
    }
    case Elem::LSB:
    case Elem::MSB: {
        std::int64_t bit = b.intText(id, c);
        if (bit < 0 || bit > 63) {
            b.fail(id, "%s is outside 0..63", c.name());
        }
        RegisterRecord& r = RegisterOf(d);
        (el == Elem::LSB ? r.lsb : r.msb) = static_cast<std::int8_t>(bit);
        break;
    }
    default:
        break;
    }
}

} // namespace detail
} // namespace GenApi_3_2

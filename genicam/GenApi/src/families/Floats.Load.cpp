// Loading the float family's own elements: the display notation and precision of Float,
// FloatReg, SwissKnife and Converter. Unit and Representation are read with the integers'
// (Integers.Load.cpp), values and limits with the value part (Values.Load.cpp), formulas
// with Formulas.Load.cpp. A converter's Slope is not kept: limits are not derived through
// it.
#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {

void LoadFloatElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    std::string_view text = Trim(b.elementText(c));
    switch (el) {
    case Elem::DisplayNotation:
        NumberOf(d).notation = text == "Fixed"        ? fnFixed
                               : text == "Scientific" ? fnScientific
                                                      : fnAutomatic;
        break;
    case Elem::DisplayPrecision: {
        std::int32_t precision = static_cast<std::int32_t>(b.intText(d.id, c));
        NumberOf(d).precision = precision;
        break;
    }
    default:
        break;
    }
}

} // namespace detail
} // namespace GenApi_3_2

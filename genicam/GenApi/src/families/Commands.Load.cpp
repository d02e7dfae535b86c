// Loading a Command's own element, CommandValue or pCommandValue (its Value or pValue is
// read with the value part, Values.Load.cpp).
#include "Builder.h"

namespace GenApi_3_2 {
namespace detail {

void LoadCommandElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    Source v;
    if (el == Elem::CommandValue) {
        v = b.literal(d.id, c, Kind::Integer);
    } else if (el == Elem::pCommandValue) {
        v = b.ref(d.id, c);
    } else {
        return;
    }
    RecordOf(d.records->commands, d.n.command).commandValue = v;
}

} // namespace detail
} // namespace GenApi_3_2

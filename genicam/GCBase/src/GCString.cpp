#include "GCBase/GCString.h"

// gcstring is header-only; this unit keeps the library's symbol table non-empty and
// gives the type one home for future out-of-line members.
namespace GenICam_3_2 {
static_assert(sizeof(gcstring) == sizeof(std::string), "gcstring holds only its text");
} // namespace GenICam_3_2

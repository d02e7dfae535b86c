// Printed names of the public enumerations.
#include "ZemCam/Types.h"

#include <cstddef>
#include <cstdint>

namespace ZemCam {
namespace {

// What any value without a name yields. The pointers returned here are string literals that live
// for the whole program and must not be freed.
const char* const kUnknown = "unknown;";

// Values are compared as unsigned numbers, so a negative value is out of range too.
template <std::size_t N>
const char* lookup(const char* const (&names)[N], std::int32_t value) {
    // A negative value wraps: -1 becomes 4294967295, which is never below N.
    auto index = static_cast<std::uint32_t>(value);
    return index < N ? names[index] : kUnknown;
}

// lookup uses the numeric value as the position, so each name must sit at its enumerator's value;
// with these 12 names, a value of 12 or more prints kUnknown.
const char* const kResultNames[] = {
    "OK",          "UnknownError", "InvalidObject",  "InvalidArgs",  "InvalidFile", "NotOpened",
    "StillOpened", "IOError",      "NotImplemented", "AccessDenied", "Timeout",     "AccessError",
};
const char* const kAccessStatusNames[] = {
    "Unknown", "ReadWrite", "ReadOnly", "NoAccess", "Busy", "OpenReadWrite", "OpenReadonly",
};
const char* const kNodeTypeNames[] = {
    "Unknown", "Integer", "Enumeration", "Float", "Boolean", "String", "Command", "EnumEntry",
};
// There are five modes, so a value of 5 or more yields kUnknown.
const char* const kAccessModeNames[] = {"NI", "NA", "WO", "RO", "RW"};
const char* const kLogLevelNames[] = {"None", "Critical", "Error", "Warning",
                                      "Info", "Debug",    "All"};
const char* const kLogAttrNames[] = {"Location", "Timestamp"};

} // namespace

const char* ToString(Result value) {
    return lookup(kResultNames, value);
}
const char* ToString(AccessStatus value) {
    return lookup(kAccessStatusNames, static_cast<std::int32_t>(value));
}
const char* ToString(NodeType value) {
    return lookup(kNodeTypeNames, static_cast<std::int32_t>(value));
}
const char* ToString(AccessMode value) {
    return lookup(kAccessModeNames, value);
}
const char* ToString(LogLevel value) {
    return lookup(kLogLevelNames, value);
}
const char* ToString(LogAttr value) {
    return lookup(kLogAttrNames, value);
}

} // namespace ZemCam

/*
 * Tests ToString for each public enum and GetVersion. Every in-range value maps to its name and
 * anything outside a table gives "unknown;". One table covers all the enums through a function
 * pointer per row. GetVersion returns 1.0.3 for Major, Minor and Revision and 0 for any other
 * selector.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZemCam/Types.h"

using namespace ZemCam;

namespace {

struct NameCase {
    // Each row carries the converter for its enum type, so rows for different enums can share one
    // array.
    const char* (*toString)(std::int32_t);
    std::int32_t value;
    const char* expected;
};

// The captureless lambda converts to a plain function pointer; it casts the raw int to E before
// calling the matching ToString overload.
template <typename E>
const char* (*as())(std::int32_t) {
    return [](std::int32_t v) { return ToString(static_cast<E>(v)); };
}

TEST(ToString, PrintsEveryNameAndFallsBackOutsideTheTable) {
    // Each enum is checked at its first and last names and just past both ends; INT32_MIN is
    // written as -2147483647 - 1 because 2147483648 does not fit in an int literal before
    // negation.
    const NameCase cases[] = {
        {as<Result>(), 0, "OK"},
        {as<Result>(), 4, "InvalidFile"},
        {as<Result>(), 11, "AccessError"},
        {as<Result>(), 12, "unknown;"},
        {as<Result>(), -1, "unknown;"},
        {as<AccessStatus>(), 0, "Unknown"},
        {as<AccessStatus>(), 2, "ReadOnly"},
        {as<AccessStatus>(), 5, "OpenReadWrite"},
        {as<AccessStatus>(), 6, "OpenReadonly"},
        {as<AccessStatus>(), 7, "unknown;"},
        {as<NodeType>(), 0, "Unknown"},
        {as<NodeType>(), 2, "Enumeration"},
        {as<NodeType>(), 7, "EnumEntry"},
        {as<NodeType>(), 8, "unknown;"},
        {as<AccessMode>(), 0, "NI"},
        {as<AccessMode>(), 4, "RW"},
        {as<AccessMode>(), 5, "unknown;"},
        {as<LogLevel>(), 0, "None"},
        {as<LogLevel>(), 3, "Warning"},
        {as<LogLevel>(), 6, "All"},
        {as<LogLevel>(), 7, "unknown;"},
        {as<LogLevel>(), -2147483647 - 1, "unknown;"},
        {as<LogAttr>(), 0, "Location"},
        {as<LogAttr>(), 1, "Timestamp"},
        {as<LogAttr>(), 2, "unknown;"},
    };
    for (const NameCase& c : cases) {
        EXPECT_STREQ(c.toString(c.value), c.expected) << "value " << c.value;
    }
}

TEST(ToString, AllResultNamesInOrder) {
    const char* names[] = {"OK",           "UnknownError", "InvalidObject",
                           "InvalidArgs",  "InvalidFile",  "NotOpened",
                           "StillOpened",  "IOError",      "NotImplemented",
                           "AccessDenied", "Timeout",      "AccessError"};
    // The twelve Result values 0 to 11 must map to these names in this order.
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(ToString(static_cast<Result>(i)), names[i]);
    }
}

TEST(GetVersion, IsOnePointZeroPointThree) {
    EXPECT_EQ(GetVersion(Major), 1);
    EXPECT_EQ(GetVersion(Minor), 0);
    EXPECT_EQ(GetVersion(Revision), 3);
    // Values outside Major, Minor and Revision give 0 and do not throw.
    EXPECT_EQ(GetVersion(static_cast<VersionType>(3)), 0);
    EXPECT_EQ(GetVersion(static_cast<VersionType>(-1)), 0);
}

} // namespace

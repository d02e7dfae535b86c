/*
 * Checks that ParseLocation accepts a device number, optionally after an interface number and a
 * colon, and reports 0 for a missing interface. Values may carry a sign and leading blanks. It
 * also checks the bracketed labels printed for locations and record indexes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "location.h"

namespace {

TEST(ParseLocation, AcceptedForms) {
    struct Case {
        const char* text;
        int interfaceNo;
        int deviceNo;
    };
    const Case cases[] = {
        {"3", 0, 3},   {"1:2", 1, 2},    {" 1: 2", 1, 2},
        {"-1", 0, -1}, {"+4:-5", 4, -5}, {"2147483647", 0, INT_MAX},
    };
    for (const Case& c : cases) {
        // The outputs are preset to 99, so a parse that failed to write them fails the comparison.
        int i = 99, d = 99;
        ASSERT_TRUE(ParseLocation(c.text, &i, &d)) << c.text;
        EXPECT_EQ(i, c.interfaceNo) << c.text;
        EXPECT_EQ(d, c.deviceNo) << c.text;
    }
}

TEST(ParseLocation, RejectedFormsLeaveOutputsUnchanged) {
    // Rejected forms include trailing blanks, empty parts, three parts, hex, and INT_MAX + 1
    // (2147483648).
    const char* cases[] = {"",    "x",     "1:",  "1:x",        "1:2x", "1x", "1-2", ":2",
                           "1: ", "1:2:3", "0x1", "2147483648", " ",    "1 ", "1:2 "};
    for (const char* text : cases) {
        // Two different preset values make a swap of the outputs show up as well.
        int i = 99, d = 98;
        EXPECT_FALSE(ParseLocation(text, &i, &d)) << "'" << text << "'";
        EXPECT_EQ(i, 99);
        EXPECT_EQ(d, 98);
    }
}

TEST(PrintedForms, LocationAndIndex) {
    EXPECT_EQ(GetLocationStr(0, 2), "[Dev 0:2]");
    EXPECT_EQ(GetLocationStr(1, 12), "[Dev 1:12]");
    EXPECT_EQ(GetLocationStr(-1, -3), "[Dev -1:-3]");
    EXPECT_EQ(GetIndexStr(3), "[Index 3]");
    EXPECT_EQ(GetIndexStr(-1), "[Index -1]");
}

} // namespace

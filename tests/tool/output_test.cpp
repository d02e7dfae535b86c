// Texts from update files and devices reach the terminal only in a visible form.
#include <gtest/gtest.h>

#include <string>

#include "output.h"

namespace {

TEST(Visible, ControlCharactersAndBrokenUtf8AreShownAsEscapes) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"ZC-2040M 1.1.0", "ZC-2040M 1.1.0"},
        {"line\nfake: Update OK", "line\\x0afake: Update OK"},
        {"100%\rSuccess", "100%\\x0dSuccess"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\x7f", "tab\\x09here\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7"},
        {"\xc2\x9b"
         "31m csi",
         "\\u009b31m csi"}, // C1 control written in UTF-8
        {"\x9b"
         "31m raw",
         "\\x9b31m raw"},  // C1 control as a raw byte
        {"\xc3", "\\xc3"}, // sequence cut short
        {"\xe0\x80\x80 \xed\xa0\x80", "\\xe0\\x80\\x80 \\xed\\xa0\\x80"}, // overlong, surrogate
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Visible(c.in), c.out) << c.out;
    }
}

} // namespace

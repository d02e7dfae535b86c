// Extracting the version from a device's firmware version text with the update's pattern.
#include "GufFixture.h"

namespace fwtest {
namespace {

class GufVersionTest : public GufTest {
protected:
    // Builds a file with one update whose Info holds the given pattern and style, then reads it
    // back. The text "(none)" leaves the pattern entry out and an empty style leaves the style
    // entry out, so the missing-key errors can be reached. The pattern is put into the XML
    // unescaped, which is why the named group in the table is written with &lt; and &gt;.
    GenApi::CFirmwareUpdateInfo WithPattern(const std::string& pattern,
                                            const std::string& style = "dotted") {
        std::string entries;
        if (pattern != "(none)") {
            entries += "<Entry Key=\"VersionExtractionPattern\">" + pattern + "</Entry>";
        }
        if (!style.empty()) {
            entries += "<Entry Key=\"VersionStyle\">" + style + "</Entry>";
        }
        // Version 9 and procedure p are fixed, and only the first record read back is used.
        return ReadAll(WriteGuf("v.guf", Document(Procedure(), Update("9", "p", entries))))[0];
    }
};

TEST_F(GufVersionTest, HighestParticipatingGroupOfTheFirstNonEmptyMatch) {
    struct Case {
        const char* pattern;
        const char* input;
        const char* expected; // nullptr: no version
    };
    // The expected values show the rule in the test name. With several groups, the
    // highest-numbered group that took part wins: 1_2_3 gives 3, and in (x)?y on y the group is
    // skipped, so the whole match y is used. Without groups the whole match is the version. An
    // empty match is passed over for a later non-empty one: \d* on v12 gives 12. A nullptr case
    // must throw instead.
    const Case cases[] = {
        {"V(\\d+\\.\\d+\\.\\d+)", "xV1.2.3y", "1.2.3"},
        {"(\\d+)_(\\d+)_(\\d+)", "FW 1_2_3 build", "3"},
        {"(\\d+)", "1.2.3", "1"},
        {"[0-9.]+", "V 1.2.3 x", "1.2.3"},
        {"(?i)v(?&lt;ver&gt;\\d+)", "V7", "7"},
        {"V\\K\\d+", "V42", "42"},
        {"\\d(?=x)", "1y2x", "2"},
        {"(a)|(b)|(c)", "ab", "a"},
        {"(a)(b)?", "aab", "a"},
        {"(\\p{L}+)", "12 élan", "élan"},
        // Patterns that match the empty string end instead of looping.
        {"", "abc", nullptr},
        {"x*", "abc", nullptr},
        {"(\\d*)", "12", "12"},
        {"\\d*", "v12", "12"},
        {"(\\d*)", "none", nullptr},
        {"(x)?y", "y", "y"},
        {"zzz", "1.2.3", nullptr},
        {"(unclosed", "1.2.3", nullptr},
        // Catastrophic backtracking hits the match limit and fails.
        {"^(a+)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", nullptr},
        {"(x+x+)+y", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.input);
        GenApi::CFirmwareUpdateInfo info = WithPattern(c.pattern);
        if (c.expected) {
            EXPECT_EQ(info.ExtractVersionFromDeviceFirmwareVersion(c.input), c.expected);
        } else {
            Raised raised = Catch([&] { info.ExtractVersionFromDeviceFirmwareVersion(c.input); });
            EXPECT_EQ(raised.kind, "RuntimeException");
            // The expected message quotes the pattern as the update reports it through GetInfo,
            // not the raw text from the table.
            EXPECT_EQ(raised.description,
                      std::string("Failed to extract version from ") + c.input + " using " +
                          info.GetInfo("VersionExtractionPattern").c_str() + ".");
        }
    }
}

// The semver style with a pattern that admits letters, + and - returns the matched text unchanged,
// leading zeros included. Then each of the two keys is left out in turn, and each must raise a
// LogicalErrorException naming what is missing.
TEST_F(GufVersionTest, StyleDoesNotChangeTheTextAndBothKeysAreNeeded) {
    EXPECT_EQ(WithPattern("([0-9.a-z+-]+)", "semver")
                  .ExtractVersionFromDeviceFirmwareVersion("01.002.3-rc+7"),
              "01.002.3-rc+7");
    Raised noPattern =
        Catch([&] { WithPattern("(none)").ExtractVersionFromDeviceFirmwareVersion("1"); });
    EXPECT_EQ(noPattern.kind, "LogicalErrorException");
    EXPECT_EQ(noPattern.description, "No version extraction pattern available.");
    Raised noStyle =
        Catch([&] { WithPattern("(\\d)", "").ExtractVersionFromDeviceFirmwareVersion("1"); });
    EXPECT_EQ(noStyle.kind, "LogicalErrorException");
    EXPECT_EQ(noStyle.description, "No version style available.");
}

// Long device texts are refused instead of searched (each empty match would rescan them),
// and the message shows only the start of such a text.
TEST_F(GufVersionTest, LongTextsAreRefusedAndShownShortened) {
    std::string path = WriteGuf(
        "long.guf",
        Document(Procedure(), Update("1", "p",
                                     R"(<Entry Key="VersionStyle">dotted</Entry>)"
                                     R"(<Entry Key="VersionExtractionPattern">x*</Entry>)")));
    auto infos = ReadAll(path);
    ASSERT_EQ(infos.size(), 1u);
    // The 100000-byte text is over the 4096-byte limit. The message keeps its first 64 bytes, adds
    // "..." and the full length, and then gives the pattern and the reason.
    const std::string text(100000, 'v');
    Raised raised = Catch([&] { infos[0].ExtractVersionFromDeviceFirmwareVersion(text.c_str()); });
    EXPECT_EQ(raised.kind, "RuntimeException");
    EXPECT_EQ(raised.description, "Failed to extract version from " + std::string(64, 'v') +
                                      "... (100000 bytes) using x*: the text is longer than 4096 "
                                      "bytes.");
}

} // namespace
} // namespace fwtest

/*
 * Tests the CSV log: Start/Stop, level filtering, the Location and Timestamp columns and quoting
 * of the text field. Each line is level, timestamp, file, line and a quoted text, with empty
 * fields for switched-off columns. The log's own lines are written at level None and pass any
 * filter. Starting a new log closes the open one, and only a regular file, never a link, FIFO or
 * directory, is opened. Log state is global, so the fixture resets it around every test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ZemCam/Lib.h"
#include "log.h"
#include "tempdir.h"

using namespace ZemCam;

namespace {

// Splits on '\n' and drops the separators; text ending in '\n' gives no empty last element, so a
// four-line log gives four entries.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Every test starts with the log closed, at level None, both columns off.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Called both before and after each test because the log level, the attribute bits and the
    // open file are global and would otherwise carry over into the next test.
    static void reset() {
        StopLog();
        SetLogLevel(None);
        SetLogAttr(Location, false);
        SetLogAttr(Timestamp, false);
    }
    zemtest::TempDir dir;
};

TEST_F(LogTest, LineFormatUnderEachSwitchCombination) {
    // The timestamp itself holds two commas, so with it on the line has two more CSV fields than
    // with it off.
    const std::string ts = R"(\d{4}-\d{2}-\d{2},\d{2}:\d{2}:\d{2},\d{3})";
    struct Case {
        bool location;
        bool timestamp;
        std::string pattern;
    };
    // The text contains a comma and quotes, so the field must be quoted and each inner quote
    // doubled.
    const Case cases[] = {
        {false, false, R"(Info,,,,"a, ""b""")"},
        {true, false, R"(Info,,log_test\.cpp,\d+,"a, ""b""")"},
        {false, true, "Info," + ts + R"(,,,"a, ""b""")"},
        {true, true, "Info," + ts + R"(,log_test\.cpp,\d+,"a, ""b""")"},
    };
    for (const Case& c : cases) {
        // Every case reuses one file; StartLog without append empties it, so each round reads only
        // its own four lines.
        const std::string path = dir.File("format.csv");
        ASSERT_EQ(StartLog(path.c_str(), false), OK);
        SetLogLevel(Info);
        SetLogAttr(Location, c.location);
        SetLogAttr(Timestamp, c.timestamp);
        ZEM_LOG(Info, "a, \"b\"");
        StopLog();
        SetLogLevel(None);
        std::vector<std::string> got = lines(zemtest::ReadFile(path));
        ASSERT_EQ(got.size(), 4u); // started, level changed, message, stopped
        // got[2] is the message, after the "started" and "level changed" lines.
        EXPECT_TRUE(std::regex_match(got[2], std::regex(c.pattern)))
            << got[2] << " (location " << c.location << ", timestamp " << c.timestamp << ")";
    }
}

// At level None even a Critical message is dropped, while the log's own lines, tagged None, are
// always written.
TEST_F(LogTest, LevelFiltersMessagesAndOwnLinesAlwaysPass) {
    const std::string path = dir.File("levels.csv");
    ASSERT_EQ(StartLog(path.c_str(), false), OK);
    ZEM_LOG(Critical, "hidden at None");
    SetLogLevel(Warning);
    SetLogLevel(Warning); // unchanged: writes nothing
    ZEM_LOG(Error, "error shown");
    ZEM_LOG(Warning, "warning shown");
    ZEM_LOG(Info, "info hidden");
    // Out-of-range levels are clamped: 99 becomes All and -5 becomes None, and the change line
    // shows the clamped name.
    SetLogLevel(static_cast<LogLevel>(99));
    EXPECT_EQ(GetLogLevel(), All);
    SetLogLevel(static_cast<LogLevel>(-5));
    EXPECT_EQ(GetLogLevel(), None);
    StopLog();
    EXPECT_EQ(zemtest::ReadFile(path), "None,,,,\"Log started level=None\"\n"
                                       "None,,,,\"Log level changed to Warning\"\n"
                                       "Error,,,,\"error shown\"\n"
                                       "Warning,,,,\"warning shown\"\n"
                                       "None,,,,\"Log level changed to All\"\n"
                                       "None,,,,\"Log level changed to None\"\n"
                                       "None,,,,\"Log stopped\"\n");
}

// No log file is open here; the test counts only whether the message expression is evaluated.
TEST_F(LogTest, MessageIsNotComposedBelowTheLevel) {
    int composed = 0;
    auto count = [&composed]() { return ++composed; };
    SetLogLevel(Warning);
    // Debug is below Warning, so the streamed expression, and with it count(), is never run.
    ZEM_LOG(Debug, "value " << count());
    EXPECT_EQ(composed, 0);
    ZEM_LOG(Warning, "value " << count());
    EXPECT_EQ(composed, 1);
}

TEST_F(LogTest, StreamFailureWhileComposingBecomesCriticalLine) {
    const std::string path = dir.File("critical.csv");
    ASSERT_EQ(StartLog(path.c_str(), false), OK);
    SetLogLevel(Debug);
    const char* nothing = nullptr;
    ZEM_LOG(Info, "text " << nothing); // inserting a null text fails the stream
    StopLog();
    std::vector<std::string> got = lines(zemtest::ReadFile(path));
    ASSERT_EQ(got.size(), 4u);
    // The failed composition still writes one line, at level Critical, in place of the Info
    // message.
    EXPECT_EQ(got[2].rfind("Critical,,,,\"", 0), 0u) << got[2];
}

TEST_F(LogTest, StartTwiceNullPathAppendAndParentDirectories) {
    const std::string first = dir.File("first.csv");
    const std::string second = dir.File("a/b/second.csv");
    ASSERT_EQ(StartLog(first.c_str(), false), OK);
    // Starting a second log closes the first, which is why the first file ends with "Log stopped".
    ASSERT_EQ(StartLog(second.c_str(), false), OK);   // creates a/ and a/b/
    EXPECT_EQ(StartLog(nullptr, false), InvalidArgs); // the open log stays open
    SetLogLevel(Error);
    StopLog();
    EXPECT_EQ(zemtest::ReadFile(first),
              "None,,,,\"Log started level=None\"\nNone,,,,\"Log stopped\"\n");
    // The level change is written to the second log only, since the first was already closed.
    EXPECT_EQ(zemtest::ReadFile(second), "None,,,,\"Log started level=None\"\n"
                                         "None,,,,\"Log level changed to Error\"\n"
                                         "None,,,,\"Log stopped\"\n");

    // Append keeps the two existing lines and adds two more, giving four.
    ASSERT_EQ(StartLog(first.c_str(), true), OK);
    StopLog();
    EXPECT_EQ(lines(zemtest::ReadFile(first)).size(), 4u);
    // Without append the file is emptied first, so only the new two lines remain.
    ASSERT_EQ(StartLog(first.c_str(), false), OK);
    StopLog();
    EXPECT_EQ(lines(zemtest::ReadFile(first)).size(), 2u);
}

TEST_F(LogTest, UnopenableFileGivesInvalidFileAndClosesTheOldLog) {
    const std::string old = dir.File("old.csv");
    const std::string blocker = dir.Write("plainfile", "x");
    ASSERT_EQ(StartLog(old.c_str(), false), OK);
    // No directory can be made under a plain file, so opening fails, and the old log was already
    // closed by then.
    EXPECT_EQ(StartLog((blocker + "/sub/log.csv").c_str(), false), InvalidFile);
    SetLogLevel(Error);
    // No log is open after the failed start, so this message is written nowhere and old.csv stays
    // as it was.
    ZEM_LOG(Error, "nowhere");
    EXPECT_EQ(zemtest::ReadFile(old),
              "None,,,,\"Log started level=None\"\nNone,,,,\"Log stopped\"\n");
}

TEST_F(LogTest, NullFileNameWritesAnEmptyLocationAndTextIsOneCsvField) {
    const std::string path = dir.File("null.csv");
    ASSERT_EQ(StartLog(path.c_str(), false), OK);
    SetLogAttr(Location, true);
    // A null file name leaves the file column empty, but the line number is still written.
    Lib::WriteLog(None, nullptr, 7, "two\nlines \"quoted\"");
    // A text from an update file that tries to end its line and forge one of its own.
    Lib::WriteLog(None, "f.cpp", 8, "x\"\r\nError,,,,\"forged\x1b[2J");
    StopLog();
    std::vector<std::string> got = lines(zemtest::ReadFile(path));
    ASSERT_EQ(got.size(), 4u);
    // The newline is written as the two characters \n and the quotes are doubled, so the text
    // stays one field on one line.
    EXPECT_EQ(got[1], "None,,,7,\"two\\nlines \"\"quoted\"\"\"");
    // CR, LF and ESC are all escaped, so the forged "Error" line stays inside the text field and
    // the file still has four lines.
    EXPECT_EQ(got[2], "None,,f.cpp,8,\"x\"\"\\r\\nError,,,,\"\"forged\\x1b[2J\"");
}

TEST_F(LogTest, OnlyARegularFileIsOpenedNeverThroughALink) {
    const std::string target = dir.Write("precious.txt", "keep me\n");
    const std::string link = dir.File("log.csv");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string fifo = dir.File("fifo.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The symlink, the FIFO and the directory itself are each refused in both truncate and append
    // mode.
    for (const std::string& path : {link, fifo, dir.Path()}) {
        for (bool append : {false, true}) {
            EXPECT_EQ(StartLog(path.c_str(), append), InvalidFile) << path;
        }
    }
    // The link target is unchanged, so the link was not followed even to truncate it.
    EXPECT_EQ(zemtest::ReadFile(target), "keep me\n");
    // A regular file is still emptied, or kept and added to.
    const std::string plain = dir.Write("plain.csv", "old\n");
    ASSERT_EQ(StartLog(plain.c_str(), true), OK);
    StopLog();
    EXPECT_EQ(zemtest::ReadFile(plain).substr(0, 4), "old\n");
    ASSERT_EQ(StartLog(plain.c_str(), false), OK);
    StopLog();
    EXPECT_EQ(zemtest::ReadFile(plain).find("old"), std::string::npos);
}

TEST_F(LogTest, AttributesAreBitsOfOneWord) {
    SetLogAttr(Timestamp, true);
    EXPECT_TRUE(GetLogAttr(Timestamp));
    EXPECT_FALSE(GetLogAttr(Location));
    SetLogAttr(static_cast<LogAttr>(5), true); // no column, no effect on others
    EXPECT_TRUE(GetLogAttr(static_cast<LogAttr>(5)));
    SetLogAttr(static_cast<LogAttr>(40), true); // beyond the word: ignored
    EXPECT_FALSE(GetLogAttr(static_cast<LogAttr>(40)));
    // Clearing bit 5 here matters because reset() clears only Location and Timestamp.
    SetLogAttr(static_cast<LogAttr>(5), false);
    SetLogAttr(Timestamp, false);
    EXPECT_FALSE(GetLogAttr(Timestamp));
}

} // namespace

/*
 * Tests the platform helpers: creating directories and parent directories, cutting a path down to
 * its file name, the time string and millisecond clock, and AccessWait pacing. Files and
 * directories are made under a temporary directory. isDir and exists go through stat, so they
 * follow symbolic links.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <sys/stat.h>

#include "ZemCam/Lib.h"
#include "common.h"
#include "machdep/machdep_linux.h"
#include "tempdir.h"

using namespace ZemCam;

namespace {

bool isDir(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

TEST(MakeDir, CreatesComponentsAndRefusesBadPaths) {
    zemtest::TempDir dir;
    const std::string base = dir.Path();
    // An empty path is refused by both functions.
    EXPECT_FALSE(Lib::MakeDir(""));
    EXPECT_FALSE(Lib::MakeParentDir(""));

    // Repeated separators are treated as one, and every missing component is created.
    EXPECT_TRUE(Lib::MakeDir(base + "/a//b///c"));
    EXPECT_TRUE(isDir(base + "/a/b/c"));

    // Only the directories before the last separator are made; the final name is left for the
    // caller to create as a file.
    EXPECT_TRUE(Lib::MakeParentDir(base + "/x/y/log.csv"));
    EXPECT_TRUE(isDir(base + "/x/y"));
    EXPECT_FALSE(exists(base + "/x/y/log.csv"));

    // With a trailing separator, q is taken as the final name, so only p is created.
    EXPECT_TRUE(Lib::MakeParentDir(base + "/p/q/"));
    EXPECT_TRUE(isDir(base + "/p"));
    EXPECT_FALSE(exists(base + "/p/q"));

    const std::string file = dir.Write("file", "x");
    // A component that is a regular file cannot be descended into, so both calls fail.
    EXPECT_FALSE(Lib::MakeDir(file + "/under"));
    EXPECT_FALSE(Lib::MakeParentDir(file + "/under/log.csv"));
    EXPECT_TRUE(Lib::MakeDir(base + "/a/b")); // existing directories are fine
}

TEST(MakeDir, RelativePathsWork) {
    zemtest::TempDir dir;
    // The working directory is saved so it can be restored and later tests see the original one.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    EXPECT_TRUE(Lib::MakeDir("rel/dir"));
    EXPECT_TRUE(isDir("rel/dir"));
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(PathToFilename, TakesTheTextAfterTheLastSeparator) {
    // Both '/' and '\\' count as separators, and a path ending in one gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b\\c.cpp", "c.cpp"}, {"c.cpp", "c.cpp"}, {"dir/", ""}, {"/x/y.h", "y.h"}, {"", ""}};
    for (const auto& c : cases) {
        EXPECT_STREQ(Lib::PathToFilename(c.first), c.second) << c.first;
    }
    EXPECT_STREQ(Lib::PathToFilename(nullptr), "");
}

TEST(TimeHelpers, TimeStringShapeAndClockAdvance) {
    EXPECT_TRUE(std::regex_match(Lib::GetTimeString(),
                                 std::regex(R"(\d{4}-\d{2}-\d{2},\d{2}:\d{2}:\d{2},\d{3})")));
    const std::uint32_t before = Lib::GetMS();
    Lib::WaitMS(50);
    // GetMS is unsigned 32-bit, so the subtraction still gives the elapsed time if the counter
    // wraps.
    EXPECT_GE(Lib::GetMS() - before, 40u); // coarse clock: a few ms of slack
}

// A rate of zero or below switches pacing off, and a length of zero or below returns at once, as
// does a negative WaitMS; with pacing on, 1 << 20 bytes at rate 1 could not finish within the 5 s
// bound.
TEST(AccessWait, ReturnsAtOnceWhenOffOrEmpty) {
    const auto start = std::chrono::steady_clock::now();
    SetAccessWait(0);
    Lib::AccessWait(1 << 20);
    SetAccessWait(-3);
    Lib::AccessWait(1 << 20);
    SetAccessWait(1);
    Lib::AccessWait(0);
    Lib::AccessWait(-1);
    Lib::WaitMS(-5);
    SetAccessWait(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(AccessWait, PacesByLengthOverRate) {
    SetAccessWait(100000); // 64 bytes -> 6 ms
    const std::uint32_t before = Lib::GetMS();
    Lib::AccessWait(64);
    // The rate is reset to 0 at once so no later test is paced.
    SetAccessWait(0);
    // Only 2 ms are required, which leaves slack for a coarse clock.
    EXPECT_GE(Lib::GetMS() - before, 2u);
}

} // namespace

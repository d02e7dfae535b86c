// --file-info as a user runs it against the simulated producer and the sample files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zemflash_env.h"

namespace {

// The sample file paths are given relative to the directory zemflash runs in, and they appear in
// the expected output exactly as written here.
const char* const kOne = "examples/ZC-2040M_1.1.0.guf";
const char* const kTwo = "examples/ZC-series_two_models.guf";

// This is the text printed for kOne up to its first record's fields. Each case adds either a
// "Matched device" block or only blank lines after it.
const std::string kOneListing = R"(examples/ZC-2040M_1.1.0.guf
  [Index 0]
      Version     : 1.1.0
      Description : Firmware 1.1.0 for the Zemtec ZC-2040M monochrome camera
)";
// The records of kTwo are kept as separate pieces so that a case can put a matched-device block, a
// blank line or nothing after each one.
const std::string kTwoIndex0 = R"(  [Index 0]
      Version     : 2.2.0
      Description : Firmware 2.2.0 for the Zemtec ZC-5120C colour camera
)";
const std::string kTwoIndex1 = R"(  [Index 1]
      Version     : 1.2.0
      Description : Firmware 1.2.0 for the Zemtec ZC-2040M monochrome camera
)";

// Each case is one run of the program. The test puts "-f" in front of args.
struct Case {
    const char* name;
    const char* scenario; // null: the built-in one
    std::vector<std::string> args;
    // This is the whole of stdout, compared byte for byte.
    std::string out;
};

// gtest calls this to print a parameter in its messages, so a failure shows only the case name and
// not the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FileInfo : public ::testing::TestWithParam<Case> {};

// Each case gets its own ZemflashEnv, so a scenario or a device state from one case does not reach
// another.
TEST_P(FileInfo, OutputMatchesByteForByte) {
    zemtest::ZemflashEnv env;
    if (GetParam().scenario) {
        env.Scenario(GetParam().scenario);
    }
    // For example, {"-n", "-m", kTwo} runs as "-f -n -m kTwo".
    std::vector<std::string> args = {"-f"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    zemtest::ProcessResult r = env.Run(args);
    // Every case expects exit 0, even the one with missing.guf: an unreadable file is reported on
    // stdout as "open fail" and the other files are still listed.
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "");
}

// A file named twice is listed twice, in command-line order. With -m and chosen devices, the "-d
// 0:9" warning comes before any listing, and kTwo's Index 0 is left out because it matches only
// [Dev 1:0]. In the runs-1.1.0 scenario the camera already reports 1.1.0, so there is no match
// unless -v is given, which adds "(same version)".
INSTANTIATE_TEST_SUITE_P(
    Samples, FileInfo,
    ::testing::Values(
        Case{"SeveralFilesAndAnUnreadableOne",
             nullptr,
             {kOne, "missing.guf", kTwo, kOne},
             kOneListing +
                 "      Matched device:\n        [Dev 0:0] ZC-2040M Version: 1.0.0\n\n\n" +
                 "missing.guf -- open fail\n\n" + kTwo + "\n" + kTwoIndex0 +
                 "      Matched device:\n        [Dev 1:0] ZC-5120C Version: 2.1.0\n\n" +
                 kTwoIndex1 +
                 "      Matched device:\n        [Dev 0:0] ZC-2040M Version: 1.0.0\n\n\n"},
        Case{"NoTestListsEveryRecord",
             nullptr,
             {"-n", "-m", kTwo},
             std::string(kTwo) + "\n" + kTwoIndex0 + "\n" + kTwoIndex1 + "\n\n"},
        Case{"MatchOnlyWithChosenDevices",
             nullptr,
             {"-m", kTwo, kOne, "-d", "0:0", "-d", "0:9", "-d", "1:1"},
             "Warning: [Dev 0:9] open fail\n" + std::string(kTwo) + "\n" + kTwoIndex1 +
                 "      Matched device:\n        [Dev 0:0] ZC-2040M Version: 1.0.0\n\n\n" +
                 kOneListing +
                 "      Matched device:\n        [Dev 0:0] ZC-2040M Version: 1.0.0\n\n\n"},
        Case{"MatchOnlyWithoutMatchPrintsAnEmptyLine", nullptr, {"-m", kOne, "-d", "1:0"}, "\n"},
        Case{"AllInfo",
             nullptr,
             {"-a", "-n", kOne},
             std::string(kOne) + "\n  [Index 0]\n"
                                 "      Version : 1.1.0\n"
                                 "      VersionStyle : semver\n"
                                 "      VersionExtractionPattern : ^(\\d+\\.\\d+\\.\\d+)\n"
                                 "      Description : Firmware 1.1.0 for the Zemtec ZC-2040M "
                                 "monochrome camera\n"
                                 "      ReleaseNotes : Faster file transfers and steadier exposure "
                                 "timing. The camera restarts once during the update; keep it "
                                 "powered until the update has finished.\n"
                                 "      UserSetPersistence : full\n"
                                 "      SequencerSetPersistence : none\n\n\n"},
        Case{"SameVersionIsNoMatch", "runs-1.1.0.json", {kOne}, kOneListing + "\n\n"},
        Case{"IgnoreVersionShowsTheSameVersion",
             "runs-1.1.0.json",
             {"-v", kOne},
             kOneListing + "      Matched device:\n        [Dev 0:0] ZC-2040M Version: 1.1.0 (same "
                           "version)\n\n\n"}));

} // namespace

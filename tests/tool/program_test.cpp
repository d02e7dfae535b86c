// The real zemflash binary, run as a user runs it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "tempdir.h"

namespace {

// This is the binary in the build directory, not one found on PATH.
std::string zemflash() {
    return zemtest::BuildDir() + "/zemflash";
}

std::string usageText() {
    return zemtest::ReadFile(zemtest::SourceDir() + "/tests/tool/expected/usage.txt");
}

// ZEMCAM_CTI is unset in every run, so the "Specify cti file" error is reached whatever the
// caller's environment holds. The options are taken by value, so the caller's copy is left
// unchanged.
zemtest::ProcessResult run(std::vector<std::string> args, zemtest::ProcessOptions options = {}) {
    args.insert(args.begin(), zemflash());
    options.unsetEnv.push_back("ZEMCAM_CTI");
    return zemtest::RunProcess(args, options);
}

TEST(Program, UsageTextByteForByte) {
    const std::string usage = usageText();
    ASSERT_FALSE(usage.empty());
    // Help wins over any other option: even "-h -l" and "--help -u x" print only the usage text.
    // That text goes to stdout with exit status 1.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{}, {"-h"}, {"-h", "-l"}, {"--help", "-u", "x"}}) {
        zemtest::ProcessResult r = run(args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, usage);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Program, DriverChecksBeforeAnythingIsLoaded) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::string noCti =
        "Error: Specify cti file with --cti-file option or ZEMCAM_CTI environment variable\n";
    // The checks on how options are combined run before the cti check. Naming the same update file
    // twice passes the one-file check and reaches the cti error, and "-t" with an empty value
    // reaches the cti error as well.
    const Case cases[] = {
        {{"-l", "-f", "x.bin"},
         "Error: only one of --device-list, --file-info, --update' must be specified\n"},
        {{"-f"}, "Error: no update files specified\n"},
        {{"-u"}, "Error: only one update file must be specified\n"},
        {{"-u", "a.bin", "b.bin"}, "Error: only one update file must be specified\n"},
        {{"-u", "a.bin", "-d", "0", "-d", "1"}, "Error: too many devices specified\n"},
        {{"-u", "a.bin", "a.bin"}, noCti},
        {{"-l"}, noCti},
        {{"-l", "-t", ""}, noCti},
        {{"-f", "x.bin"}, noCti},
        {{"-x"}, "Error: bad option '-x'\n"},
    };
    for (const Case& c : cases) {
        zemtest::ProcessResult r = run(c.args);
        // args[0] is only a label that tells the failing case apart.
        EXPECT_EQ(r.exitStatus, 1) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, "");
    }
}

TEST(Program, LogIsStartedAndNamedWithTheProcessId) {
    zemtest::TempDir dir;
    // The run still exits 1 because no cti file is given, but by then the log has been opened. The
    // base path gets ".<pid>.csv" added.
    zemtest::ProcessResult r = run({"--log", dir.File("logs/fw"), "--log-level", "Warning", "-l"});
    EXPECT_EQ(r.exitStatus, 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex("^Info: Write log to (.*/logs/fw\\.[0-9]+\\.csv), level=Warning\n")))
        << r.out;
    const std::string log = zemtest::ReadFile(m[1]);
    EXPECT_NE(log.find("\"Log started level=Warning\""), std::string::npos) << log;
    EXPECT_EQ(r.err, "");
}

TEST(Program, LogThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
    zemtest::TempDir dir;
    const std::string blocker = dir.Write("file", "x");
    // Because blocker is a regular file, no path beneath it can be opened. The error is printed
    // and the argument check still runs after it.
    zemtest::ProcessResult r = run({"--log", blocker + "/sub/fw", "-f"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("Error: log file '.*/file/sub/fw\\.[0-9]+\\.csv' open fail\\.\n"
                          "Error: no update files specified\n")))
        << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(Program, ConfigFileOptionsTakeEffect) {
    zemtest::TempDir dir;
    // A config file holding only "--help" gives the same usage text as the command line does.
    const std::string cfg = dir.Write("z.cfg", "--help\n");
    zemtest::ProcessResult r = run({"-c", cfg});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, usageText());
}

} // namespace

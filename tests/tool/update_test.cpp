// --update as a user runs it against the simulated producer and the sample files, with
// standard input from a pipe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zemflash_env.h"

namespace {

const char* const kOne = "examples/ZC-2040M_1.1.0.guf";
const char* const kTwo = "examples/ZC-series_two_models.guf";
const char* const kBroken = "examples/ZC-2040M_broken_image.guf";
// The prompt ends in a blank and no newline. The answer comes from a pipe and is not echoed, so in
// the expected output the first rule of kRunOne follows the prompt directly.
const std::string kPrompt = "Do you update the device with this update date? [y/n] ";
const std::string kRule = "================================";

// The device block printed under both "Target" and "Result". Between the two only the version
// differs.
std::string deviceValues(const std::string& version) {
    return "    VendorName      : Zemtec\n"
           "    SerialNumber    : ZC2040-0001\n"
           "    UserID          : line-left\n"
           "    Version         : " +
           version + "\n";
}

// Everything printed before the prompt: the chosen record, its description, the target device and
// the planned version step.
const std::string kPlanOne = "Update file : examples/ZC-2040M_1.1.0.guf [Index 0]\n"
                             "Description : Firmware 1.1.0 for the Zemtec ZC-2040M monochrome "
                             "camera\n"
                             "\n"
                             "Target : [Dev 0:0] ZC-2040M\n" +
                             deviceValues("1.0.0") + "    => update to 1.1.0\n\n";

const std::string kRunOne = kRule +
                            "\n"
                            "Begin:    Update started (Total Estimated time = 8 Sec.)\n"
                            "Progress: CheckPreconditions\n"
                            "Progress: AcquireUpdateData\n"
                            "Progress: Transferring firmware 1.1.0 to the camera "
                            "(Estimated time = 5 Sec.)\n"
                            "Progress: Restarting the camera with the new firmware "
                            "(Estimated time = 2 Sec.)\n"
                            "Progress: Resetting device (Estimated time = 2 Sec.)\n"
                            "Progress: Waiting after device reset (Estimated time = 1 "
                            "Sec.)\n"
                            "Progress: Searching device\n"
                            "Progress: Checking that the camera now runs version 1.1.0\n"
                            "Success:  Update OK\n" +
                            kRule + "\n";

// After success the device block is printed again and shows the new version.
const std::string kResultOne =
    "Update success.\n\nResult : [Dev 0:0] ZC-2040M\n" + deviceValues("1.1.0") + "\n";

// The version [Dev 0:0] reports in a new process.
std::string versionNow(zemtest::ZemflashEnv& env) {
    zemtest::ProcessResult r = env.Run({"-l"});
    const std::string label = "Version         : ";
    std::size_t at = r.out.find(label);
    // Only the 5 characters after the first label are taken, which fits versions such as "1.0.0".
    // An empty string means the listing had no such label.
    return at == std::string::npos ? "" : r.out.substr(at + label.size(), 5);
}

TEST(Update, ConfirmedUpdateRunsAndShowsTheNewVersion) {
    // A leading blank and a missing newline (end of input) are both accepted. Compare
    // AnyOtherAnswerCancels below.
    for (const char* answer : {"y\n", "   y\n", "y"}) {
        zemtest::ZemflashEnv env;
        // The second argument is written to the program's standard input.
        zemtest::ProcessResult r = env.Run({"-u", kOne}, answer);
        EXPECT_EQ(r.exitStatus, 0) << answer;
        EXPECT_EQ(r.out, kPlanOne + kPrompt + kRunOne + kResultOne);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(versionNow(env), "1.1.0");
    }
}

TEST(Update, AReaderThatGoesAwayDoesNotStopTheUpdate) {
    // head leaves after the plan and the first progress lines; every later write of the
    // program meets a closed pipe.
    zemtest::ZemflashEnv env;
    zemtest::ProcessOptions o = env.options;
    // PIPESTATUS[0] is zemflash's own exit status, not head's. "0" therefore means that writes to
    // the closed pipe neither killed the run nor made it fail.
    const std::string command = "'" + zemtest::BuildDir() + "/zemflash' -u " + kOne +
                                " -y | head -n 14 >/dev/null; echo ${PIPESTATUS[0]}";
    zemtest::ProcessResult r = zemtest::RunProcess({"/bin/bash", "-c", command}, o);
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(versionNow(env), "1.1.0");
}

TEST(Update, AnyOtherAnswerCancels) {
    // Only a lowercase "y" is accepted, possibly after blanks: "Y", "yes", a trailing blank, an
    // empty line and empty input all cancel.
    for (const char* answer : {"Y\n", "\n", "", "yes\n", "y \n", "n\n"}) {
        zemtest::ZemflashEnv env;
        // "-d 0" is the device-only form, read as interface 0, so this is the same camera as 0:0.
        zemtest::ProcessResult r = env.Run({"-u", kOne, "-d", "0"}, answer);
        EXPECT_EQ(r.exitStatus, 1) << "'" << answer << "'";
        EXPECT_EQ(r.out, kPlanOne + kPrompt + "Cancelled.\n") << "'" << answer << "'";
        EXPECT_EQ(versionNow(env), "1.0.0");
    }
}

TEST(Update, NoPromptAndSilent) {
    zemtest::ZemflashEnv env;
    zemtest::ProcessResult r = env.Run({"-u", kOne, "-y"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, kPlanOne + kRunOne + kResultOne);

    zemtest::ZemflashEnv silent;
    // With -s nothing is printed and no answer is read, yet the update still runs.
    r = silent.Run({"-u", kOne, "-s"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(versionNow(silent), "1.1.0");

    r = silent.Run({"-u", kBroken, "-s", "-v"});
    // Silence holds on failure too: exit status 1 with empty stdout.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
}

TEST(Update, RecordChoice) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string firstLine;
    };
    // Without -i, or with a negative one such as -3, the record matching [Dev 0:0] (Index 1) is
    // chosen. Index 5 is out of range, and Index 0 belongs to another model. "missing.guf" shows
    // two blanks before "open fail".
    const Case cases[] = {
        {{"-u", kTwo, "-y"}, 0, "Update file : examples/ZC-series_two_models.guf [Index 1]"},
        {{"-u", kTwo, "-y", "-i", "-3"},
         0,
         "Update file : examples/ZC-series_two_models.guf [Index 1]"},
        {{"-u", kTwo, "-y", "-i", "1"},
         0,
         "Update file : examples/ZC-series_two_models.guf [Index 1]"},
        {{"-u", kTwo, "-y", "-i", "5"},
         1,
         "Error: [Index 5] is out of range in 'examples/ZC-series_two_models.guf'"},
        {{"-u", kTwo, "-y", "-i", "0"},
         1,
         "Error: 'examples/ZC-series_two_models.guf' [Index 0] is not matched to [Dev 0:0]"},
        {{"-u", kOne, "-y", "-d", "1:0"},
         1,
         "Error: 'examples/ZC-2040M_1.1.0.guf' is not matched to [Dev 1:0]"},
        {{"-u", "missing.guf", "-y"}, 1, "Error: 'missing.guf'  open fail"},
        {{"-u", kOne, "-y", "-d", "0:1"}, 1, "Error: [Dev 0:1] device open fail"},
    };
    for (const Case& c : cases) {
        zemtest::ZemflashEnv env;
        zemtest::ProcessResult r = env.Run(c.args);
        EXPECT_EQ(r.exitStatus, c.status) << c.firstLine;
        // Only the first line of output is compared.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Update, SameVersionNeedsIgnoreVersion) {
    zemtest::ZemflashEnv env;
    // In this scenario the camera already runs 1.1.0, so without -v the file does not match, and
    // with -v the same update runs.
    env.Scenario("runs-1.1.0.json");
    zemtest::ProcessResult r = env.Run({"-u", kOne, "-y"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "Error: 'examples/ZC-2040M_1.1.0.guf' is not matched to [Dev 0:0]\n");
    r = env.Run({"-u", kOne, "-y", "-v"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("Update success.\n"), std::string::npos) << r.out;
}

TEST(Update, FailingUpdateKeepsTheOldFirmware) {
    zemtest::ZemflashEnv env;
    zemtest::ProcessResult r = env.Run({"-u", kBroken, "-y"});
    EXPECT_EQ(r.exitStatus, 1);
    // Only the end is compared: the failure step, the closing rule and the result name. The
    // earlier progress lines are not checked.
    const std::string tail = "Failure:  Failed to close device file Firmware1\n" + kRule +
                             "\nUpdate failure, result=IOError\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(versionNow(env), "1.0.0");
}

TEST(Update, DeviceNotReopenedAfterSuccess) {
    zemtest::ZemflashEnv env;
    env.Scenario("reopen-fails.json"); // the fourth open of the camera is refused
    zemtest::ProcessResult r = env.Run({"-u", kOne, "-y"});
    EXPECT_EQ(r.exitStatus, 0);
    // The open that is refused after the update still shows an error line under "Result", but the
    // exit status stays 0.
    const std::string tail = "Update success.\n\nResult : [Dev 0:0] ZC-2040M\n"
                             "Error: device open fail\n\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
}

} // namespace

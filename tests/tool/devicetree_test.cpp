// --device-list as a user runs it against the simulated producer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "process.h"
#include "sim_producer.h"
#include "tempdir.h"

namespace {

// One scenario and the listing that zemflash -l must print for it.
struct TreeCase {
    const char* scenario; // file in tests/tool/scenarios, or null for the built-in one
    const char* expected; // file in tests/tool/expected
};

// Names a parameter in gtest output by its expected file.
void PrintTo(const TreeCase& c, std::ostream* os) {
    *os << c.expected;
}

class DeviceTree : public ::testing::TestWithParam<TreeCase> {};

// Runs the built zemflash as a separate process with the simulator as producer through ZEMCAM_CTI.
// HOME points to a fresh folder, and the simulator's state and scenario variables are cleared, so
// the environment of the test run cannot change the listing.
TEST_P(DeviceTree, ListingMatchesByteForByte) {
    zemtest::TempDir home;
    zemtest::ProcessOptions options;
    options.setEnv["ZEMCAM_CTI"] = zemtest::SimPath();
    options.setEnv["HOME"] = home.Path();
    options.unsetEnv = {"ZEMSIM_STATE", "ZEMSIM_SCENARIO"};
    if (GetParam().scenario) {
        options.setEnv["ZEMSIM_SCENARIO"] =
            zemtest::SourceDir() + "/tests/tool/scenarios/" + GetParam().scenario;
    }
    zemtest::ProcessResult r =
        zemtest::RunProcess({zemtest::BuildDir() + "/zemflash", "-l"}, options);
    const std::string expected =
        zemtest::ReadFile(zemtest::SourceDir() + "/tests/tool/expected/" + GetParam().expected);
    // An unreadable expected file reads as "", which would let an empty listing pass, so this
    // assertion rules that out.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DeviceTree,
                         ::testing::Values(TreeCase{nullptr, "tree-default.txt"},
                                           TreeCase{"faults.json", "tree-faults.txt"},
                                           TreeCase{"none.json", "tree-none.txt"}));

TEST(DeviceTreeProgram, ProducerThatCannotBeLoadedOrListed) {
    zemtest::TempDir dir;
    // A file with a .cti name that is not a shared object.
    const std::string notLibrary = dir.Write("junk.cti", "not a shared object");
    const std::string failing =
        dir.Write("fail.json", R"({"faults": {"updateList": "IO"}, "interfaces": []})");
    zemtest::ProcessOptions options;
    options.setEnv["HOME"] = dir.Path();
    options.unsetEnv = {"ZEMSIM_STATE", "ZEMSIM_SCENARIO", "ZEMCAM_CTI"};
    const std::string zemflash = zemtest::BuildDir() + "/zemflash";

    // The file that will not load gives exit status 1 and the result InvalidFile, printed on
    // standard output.
    zemtest::ProcessResult r = zemtest::RunProcess({zemflash, "-l", "-t", notLibrary}, options);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "Error: '" + notLibrary + "' open fail, result=InvalidFile\n");

    const std::string cti = zemtest::SimPath();
    options.setEnv["ZEMSIM_SCENARIO"] = failing;
    options.setEnv["ZEMCAM_CTI"] = cti;
    r = zemtest::RunProcess({zemflash, "-l", "-t", ""}, options); // empty value: the variable
    EXPECT_EQ(r.exitStatus, 1);
    // The failing list update surfaces as UpdateInterfaceList returning IOError, and the error
    // names the producer path taken from ZEMCAM_CTI.
    EXPECT_EQ(r.out, "Error: '" + cti + "' UpdateInterfaceList fail, result=IOError\n");
    EXPECT_EQ(r.err, "");
}

} // namespace

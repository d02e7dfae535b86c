// Faults of the camera during an update: each ends with an error (one error notice, the
// cleanup, the exception), and the camera keeps either its old firmware or the complete new
// one. Also the sample update files, applied as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "process.h"
#include "support.h"

namespace fwapply {
namespace {

// Builds an update whose procedure uploads fw.bin to the device file Firmware1, resets with a 60
// ms discovery delay, then asserts that DeviceVersion matches ^newVersion$. The record's Info
// Version carries the same string, and its one condition limits it to model ZC-2040M.
std::string Control(const std::string& newVersion) {
    return UpdateControlXml(R"(
  <Procedure Id="p">
    <FileUpload><Description>Upload</Description><DeviceFileName>Firmware1</DeviceFileName>
      <FileName>fw.bin</FileName></FileUpload>
    <DeviceReset><Description>Reset</Description>
      <DeviceDiscoveryDelayMs>60</DeviceDiscoveryDelayMs></DeviceReset>
    <FeatureAssert><Description>Check</Description><FeatureName>DeviceVersion</FeatureName>
      <AssertPattern>^)" + newVersion +
                            R"($</AssertPattern></FeatureAssert>
  </Procedure>
  <Update ProcedureId="p"><Info><Entry Key="Version">)" +
                            newVersion +
                            R"(</Entry><Entry Key="Description">d</Entry></Info>
    <Condition Feature="DeviceModelName">^ZC-2040M$</Condition></Update>)");
}

struct SafetyCase {
    const char* name;
    GenApi::EFirmwareUpdateProgressStepType faultAt; // the faults are set when this step begins
    // JSON handed to the simulator's SetDeviceFaults when the faultAt step begins.
    const char* faults;
    const char* imageVersion; // the DeviceVersion the uploaded image installs
    const char* error;        // the start of the error's description
    const char* versionAfter; // once the faults are gone
};

// Control always asserts version 1.1.0, so only the last case, whose image installs 1.0.0, fails
// at the FeatureAssert. In "camera never comes back" the image was already fully written before
// the reset, so afterwards the camera holds the complete new firmware 1.1.0. In every upload fault
// it keeps 1.0.0.
const SafetyCase kCases[] = {
    {"write error mid-upload", GenApi::ProgressStepType_FileUpload,
     R"({"failAfterTransfers": 40, "transferError": "IO"})", "1.1.0",
     "Failed to write to device file Firmware1", "1.0.0"},
    {"time-out mid-upload", GenApi::ProgressStepType_FileUpload,
     R"({"failAfterTransfers": 40, "transferError": "TIMEOUT"})", "1.1.0",
     "Failed to write to device file Firmware1", "1.0.0"},
    {"open refused", GenApi::ProgressStepType_FileUpload, R"({"fileOpen": true})", "1.1.0",
     "Failed to open device file Firmware1", "1.0.0"},
    {"write refused", GenApi::ProgressStepType_FileUpload, R"({"fileWrite": true})", "1.1.0",
     "Failed to write to device file Firmware1", "1.0.0"},
    {"close refused", GenApi::ProgressStepType_FileUpload, R"({"fileClose": true})", "1.1.0",
     "Failed to close device file Firmware1", "1.0.0"},
    {"short writes, then a write error", GenApi::ProgressStepType_FileUpload,
     R"({"shortWrite": 100, "failAfterTransfers": 60})", "1.1.0",
     "Failed to write to device file Firmware1", "1.0.0"},
    {"reset fails", GenApi::ProgressStepType_DeviceReset, R"({"reset": "fails"})", "1.1.0", "",
     "1.0.0"},
    {"camera never comes back", GenApi::ProgressStepType_DeviceReset,
     R"({"reset": "neverReturns"})", "1.1.0", "the camera did not come back after the reset",
     "1.1.0"},
    {"camera comes back with the old version", GenApi::ProgressStepType_FileUpload, "{}", "1.0.0",
     "FeatureAssert failed for camera ZemSim Cam0 in feature DeviceVersion", "1.0.0"},
};

// Lets gtest print a case as its name instead of its raw bytes when a check fails.
void PrintTo(const SafetyCase& c, std::ostream* os) {
    *os << c.name;
}

class SafetyTest : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(SafetyTest, EndsInAnErrorWithWholeFirmware) {
    const SafetyCase& c = GetParam();
    SimRig rig;
    ASSERT_TRUE(rig.Ok());
    zemtest::TempDir dir;
    // The image claims c.imageVersion, while the asserted version stays 1.1.0, whatever the case.
    const std::string path =
        WriteUpdateFile(dir, "u.guf", Control("1.1.0"),
                        {{"fw.bin", MakeFirmwareImage("ZC-2040M", c.imageVersion,
                                                      std::string(c.imageVersion) + ".9")}});
    // The callback runs at each step's start, so the faults are armed only from c.faultAt on and
    // earlier steps run against a healthy camera.
    const ApplyOutcome outcome = Apply(rig, ReadUpdateRecords(path).at(0), nullptr,
                                       [&](GenApi::EFirmwareUpdateProgressStepType step) {
                                           if (step == c.faultAt) {
                                               rig.sim.SetDeviceFaults(0, 0, c.faults);
                                           }
                                       });
    // Clears the faults before the final read of DeviceVersion, so the check sees what firmware
    // survived, not the fault itself.
    rig.sim.SetDeviceFaults(0, 0, "{}");

    ASSERT_TRUE(outcome.failed);
    // rfind(prefix, 0) == 0 is a starts-with test. With an empty prefix, as in "reset fails", any
    // description passes, which is why the next line still requires one.
    EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
    EXPECT_FALSE(outcome.error.empty());
    // The trace must hold exactly one error notice and no End. The error must be the
    // second-to-last entry with the same description as the exception, followed only by Cleanup.
    EXPECT_EQ(std::count_if(outcome.trace.begin(), outcome.trace.end(),
                            [](const std::string& s) { return s.rfind("Error ", 0) == 0; }),
              1);
    EXPECT_EQ(std::count(outcome.trace.begin(), outcome.trace.end(), "End"), 0);
    ASSERT_GE(outcome.trace.size(), 2u);
    EXPECT_EQ(outcome.trace[outcome.trace.size() - 2], "Error " + outcome.error);
    EXPECT_EQ(outcome.trace.back(), "Cleanup");
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), c.versionAfter);
}

// Turns each case name into a valid test name by replacing every non-alphanumeric character, e.g.
// "short writes, then a write error" becomes "short_writes__then_a_write_error".
INSTANTIATE_TEST_SUITE_P(Faults, SafetyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SafetyCase>& param) {
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     // The cast keeps isalnum from receiving a negative char
                                     // value, which the C library does not allow.
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

// A camera that takes only part of each write gets the rest of the chunk resent, and the
// image arrives whole: the camera accepts it and runs it after the reset.
TEST(ShortWrites, AreResentAndTheUpdateSucceeds) {
    // The shortWrite fault is part of the rig's setup, so it applies from the very first transfer
    // rather than from one step on.
    SimRig rig(R"("faults": {"shortWrite": 100})");
    ASSERT_TRUE(rig.Ok());
    zemtest::TempDir dir;
    const std::string path =
        WriteUpdateFile(dir, "u.guf", Control("1.1.0"),
                        {{"fw.bin", MakeFirmwareImage("ZC-2040M", "1.1.0", "1.1.0.9", 5000)}});
    const ApplyOutcome outcome = Apply(rig, ReadUpdateRecords(path).at(0));
    EXPECT_FALSE(outcome.failed) << outcome.error;
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), "1.1.0");
}

// Samples are looked up under the build tree's examples directory.
std::string Sample(const char* name) {
    return zemtest::BuildDir() + "/examples/" + name;
}

TEST(Samples, UpdateTheDefaultCamera) {
    SimRig rig;
    ASSERT_TRUE(rig.Ok());
    const auto records = ReadUpdateRecords(Sample("ZC-2040M_1.1.0.guf"));
    ASSERT_EQ(records.size(), 1u);
    const ApplyOutcome outcome = Apply(rig, records[0]);
    EXPECT_FALSE(outcome.failed) << outcome.error;
    // Success means the version the camera now reports equals the Version entry of the sample's
    // record.
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), records[0].GetInfo("Version").c_str());
}

TEST(Samples, SecondRecordFitsTheCamera) {
    SimRig rig;
    ASSERT_TRUE(rig.Ok());
    const auto records = ReadUpdateRecords(Sample("ZC-series_two_models.guf"));
    ASSERT_EQ(records.size(), 2u);
    UpdateTrace trace;
    UpdatableCamera device(rig.Iface(), trace);
    // The node map is read inside a Prepare/Cleanup pair. Cleanup runs before Apply so that the
    // matching session is closed before the update opens its own.
    device.PrepareForFirmwareUpdate();
    GenApi::CFirmwareUpdater updater;
    // The first record targets another model, so only the second record fits this camera.
    EXPECT_FALSE(
        updater.FirmwareUpdateMatchesDevice(device.GetNodeMapOfDeviceToUpdate(), records[0]));
    EXPECT_TRUE(
        updater.FirmwareUpdateMatchesDevice(device.GetNodeMapOfDeviceToUpdate(), records[1]));
    device.CleanupAfterFirmwareUpdate();
    const ApplyOutcome outcome = Apply(rig, records[1]);
    EXPECT_FALSE(outcome.failed) << outcome.error;
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), records[1].GetInfo("Version").c_str());
}

TEST(Samples, BrokenImageIsRefusedAndTheCameraKeepsItsFirmware) {
    SimRig rig;
    ASSERT_TRUE(rig.Ok());
    const auto records = ReadUpdateRecords(Sample("ZC-2040M_broken_image.guf"));
    ASSERT_EQ(records.size(), 1u);
    const ApplyOutcome outcome = Apply(rig, records[0]);
    EXPECT_TRUE(outcome.failed);
    // The broken image is rejected when the device file is closed, during the upload step. The
    // reset step is never reached, so the reset count stays 0 and the camera keeps 1.0.0.
    EXPECT_EQ(outcome.error, "Failed to close device file Firmware1");
    EXPECT_EQ(rig.sim.Counters().resets, 0u);
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), "1.0.0");
}

} // namespace
} // namespace fwapply

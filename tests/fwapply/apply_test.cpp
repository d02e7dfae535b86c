// Applying updates to the simulated camera: the callbacks in their order, every step kind,
// the description language, and the checks made before the camera is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support.h"

namespace fwapply {
namespace {

// In the style of a vendor's rich update file: select the slot, upload, run a command,
// reset, check the new firmware. Durations as such files give them; the discovery delay is
// short to keep the test quick.
std::string RichControl(const std::string& assertPattern = R"(^1\.1\.0\.)",
                        const std::string& assertFeature = "DeviceFirmwareVersion") {
    return UpdateControlXml(R"(
  <Procedure Id="zc-main">
    <FeatureWrite>
      <Description>Select the firmware slot</Description>
      <Description Lang="de">Firmware-Speicherplatz wählen</Description>
      <ExpectedDurationMs>50</ExpectedDurationMs>
      <FeatureName>FileSelector</FeatureName>
      <Value>Firmware1</Value>
    </FeatureWrite>
    <FileUpload>
      <Description>Transfer the firmware image</Description>
      <Description Lang="de">Firmware-Abbild übertragen</Description>
      <ExpectedDurationMs>20000</ExpectedDurationMs>
      <DeviceFileName>Firmware1</DeviceFileName>
      <FileName>images/zc2040m_1_1_0.bin</FileName>
    </FileUpload>
    <FeatureExecute>
      <Description>Stop the acquisition</Description>
      <ExpectedDurationMs>3000</ExpectedDurationMs>
      <FeatureName>AcquisitionStop</FeatureName>
      <MaximumExecutionTimeoutMs>60000</MaximumExecutionTimeoutMs>
    </FeatureExecute>
    <DeviceReset>
      <Description>Restart the camera</Description>
      <ExpectedDurationMs>15000</ExpectedDurationMs>
      <DeviceDiscoveryDelayMs>60</DeviceDiscoveryDelayMs>
    </DeviceReset>
    <FeatureAssert>
      <Description>Confirm the new version</Description>
      <ExpectedDurationMs>100</ExpectedDurationMs>
      <FeatureName>DeviceFirmwareVersion</FeatureName>
      <AssertPattern>)" + assertPattern +
                            R"(</AssertPattern>
      <Message>The camera did not report firmware 1.1.0 after the restart.</Message>
    </FeatureAssert>
  </Procedure>
  <Update ProcedureId="zc-main">
    <Info>
      <Entry Key="Version">1.1.0</Entry>
      <Entry Key="VersionStyle">semver</Entry>
      <Entry Key="VersionExtractionPattern">^v?(\d+\.\d+\.\d+)</Entry>
      <Entry Key="Description" Lang="en">ZC-2040M firmware 1.1.0</Entry>
      <Entry Key="Description" Lang="de">ZC-2040M-Firmware 1.1.0</Entry>
    </Info>
    <Condition Feature="DeviceVendorName">^Zemtec$</Condition>
    <Condition Feature="DeviceModelName">^ZC-(2040|5120)[CM]?$</Condition>
  </Update>
)");
}

class ApplyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig.Ok()); }

    GenApi::CFirmwareUpdateInfo
    RichRecord(const std::string& assertPattern = R"(^1\.1\.0\.)",
               const std::string& assertFeature = "DeviceFirmwareVersion") {
        const std::string path = WriteUpdateFile(
            dir, "rich.guf", RichControl(assertPattern, assertFeature),
            {{"images/zc2040m_1_1_0.bin", MakeFirmwareImage("ZC-2040M", "1.1.0", "1.1.0.200")}});
        auto records = ReadUpdateRecords(path);
        return records.empty() ? GenApi::CFirmwareUpdateInfo() : records.front();
    }

    SimRig rig;
    zemtest::TempDir dir;
};

TEST_F(ApplyTest, RichExampleCallbackOrder) {
    const ApplyOutcome outcome = Apply(rig, RichRecord());
    EXPECT_FALSE(outcome.failed) << outcome.error;
    const UpdateTrace expected = {
        "GetDisplayName",
        "Prepare",
        "Begin 38170",
        "GetNodeMap",
        "StepBegin CheckPreconditions 10 ",
        "StepEnd CheckPreconditions 10",
        "StepBegin AcquireUpdateData 10 ",
        "StepEnd AcquireUpdateData 10",
        "StepBegin FeatureWrite 50 Select the firmware slot",
        "StepEnd FeatureWrite 50",
        "StepBegin FileUpload 20000 Transfer the firmware image",
        "Partial FileUpload",
        "StepEnd FileUpload 20000",
        "StepBegin FeatureExecute 3000 Stop the acquisition",
        "StepEnd FeatureExecute 3000",
        "StepBegin DeviceReset 15000 Restart the camera",
        "Reset 15000 60",
        "StepEnd DeviceReset 15000",
        "StepBegin FeatureAssert 100 Confirm the new version",
        "StepEnd FeatureAssert 100",
        "End",
        "Cleanup",
    };
    EXPECT_EQ(outcome.trace, expected);
    ASSERT_FALSE(outcome.percents.empty());
    EXPECT_TRUE(std::is_sorted(outcome.percents.begin(), outcome.percents.end()));
    EXPECT_EQ(outcome.percents.back(), 100.0);
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), "1.1.0");
    EXPECT_EQ(rig.ReadFeature("DeviceFirmwareVersion"), "1.1.0.200");
}

// Step texts follow the language chain: preferred, then en, then none, then the first.
TEST_F(ApplyTest, StepDescriptionsInThePreferredLanguage) {
    const ApplyOutcome outcome = Apply(rig, RichRecord(), "de");
    EXPECT_FALSE(outcome.failed) << outcome.error;
    const auto has = [&](const std::string& line) {
        return std::find(outcome.trace.begin(), outcome.trace.end(), line) != outcome.trace.end();
    };
    EXPECT_TRUE(has("StepBegin FeatureWrite 50 Firmware-Speicherplatz wählen"));
    EXPECT_TRUE(has("StepBegin FileUpload 20000 Firmware-Abbild übertragen"));
    EXPECT_TRUE(has("StepBegin DeviceReset 15000 Restart the camera"));
}

// Big uploads report progress about every percent, rising to 100, not once per chunk.
TEST_F(ApplyTest, UploadProgressIsRateLimited) {
    const std::string path =
        WriteUpdateFile(dir, "big.guf", RichControl(),
                        {{"images/zc2040m_1_1_0.bin",
                          MakeFirmwareImage("ZC-2040M", "1.1.0", "1.1.0.200", 400 * 1024)}});
    const ApplyOutcome outcome = Apply(rig, ReadUpdateRecords(path).at(0));
    EXPECT_FALSE(outcome.failed) << outcome.error;
    ASSERT_GE(outcome.percents.size(), 50u);
    EXPECT_LE(outcome.percents.size(), 102u); // 400 chunks
    EXPECT_TRUE(std::is_sorted(outcome.percents.begin(), outcome.percents.end()));
    EXPECT_EQ(outcome.percents.back(), 100.0);
}

// The payloads are read before the first step: a record whose payload is missing fails
// before anything is written to the camera.
TEST_F(ApplyTest, MissingPayloadFailsBeforeTheCameraIsTouched) {
    const std::string path = WriteUpdateFile(dir, "nopayload.guf", RichControl(), {});
    const ApplyOutcome outcome = Apply(rig, ReadUpdateRecords(path).at(0));
    EXPECT_TRUE(outcome.failed);
    const UpdateTrace tail(outcome.trace.end() - 3, outcome.trace.end());
    EXPECT_EQ(tail[0], "StepBegin AcquireUpdateData 10 ");
    EXPECT_EQ(tail[1].rfind("Error Error while extracting file '", 0), 0u) << tail[1];
    EXPECT_EQ(tail[2], "Cleanup");
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), "1.0.0");
}

// A file changed since it was read is not applied, and nothing is called on the camera.
TEST_F(ApplyTest, ChangedFileIsRefused) {
    const GenApi::CFirmwareUpdateInfo record = RichRecord();
    WriteUpdateFile(
        dir, "rich.guf", RichControl(),
        {{"images/zc2040m_1_1_0.bin", MakeFirmwareImage("ZC-2040M", "1.2.0", "1.2.0.1")}});
    ApplyOutcome outcome = Apply(rig, record);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.error, "GUF-File has been tampered with.");
    EXPECT_EQ(outcome.trace, UpdateTrace{"GetDisplayName"});

    std::remove(record.GetUpdateFilename().c_str());
    outcome = Apply(rig, record);
    EXPECT_EQ(outcome.error, "GUF-File has been tampered with.");
    EXPECT_EQ(rig.ReadFeature("DeviceVersion"), "1.0.0");
}

TEST_F(ApplyTest, RecordThatDoesNotFit) {
    const std::string control = UpdateControlXml(R"(
  <Procedure Id="p"><DeviceReset><Description>r</Description></DeviceReset></Procedure>
  <Update ProcedureId="p"><Info><Entry Key="Version">9</Entry><Entry Key="Description">d</Entry>
  </Info><Condition Feature="DeviceModelName">^ZC-5120C$</Condition></Update>)");
    const ApplyOutcome outcome =
        Apply(rig, ReadUpdateRecords(WriteUpdateFile(dir, "x.guf", control, {})).at(0));
    const UpdateTrace expected = {"GetDisplayName",
                                  "Prepare",
                                  "Begin 20",
                                  "GetNodeMap",
                                  "StepBegin CheckPreconditions 10 ",
                                  "Error The firmware update does not match the device.",
                                  "Cleanup"};
    EXPECT_EQ(outcome.trace, expected);
    EXPECT_EQ(rig.sim.Counters().resets, 0u);
}

TEST_F(ApplyTest, InvalidArguments) {
    GenApi::CFirmwareUpdater updater;
    EXPECT_THROW(updater.ApplyUpdate(nullptr, RichRecord()), GenICam::InvalidArgumentException);
    UpdateTrace trace;
    UpdatableCamera device(rig.Iface(), trace);
    EXPECT_THROW(updater.ApplyUpdate(&device, GenApi::CFirmwareUpdateInfo()),
                 GenICam::FileNotFoundException);
    EXPECT_TRUE(trace.empty());
}

// A device side that hands back no node map after the reset ends the update with an error.
TEST_F(ApplyTest, NullNodeMapAfterReset) {
    const ApplyOutcome outcome = Apply(rig, RichRecord(), nullptr, {}, true);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.error,
              "IFirmwareUpdatableDevice::DeviceResetWhileUpdatingFirmware must not return NULL.");
    EXPECT_EQ(outcome.trace.back(), "Cleanup");
}

// A pattern that backtracks catastrophically fails the assert instead of hanging; the
// camera is then updated by the next run all the same.
TEST_F(ApplyTest, PathologicalAssertFailsThenTheNextRunWorks) {
    // Without a match limit this search over "Simulated monochrome camera" runs for seconds;
    // longer texts would take years.
    const ApplyOutcome outcome =
        Apply(rig, RichRecord(R"(^(?:(?:\w|\s)+)*\d$)", "DeviceManufacturerInfo"));
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.error, "The camera did not report firmware 1.1.0 after the restart.");
    EXPECT_EQ(Apply(rig, RichRecord()).error, "");
}

} // namespace
} // namespace fwapply

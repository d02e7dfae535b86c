// The sample update files of the build, applied to the simulated cameras of the built-in
// scenario as the command-line program applies them: the first record that fits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "process.h"
#include "support.h"

namespace fwu_test {
namespace {

// The fixture checks that the build made the samples, then opens camera 0:0 only to pick the first
// record that fits before running that record's update.
class Samples : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat info {};
        // stat fails when the sample file is absent, so the test stops with the reason instead of
        // failing later on reading.
        ASSERT_EQ(stat(Sample("ZC-2040M_1.1.0").c_str(), &info), 0)
            << "the build makes the sample update files before this test";
        ASSERT_TRUE(m_tree.Ok());
    }
    static std::string Sample(const std::string& name) {
        // A sample name maps to "<build dir>/examples/<name>.guf".
        return zemtest::BuildDir() + "/examples/" + name + ".guf";
    }
    // Applies the first record of the sample that fits camera [0:0]; its Version, or "".
    std::string ApplyFitting(const std::string& name, Recorder* recorder, ZemCam::Result* result) {
        ZemCam::FWUpdaterList list(Sample(name).c_str(), result);
        // A failed read leaves the reader's result in *result.
        if (*result != ZemCam::OK) {
            return "";
        }
        ZemCam::Result opened = ZemCam::UnknownError;
        std::unique_ptr<ZemCam::Device> device = m_tree.Open(0, &opened);
        for (int i = 0; i < list.GetCount(); ++i) {
            ZemCam::FWUpdater* record = list.GetUpdater(i);
            // The first record whose target check passes for the opened device is applied; later
            // records are not tried.
            if (record->CheckTargetDevice(device.get(), nullptr)) {
                // The checking handle is closed first, since an update opening a device still held
                // elsewhere fails with StillOpened.
                device.reset();
                *result = record->ExecUpdate(m_tree.Iface(), 0, Recorder::Callback, recorder);
                return record->GetInfo("Version");
            }
        }
        *result = ZemCam::UnknownError;
        // No record fits this camera: the result is UnknownError and the version is empty.
        return "";
    }

    SimProducer m_sim;
    // A null scenario gives the tree the built-in scenario's cameras.
    DeviceTree m_tree{m_sim, nullptr};
};

TEST_F(Samples, UpdateTheCameraToTheirVersion) {
    for (const char* name : {"ZC-2040M_1.1.0", "ZC-series_two_models"}) {
        SCOPED_TRACE(name);
        Recorder recorder;
        ZemCam::Result result = ZemCam::UnknownError;
        const std::string version = ApplyFitting(name, &recorder, &result);
        EXPECT_EQ(result, ZemCam::OK);
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_EQ(recorder.reports.back().text, "Update OK");
        EXPECT_FALSE(version.empty());
        // After the update the camera's DeviceVersion equals the applied record's Version.
        EXPECT_EQ(m_tree.FeatureText(0, "DeviceVersion"), version);
    }
}

TEST_F(Samples, ABrokenImageLeavesTheFirmwareAsItWas) {
    Recorder recorder;
    ZemCam::Result result = ZemCam::UnknownError;
    ApplyFitting("ZC-2040M_broken_image", &recorder, &result);
    EXPECT_EQ(result, ZemCam::IOError);
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back().type, ZemCam::Failure);
    EXPECT_EQ(recorder.reports.back().text, "Failed to close device file Firmware1");
    // The failed update leaves DeviceVersion at the version the camera had before.
    EXPECT_EQ(m_tree.FeatureText(0, "DeviceVersion"), kOldVersion);
}

} // namespace
} // namespace fwu_test

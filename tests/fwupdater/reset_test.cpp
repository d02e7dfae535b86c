// Resetting the camera in the middle of an update and finding it again: the reports, the
// wait, and the attempts to reopen it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UpdateContext.h"
#include "support.h"

namespace fwu_test {
namespace {

using GenApi::IFirmwareUpdatableDevice;
using GenApi::IFirmwareUpdateProgressObserver;
using ZemCam::Result;

class Reset : public ::testing::Test {
protected:
    void Start(int downtimeMs, const std::string& extra = "") {
        m_tree.reset();
        m_tree = std::make_unique<DeviceTree>(m_sim, Scenario(downtimeMs, extra).c_str());
        ASSERT_TRUE(m_tree->Ok());
        m_record = std::make_unique<ZemCam::FWUpdater>(m_files.One("one.guf").c_str(), 0, nullptr);
        ASSERT_TRUE(m_record->IsValid());
        m_sim.ResetCounters();
    }

    // An update that opens the camera, resets it once and checks the node map it gets.
    Result RunReset(std::uint32_t resetDuration, std::uint32_t waitAfterReset,
                    bool withCallback = true) {
        return ZemCam::Lib::RunUpdate(
            m_record.get(), m_tree->Iface(), 0, withCallback ? Recorder::Callback : nullptr,
            &m_recorder,
            [&](IFirmwareUpdatableDevice& device, const GenApi::CFirmwareUpdateInfo&,
                IFirmwareUpdateProgressObserver&) {
                device.PrepareForFirmwareUpdate();
                GenApi::INodeMap* nodeMap =
                    device.DeviceResetWhileUpdatingFirmware(resetDuration, waitAfterReset);
                m_nodeMapReturned = nodeMap != nullptr;
                m_sameAsAsked = nodeMap == device.GetNodeMapOfDeviceToUpdate();
            });
    }

    SimProducer m_sim;
    std::unique_ptr<DeviceTree> m_tree;
    Files m_files;
    std::unique_ptr<ZemCam::FWUpdater> m_record;
    Recorder m_recorder;
    bool m_nodeMapReturned = false;
    bool m_sameAsAsked = false;
};

TEST_F(Reset, ResetsWaitsAndReopensTheCamera) {
    Start(40);
    LogCapture log(ZemCam::Debug);
    EXPECT_EQ(RunReset(1234, 150), ZemCam::OK);
    EXPECT_TRUE(m_nodeMapReturned);
    EXPECT_TRUE(m_sameAsAsked);
    EXPECT_EQ(m_recorder.Of(ZemCam::Progress), (Entries{{"Resetting device", 1234},
                                                        {"Waiting after device reset", 150},
                                                        {"Searching device", 0}}));
    EXPECT_EQ(m_recorder.reports.back().type, ZemCam::Success);
    EXPECT_GE(m_recorder.MsBetween(m_recorder.Find("Waiting after device reset"),
                                   m_recorder.Find("Searching device")),
              150);
    EXPECT_EQ(m_sim.Counters().resets, 1u);
    EXPECT_EQ(m_sim.Counters().opens, 2u);
    EXPECT_TRUE(log.Has(ZemCam::Debug, "Device #0:0 FWUpdate -- device reset OK"));
    EXPECT_EQ(log.Count("open fail"), 0);
}

TEST_F(Reset, WithoutAWaitTheCameraIsStillClosedAndReopened) {
    Start(0);
    EXPECT_EQ(RunReset(0, 0), ZemCam::OK);
    EXPECT_TRUE(m_nodeMapReturned);
    EXPECT_EQ(m_sim.Counters().opens, 2u);
    EXPECT_EQ(m_recorder.Of(ZemCam::Progress), (Entries{{"Resetting device", 0},
                                                        {"Waiting after device reset", 0},
                                                        {"Searching device", 0}}));
}

TEST_F(Reset, ACameraThatIsLateIsFoundAtALaterAttempt) {
    // Away for 150 ms and looked for at once: the first attempt fails, the third (after two
    // pauses of 100 ms) finds it at the latest.
    Start(150);
    LogCapture log(ZemCam::Error);
    EXPECT_EQ(RunReset(0, 0, false), ZemCam::OK);
    EXPECT_TRUE(m_nodeMapReturned);
    const int failed = log.Count("Device #0:0 open fail");
    EXPECT_GE(failed, 1);
    EXPECT_LE(failed, 2);
    EXPECT_TRUE(m_recorder.reports.empty());
}

TEST_F(Reset, ACameraThatNeverComesBackIsLookedForUntilTheLimit) {
    Start(40);
    ASSERT_EQ(m_sim.SetDeviceFaults(0, 0, R"({"reset": "neverReturns"})"), 0);
    const int limit = ZemCam::Lib::g_reopenLimitMs.exchange(600);
    LogCapture log(ZemCam::Debug);
    EXPECT_EQ(RunReset(500, 50), ZemCam::IOError);
    ZemCam::Lib::g_reopenLimitMs = limit;
    EXPECT_FALSE(m_nodeMapReturned);
    const int searching = m_recorder.Find("Searching device");
    ASSERT_GE(searching, 0);
    ASSERT_EQ(static_cast<std::size_t>(searching) + 2, m_recorder.reports.size());
    const Report& last = m_recorder.reports.back();
    EXPECT_EQ(last.type, ZemCam::Failure);
    EXPECT_EQ(last.text, "Failed to open device after reset -- IOError");
    // Tries with growing pauses (100, 200, 400 ms ...) until the limit has passed.
    EXPECT_GE(log.Count("Device #0:0 open fail"), 4);
    EXPECT_GE(m_recorder.MsBetween(searching, searching + 1), 600);
    EXPECT_TRUE(log.Has(ZemCam::Debug, "Device #0:0 FWUpdate -- open device fail error=IOError"));
    // The producer's own cause of each failed open.
    EXPECT_TRUE(log.HasStart(ZemCam::Debug, "GenTL IFOpenDevice failed: NOT_AVAILABLE -- "))
        << log.Text();
    EXPECT_EQ(m_sim.Counters().opens, 1u);
}

TEST_F(Reset, EvenWithoutTimeLeftThreeAttemptsAreMade) {
    Start(40);
    ASSERT_EQ(m_sim.SetDeviceFaults(0, 0, R"({"reset": "neverReturns"})"), 0);
    const int limit = ZemCam::Lib::g_reopenLimitMs.exchange(0);
    LogCapture log(ZemCam::Error);
    EXPECT_EQ(RunReset(0, 0, false), ZemCam::IOError);
    ZemCam::Lib::g_reopenLimitMs = limit;
    EXPECT_EQ(log.Count("Device #0:0 open fail"), 3);
}

TEST_F(Reset, ACameraSlowerThanTheFilesWaitIsStillFound) {
    // Away for a second and a half after a wait of 50 ms: long after three quick attempts,
    // well within the limit.
    Start(1500);
    LogCapture log(ZemCam::Info);
    EXPECT_EQ(RunReset(0, 50, false), ZemCam::OK);
    EXPECT_TRUE(m_nodeMapReturned);
    EXPECT_GE(log.Count("Device #0:0 open fail"), 3);
    EXPECT_EQ(log.Count("FWUpdate -- device reopened at attempt"), 1);
}

TEST_F(Reset, AResetCommandThatFailsEndsTheUpdateWithoutWaiting) {
    Start(40);
    ASSERT_EQ(m_sim.SetDeviceFaults(0, 0, R"({"reset": "fails"})"), 0);
    EXPECT_EQ(RunReset(500, 5000), ZemCam::AccessError);
    EXPECT_EQ(m_recorder.Of(ZemCam::Progress), (Entries{{"Resetting device", 500}}));
    EXPECT_EQ(m_recorder.Of(ZemCam::Failure), (Entries{{"Failed to reset device", 0}}));
    EXPECT_EQ(m_sim.Counters().opens, 1u);
    // The device was closed at the end of the update.
    Result result = ZemCam::UnknownError;
    m_tree->Open(0, &result);
    EXPECT_EQ(result, ZemCam::OK);
}

// A reset command whose completion can be read: it must report done with success, and within
// a limit, or the update fails before any wait.
TEST_F(Reset, AResetCommandMustReportDoneWithSuccess) {
    struct Case {
        const char* name;
        std::pair<std::string, std::string> change;
        Result result;
        uint64_t resets;
    };
    const Case cases[] = {
        // The camera goes away at once, so the completion can no longer be read.
        {"unreadable completion",
         {"<AccessMode>WO</AccessMode>", "<AccessMode>RW</AccessMode>"},
         ZemCam::AccessError,
         1},
        // A register that keeps the command value: never done.
        {"never done",
         {"<pValue>DeviceResetReg</pValue>", "<pValue>DeviceTemperatureSelectorReg</pValue>"},
         ZemCam::Timeout,
         0},
    };
    const int limit = ZemCam::Lib::g_resetDoneLimitMs.exchange(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zemtest::TempDir dir;
        const std::string description = DescriptionWith(dir, {c.change});
        ASSERT_FALSE(description.empty());
        Start(40, description);
        m_recorder.reports.clear();
        EXPECT_EQ(RunReset(300, 5000), c.result);
        EXPECT_EQ(m_recorder.Of(ZemCam::Progress), (Entries{{"Resetting device", 300}}));
        EXPECT_EQ(m_recorder.Of(ZemCam::Failure), (Entries{{"Failed to reset device", 0}}));
        EXPECT_EQ(m_sim.Counters().resets, c.resets);
        EXPECT_EQ(m_sim.Counters().opens, 1u);
    }
    ZemCam::Lib::g_resetDoneLimitMs = limit;
}

} // namespace
} // namespace fwu_test

// The update guard through the library: an update refused while another process (the real
// program) updates the camera, a guard taken again by the same process, and what the
// public guard answers when it cannot be taken.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZemCam/UpdateGuard.h"
#include "started_process.h"
#include "support.h"

namespace fwu_test {
namespace {

using ZemCam::Result;
using zemtest::ProcessOptions;
using zemtest::StartedProcess;

// The camera both the program and the test update: the program's own test scenario, whose
// producer lets a second process open the camera.
const std::string kScenarioFile = "/tests/tool/scenarios/exclusive-ignored.json";
const char* const kSample = "examples/ZC-2040M_1.1.0.guf";

class Guard : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string scenario = zemtest::ReadFile(zemtest::SourceDir() + kScenarioFile);
        m_tree = std::make_unique<DeviceTree>(m_sim, scenario.c_str());
        ASSERT_TRUE(m_tree->Ok());
        // The program inherits the test process's lock folder: both share the guards.
        m_program.directory = zemtest::BuildDir();
        m_program.setEnv["ZEMCAM_CTI"] = zemtest::SimPath();
        m_program.setEnv["HOME"] = m_home.Path();
        m_program.setEnv["ZEMSIM_STATE"] = m_home.File("state");
        m_program.setEnv["ZEMSIM_SCENARIO"] = zemtest::SourceDir() + kScenarioFile;
    }
    std::vector<std::string> Update() const {
        return {zemtest::BuildDir() + "/zemflash", "-u", kSample, "-d", "0:0", "-y", "-v"};
    }
    Result Exec(Recorder* recorder) {
        ZemCam::FWUpdater updater((zemtest::BuildDir() + "/" + kSample).c_str(), 0, nullptr);
        return updater.ExecUpdate(m_tree->Iface(), 0, Recorder::Callback, recorder);
    }

    SimProducer m_sim;
    std::unique_ptr<DeviceTree> m_tree;
    zemtest::TempDir m_home;
    ProcessOptions m_program;
};

TEST_F(Guard, UpdateIsRefusedWhileAnotherProcessUpdates) {
    StartedProcess program(Update(), m_program);
    const pid_t holder = program.Pid();
    ASSERT_TRUE(program.WaitFor("Progress: Transferring"));

    LogCapture log(ZemCam::Debug);
    Recorder recorder;
    EXPECT_EQ(Exec(&recorder), ZemCam::StillOpened);
    EXPECT_EQ(recorder.Of(ZemCam::Failure), (Entries{{"Failed to open device -- StillOpened", 0}}));
    EXPECT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(log.Count("Device #0:0 update guard held by process " + std::to_string(holder) +
                        " -- refused"),
              1)
        << log.Text();

    const zemtest::ProcessResult end = program.Finish();
    EXPECT_EQ(end.exitStatus, 0) << end.out;
}

TEST_F(Guard, SameProcessMayTakeItAgainAndOthersWaitForTheLastRelease) {
    auto first = std::make_unique<ZemCam::UpdateGuard>(m_tree->Iface(), 0, nullptr);
    Result again = ZemCam::UnknownError;
    auto second = std::make_unique<ZemCam::UpdateGuard>(m_tree->Iface(), 0, &again);
    EXPECT_EQ(again, ZemCam::OK);
    EXPECT_TRUE(first->IsHeld());
    EXPECT_TRUE(second->IsHeld());

    // The library's update takes it once more.
    Recorder recorder;
    EXPECT_EQ(Exec(&recorder), ZemCam::OK);
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back().type, ZemCam::Success);

    first.reset();
    zemtest::ProcessResult other = zemtest::RunProcess(Update(), m_program);
    EXPECT_EQ(other.exitStatus, 1);
    EXPECT_EQ(other.out, "Error: [Dev 0:0] device open fail\n");

    second.reset();
    other = zemtest::RunProcess(Update(), m_program);
    EXPECT_EQ(other.exitStatus, 0) << other.out;
}

TEST_F(Guard, AnswersWhyItIsNotHeld) {
    ZemCam::Interface closed(m_tree->Transport(), 0, nullptr); // the interface is open already
    struct Case {
        ZemCam::Interface* iface;
        int device;
        Result expected;
    };
    for (const Case& c :
         {Case{nullptr, 0, ZemCam::InvalidArgs}, Case{m_tree->Iface(), 1, ZemCam::InvalidArgs},
          Case{m_tree->Iface(), -1, ZemCam::InvalidArgs}, Case{&closed, 0, ZemCam::NotOpened}}) {
        Result result = ZemCam::OK;
        ZemCam::UpdateGuard guard(c.iface, c.device, &result);
        EXPECT_EQ(result, c.expected) << c.device;
        EXPECT_FALSE(guard.IsHeld());
    }
}

} // namespace
} // namespace fwu_test

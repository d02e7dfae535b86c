// Updates of a simulated camera through the library and the firmware updater: the reports
// of a whole update, the refusals before it starts, and how each fault ends it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UpdateContext.h"
#include "process.h"
#include "support.h"

namespace fwu_test {
namespace {

using ZemCam::FWUpdater;
using ZemCam::FWUpdaterList;
using ZemCam::Result;

// m_tree is declared after m_sim, so it is destroyed first and never outlives the producer it runs
// on.
class Update : public ::testing::Test {
protected:
    void Start(const std::string& scenario = Scenario()) {
        // The old tree is dropped before the new one is built, so two trees never exist on the
        // same producer at once.
        m_tree.reset();
        m_tree = std::make_unique<DeviceTree>(m_sim, scenario.c_str());
        ASSERT_TRUE(m_tree->Ok());
    }
    // Reads the file anew on each call and runs record 0 on device 0. A file that does not give
    // exactly one record returns UnknownError before any update starts.
    Result Exec(const std::string& path, Recorder* recorder) {
        FWUpdaterList list(path.c_str(), nullptr);
        if (list.GetCount() != 1) {
            return ZemCam::UnknownError;
        }
        // Without a recorder no callback is passed, which RunsWithoutACallback relies on.
        return list.GetUpdater(0)->ExecUpdate(m_tree->Iface(), 0,
                                              recorder ? Recorder::Callback : nullptr, recorder);
    }

    SimProducer m_sim;
    std::unique_ptr<DeviceTree> m_tree;
    Files m_files;
};

TEST_F(Update, ReportsEveryStepAndEndsWithTheNewFirmware) {
    Start();
    LogCapture log(ZemCam::Debug);
    Recorder recorder;
    EXPECT_EQ(Exec(m_files.One("update.guf"), &recorder), ZemCam::OK);

    // Everything but the upload's partial reports, in order.
    std::vector<std::pair<ZemCam::FWUpdateCallbackType, std::pair<std::string, int>>> steps;
    // Partial reports are kept apart because their number depends on the upload, while every other
    // report must match the expected list exactly.
    std::vector<int> partial;
    for (const Report& report : recorder.reports) {
        if (report.type == ZemCam::PartialProgress) {
            EXPECT_EQ(report.text, "FileUpload");
            partial.push_back(report.value);
        } else {
            steps.push_back({report.type, {report.text, report.value}});
        }
    }
    // Begin's value is the sum of the step durations: 10 + 10 for the two checks, 3000 for the
    // upload, 700 for the reset and 100 for the assert, 3820 in all. The 700 and 120 of the
    // reset's sub-steps are not added again.
    const std::vector<std::pair<ZemCam::FWUpdateCallbackType, std::pair<std::string, int>>>
        expected = {{ZemCam::Begin, {"Update started", 20 + 3000 + 700 + 100}},
                    {ZemCam::Progress, {"CheckPreconditions", 10}},
                    {ZemCam::Progress, {"AcquireUpdateData", 10}},
                    {ZemCam::Progress, {"Transfer the image", 3000}},
                    {ZemCam::Progress, {"Restart the camera", 700}},
                    {ZemCam::Progress, {"Resetting device", 700}},
                    {ZemCam::Progress, {"Waiting after device reset", 120}},
                    {ZemCam::Progress, {"Searching device", 0}},
                    {ZemCam::Progress, {"Check the new version", 100}},
                    {ZemCam::Success, {"Update OK", 0}}};
    EXPECT_EQ(steps, expected);
    // Partial values never decrease and end at 100, the whole image.
    ASSERT_FALSE(partial.empty());
    for (std::size_t i = 1; i < partial.size(); ++i) {
        EXPECT_LE(partial[i - 1], partial[i]);
    }
    EXPECT_EQ(partial.back(), 100);
    // Partial reports come during the upload, before the reset.
    const int reset = recorder.Find("Restart the camera");
    EXPECT_EQ(recorder.reports[static_cast<std::size_t>(reset) - 1].type, ZemCam::PartialProgress);

    EXPECT_TRUE(log.Has(ZemCam::Debug, "Device #0:0 FWUpdate -- device reset OK"));
    EXPECT_TRUE(log.Has(ZemCam::Info, "Device #0:0 FWUpdate step DeviceReset done"));
    EXPECT_TRUE(log.Has(ZemCam::Info, "Device #0:0 FWUpdate done"));
    // Two opens and two closes: one before the reset and one after it.
    EXPECT_EQ(log.Count("Device #0:0 open OK"), 2);
    EXPECT_EQ(log.Count("Device #0:0 close"), 2);
    EXPECT_EQ(m_tree->FeatureText(0, "DeviceVersion"), "1.1.0");
}

TEST_F(Update, RunsWithoutACallback) {
    Start();
    EXPECT_EQ(Exec(m_files.One("update.guf"), nullptr), ZemCam::OK);
    EXPECT_EQ(m_tree->FeatureText(0, "DeviceVersion"), "1.1.0");
}

// Neither refusal calls back: a null interface gives InvalidArgs, and a closed one gives
// NotOpened.
TEST_F(Update, IsRefusedWithoutAnOpenInterface) {
    Start();
    FWUpdaterList list(m_files.One("update.guf").c_str(), nullptr);
    Recorder recorder;
    EXPECT_EQ(list.GetUpdater(0)->ExecUpdate(nullptr, 0, Recorder::Callback, &recorder),
              ZemCam::InvalidArgs);
    m_tree->Iface()->Close();
    EXPECT_EQ(list.GetUpdater(0)->ExecUpdate(m_tree->Iface(), 0, Recorder::Callback, &recorder),
              ZemCam::NotOpened);
    EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(Update, ADeviceThatCannotBeOpenedIsNotUpdated) {
    Start();
    Result result = ZemCam::UnknownError;
    // Holding the device open makes the update's own open fail.
    std::unique_ptr<ZemCam::Device> held = m_tree->Open(0, &result);
    ASSERT_EQ(result, ZemCam::OK);
    Recorder recorder;
    // The single failure report carries the name of the open's result.
    EXPECT_EQ(Exec(m_files.One("update.guf"), &recorder), ZemCam::StillOpened);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].type, ZemCam::Failure);
    EXPECT_EQ(recorder.reports[0].text, "Failed to open device -- StillOpened");
    // Released so that the version can be read.
    held.reset();
    EXPECT_EQ(m_tree->FeatureText(0, "DeviceVersion"), kOldVersion);
}

TEST_F(Update, AFileThatNoLongerHoldsTheRecordIsNotApplied) {
    Start();
    LogCapture log(ZemCam::Error);
    UpdatePlan second;
    second.version = "1.2.0";
    // Two records, 1.1.0 as procedure 0 and 1.2.0 as procedure 1, with their images p0 and p1.
    const std::string path =
        m_files.Write("two.guf",
                      ControlXml(ProcedureXml(UpdatePlan(), 0) + ProcedureXml(second, 1),
                                 UpdateXml(UpdatePlan(), 0) + UpdateXml(second, 1)),
                      {UpdatePlan(), second});
    FWUpdaterList list(path.c_str(), nullptr);
    ASSERT_EQ(list.GetCount(), 2);
    // A record made straight from the path, with index -1.
    FWUpdater beyond(path.c_str(), -1, nullptr);
    // Overwrites two.guf in the same folder with a single-record file, so record 1 no longer
    // exists.
    m_files.One("two.guf"); // now a file of one record

    // Counters are reset here so the opens below count only what the two runs do.
    m_sim.ResetCounters();
    for (FWUpdater* record : {list.GetUpdater(1), &beyond}) {
        Recorder recorder;
        EXPECT_EQ(record->ExecUpdate(m_tree->Iface(), 0, Recorder::Callback, &recorder),
                  ZemCam::InvalidFile);
        ASSERT_EQ(recorder.reports.size(), 1u);
        EXPECT_EQ(recorder.reports[0].type, ZemCam::Failure);
        EXPECT_EQ(recorder.reports[0].text, "Failed to load update file");
    }
    // No open at all: the runs fail before the device is touched.
    EXPECT_EQ(m_sim.Counters().opens, 0u);
    EXPECT_EQ(log.Count("FWUpdater exec fail -- GUF file changed?"), 2);
    EXPECT_EQ(m_tree->FeatureText(0, "DeviceVersion"), kOldVersion);
}

TEST_F(Update, AFileReplacedAfterReadingIsNotApplied) {
    // The record number still exists, but the package behind it is another one (a downgrade,
    // say): what was read and confirmed is not what would be written.
    Start();
    LogCapture log(ZemCam::Error);
    const std::string path = m_files.One("swap.guf");
    FWUpdaterList list(path.c_str(), nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    UpdatePlan other;
    // 0.9.0 is below the camera's 1.0.0, while the record count stays at one.
    other.version = "0.9.0";
    m_files.Write("swap.guf", ControlXml(ProcedureXml(other, 0), UpdateXml(other, 0)), {other});

    m_sim.ResetCounters();
    Recorder recorder;
    EXPECT_EQ(list.GetUpdater(0)->ExecUpdate(m_tree->Iface(), 0, Recorder::Callback, &recorder),
              ZemCam::InvalidFile);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].type, ZemCam::Failure);
    EXPECT_EQ(recorder.reports[0].text,
              "The update file changed after it was read; the device was not updated");
    EXPECT_EQ(m_sim.Counters().opens, 0u);
    EXPECT_EQ(log.Count("FWUpdater exec fail -- GUF file changed since its record was read"), 1);
    EXPECT_EQ(m_tree->FeatureText(0, "DeviceVersion"), kOldVersion);

    // The same file read again applies as usual.
    FWUpdaterList again(path.c_str(), nullptr);
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetUpdater(0)->ExecUpdate(m_tree->Iface(), 0, nullptr, nullptr), ZemCam::OK);
}

// The faults of a camera during an update: each ends with a failure report and its result,
// and the camera runs either its old firmware or the whole new one.
TEST_F(Update, FaultsEndInFailureWithWholeFirmware) {
    // A camera that never comes back is looked for half a second here, not half a minute.
    const int reopenLimit = ZemCam::Lib::g_reopenLimitMs.exchange(500);
    struct Restore {
        int limit;
        ~Restore() { ZemCam::Lib::g_reopenLimitMs = limit; }
    } restore{reopenLimit};
    // Transfers of opening the camera with its description cached, to put a fault in the
    // middle of the upload.
    Start();
    {
        Result result = ZemCam::UnknownError;
        // The returned device is a temporary and is closed at the end of the statement.
        m_tree->Open(0, &result);
        ASSERT_EQ(result, ZemCam::OK);
        m_sim.ResetCounters();
        m_tree->Open(0, &result);
    }
    const ZemSimCounters opening = m_sim.Counters();
    // Sets the fault 100 transfers past the cost of opening. For example, 40 reads, 10 writes and
    // none failed give 150. The midUpload cases check that this lands inside the upload.
    const uint64_t midTransfers = opening.reads + opening.writes + opening.failed + 100;
    UpdatePlan noUpload;
    noUpload.upload = false;
    UpdatePlan broken;
    broken.brokenImage = true;
    UpdatePlan otherModel;
    otherModel.model = "ZC-5120C";

    struct Case {
        const char* name;
        std::string faults;
        UpdatePlan plan;
        Result result;
        std::string text;
        const char* version; // after the faults are cleared
        bool midUpload = false;
    };
    const std::string mid = std::to_string(midTransfers);
    // The never-comes-back case expects 1.1.0 because its upload and close finished before the
    // reset; the old-version case fails only at the final assert, with the Message from
    // ProcedureXml.
    const Case cases[] = {
        {"write error mid-upload", R"({"failAfterTransfers": )" + mid + "}", UpdatePlan(),
         ZemCam::IOError, "Failed to write to device file Firmware1", kOldVersion, true},
        {"time-out mid-upload",
         R"({"failAfterTransfers": )" + mid + R"(, "transferError": "TIMEOUT"})", UpdatePlan(),
         ZemCam::IOError, "Failed to write to device file Firmware1", kOldVersion, true},
        {"open refused", R"({"fileOpen": true})", UpdatePlan(), ZemCam::IOError,
         "Failed to open device file Firmware1", kOldVersion},
        {"write refused", R"({"fileWrite": true})", UpdatePlan(), ZemCam::IOError,
         "Failed to write to device file Firmware1", kOldVersion},
        {"close refused", R"({"fileClose": true})", UpdatePlan(), ZemCam::IOError,
         "Failed to close device file Firmware1", kOldVersion},
        {"image refused", "{}", broken, ZemCam::IOError, "Failed to close device file Firmware1",
         kOldVersion},
        {"short writes", R"({"shortWrite": 100})", UpdatePlan(), ZemCam::OK, "Update OK", "1.1.0"},
        {"reset fails", R"({"reset": "fails"})", UpdatePlan(), ZemCam::AccessError,
         "Failed to reset device", kOldVersion},
        {"never comes back", R"({"reset": "neverReturns"})", UpdatePlan(), ZemCam::IOError,
         "Failed to open device after reset -- IOError", "1.1.0"},
        {"comes back with the old version", "{}", noUpload, ZemCam::IOError,
         "The camera still runs its old firmware.", kOldVersion},
        {"record for another model", "{}", otherModel, ZemCam::IOError,
         "The firmware update does not match the device.", kOldVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case and a rewritten case.guf, so no fault or file carries over to
        // the next case.
        Start();
        const std::string path = m_files.One("case.guf", c.plan);
        // The fault setting must be accepted (0) for the case to mean anything.
        ASSERT_EQ(m_sim.SetDeviceFaults(0, 0, c.faults.c_str()), 0);
        Recorder recorder;
        EXPECT_EQ(Exec(path, &recorder), c.result);
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_EQ(recorder.reports.back().type,
                  c.result == ZemCam::OK ? ZemCam::Success : ZemCam::Failure);
        EXPECT_EQ(recorder.reports.back().text, c.text);
        // Exactly one final report, success or failure, whatever the fault.
        EXPECT_EQ(recorder.Of(ZemCam::Success).size() + recorder.Of(ZemCam::Failure).size(), 1u);
        if (c.midUpload) {
            const auto partial = recorder.Of(ZemCam::PartialProgress);
            ASSERT_FALSE(partial.empty());
            // A last partial value below 100 shows that the fault cut the upload short.
            EXPECT_LT(partial.back().second, 100);
        }

        // Clearing all faults with {} lets a camera that vanished at reset come back.
        ASSERT_EQ(m_sim.SetDeviceFaults(0, 0, "{}"), 0);
        // A camera away for good comes back once its fault is cleared.
        ZemCam::SetLogLevel(ZemCam::None);
        std::string version;
        // Up to 50 tries 20 ms apart, about one second in all, until the version reads non-empty.
        for (int attempt = 0; attempt < 50 && version.empty(); ++attempt) {
            version = m_tree->FeatureText(0, "DeviceVersion");
            if (version.empty()) {
                usleep(20000);
            }
        }
        EXPECT_EQ(version, c.version);
    }
}

TEST_F(Update, ACameraWithoutAResetCommandIsNotReset) {
    zemtest::TempDir dir;
    // Renames the command both where its name is followed by < and where it is quoted, so the
    // description offers no DeviceReset.
    const std::string description = DescriptionWith(
        dir, {{"DeviceReset<", "DeviceRestart<"}, {"\"DeviceReset\"", "\"DeviceRestart\""}});
    // An empty result means one of the texts was not found, in which case the scenario would not
    // be changed.
    ASSERT_FALSE(description.empty());
    Start(Scenario(40, description));

    Recorder recorder;
    m_sim.ResetCounters();
    EXPECT_EQ(Exec(m_files.One("update.guf"), &recorder), ZemCam::NotImplemented);
    EXPECT_EQ(recorder.reports.back().text,
              "Failed to reset device -- the camera has no DeviceReset command");
    // "Resetting device" is the last report before the final failure, and no waiting step follows
    // it.
    EXPECT_EQ(recorder.Find("Resetting device") + 1, static_cast<int>(recorder.reports.size()) - 1);
    EXPECT_EQ(recorder.Find("Waiting after device reset"), -1);
    // One open for the update and none after it, since the camera was never reset.
    EXPECT_EQ(m_sim.Counters().opens, 1u);
    EXPECT_EQ(m_sim.Counters().resets, 0u);
}

} // namespace
} // namespace fwu_test

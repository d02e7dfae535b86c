// The reports and the recorded outcome of an update, driven by a scripted stand-in for the
// firmware updater, so that every notice it may send can be sent exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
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

// The fixture builds a simulated device tree from the test scenario and a one-record update file.
// It records every callback report so a test can check exactly what the scripted updater caused.
class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tree.Ok());
        // The record is index 0 of one.guf read with no result pointer; IsValid below confirms the
        // read instead.
        m_record = std::make_unique<ZemCam::FWUpdater>(m_files.One("one.guf").c_str(), 0, nullptr);
        ASSERT_TRUE(m_record->IsValid());
    }

    // Runs the update of the record on device 0 of the tree's interface, with the recorder as
    // callback context. The given function plays the updater; withCallback false passes a null
    // callback.
    Result Run(const ZemCam::Lib::ApplyFunction& apply, bool withCallback = true) {
        return ZemCam::Lib::RunUpdate(m_record.get(), m_tree.Iface(), 0,
                                      withCallback ? Recorder::Callback : nullptr, &m_recorder,
                                      apply);
    }

    SimProducer m_sim;
    // m_sim is declared first, so it is constructed before the tree that is built from it.
    DeviceTree m_tree{m_sim, Scenario().c_str()};
    Files m_files;
    std::unique_ptr<ZemCam::FWUpdater> m_record;
    Recorder m_recorder;
};

// Builds a GenICam exception carrying the description and this source location.
GenICam_3_2::GenericException Raised(const char* description) {
    return GenICam_3_2::GenericException(description, __FILE__, __LINE__);
}

TEST_F(Reports, PartialProgressNeverGoesBackWithinAStep) {
    LogCapture log(ZemCam::Debug);
    const Result result = Run([](IFirmwareUpdatableDevice& device, const auto& record,
                                 IFirmwareUpdateProgressObserver& observer) {
        device.PrepareForFirmwareUpdate();
        observer.OnFirmwareUpdateBegin(record, 3820);
        observer.OnFirmwareUpdateProgressStepBegin(GenApi::ProgressStepType_FileUpload, 3000, "");
        // Six values give three reports. 10.7 gives 10, 10.2 also gives 10, and 150 is capped at
        // 100. Then 90 would go back, -3 is below the last value and NaN is not a number, so these
        // three give no report.
        for (double percent : {10.7, 10.2, 150.0, 90.0, -3.0, std::nan("")}) {
            observer.OnFirmwareUpdateProgressStepPartialProgress(
                GenApi::ProgressStepType_FileUpload, percent);
        }
        observer.OnFirmwareUpdateProgressStepEnd(GenApi::ProgressStepType_FileUpload, 3000);
        // A null text makes the report use the step type's name, "FeatureWrite".
        observer.OnFirmwareUpdateProgressStepBegin(GenApi::ProgressStepType_FeatureWrite, 5,
                                                   nullptr);
        observer.OnFirmwareUpdateProgressStepPartialProgress(GenApi::ProgressStepType_FeatureWrite,
                                                             5.0);
        // An unknown type 9 with its own text is reported under that text. The partial progress of
        // type -1 is reported as "Invalid", and the log names type 9 "Invalid" as well.
        observer.OnFirmwareUpdateProgressStepBegin(
            static_cast<GenApi::EFirmwareUpdateProgressStepType>(9), 0, "Own text");
        observer.OnFirmwareUpdateProgressStepPartialProgress(
            static_cast<GenApi::EFirmwareUpdateProgressStepType>(-1), 0.0);
        observer.OnFirmwareUpdateEnd();
    });
    EXPECT_EQ(result, ZemCam::OK);
    // Step end gives no report of its own, only a log line, so the list goes straight from the
    // FileUpload partials to the FeatureWrite step.
    const std::vector<ZemCam::FWUpdateCallbackType> types = {
        ZemCam::Begin,           ZemCam::Progress, ZemCam::PartialProgress, ZemCam::PartialProgress,
        ZemCam::PartialProgress, ZemCam::Progress, ZemCam::PartialProgress, ZemCam::Progress,
        ZemCam::PartialProgress, ZemCam::Success};
    const Entries entries = {{"Update started", 3820}, {"FileUpload", 3000}, {"FileUpload", 10},
                             {"FileUpload", 10},       {"FileUpload", 100},  {"FeatureWrite", 5},
                             {"FeatureWrite", 5},      {"Own text", 0},      {"Invalid", 0},
                             {"Update OK", 0}};
    ASSERT_EQ(m_recorder.reports.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_recorder.reports[i].type, types[i]);
        EXPECT_EQ(m_recorder.reports[i].text, entries[i].first);
        EXPECT_EQ(m_recorder.reports[i].value, entries[i].second);
    }

    EXPECT_TRUE(log.Has(ZemCam::Debug, "Device #0:0 FWUpdate -- device open OK"));
    EXPECT_TRUE(log.Has(ZemCam::Info, "Device #0:0 FWUpdate begin"));
    EXPECT_TRUE(log.Has(ZemCam::Info, "Device #0:0 FWUpdate step FileUpload begin duration=3000"));
    // The log keeps the raw percentage (10.7%, 150%) while the report holds the truncated or
    // capped whole number.
    EXPECT_TRUE(log.Has(ZemCam::Debug, "Device #0:0 FWUpdate partial FileUpload 10.7%"));
    EXPECT_TRUE(log.Has(ZemCam::Debug, "Device #0:0 FWUpdate partial FileUpload 150%"));
    EXPECT_TRUE(log.Has(ZemCam::Info, "Device #0:0 FWUpdate step FileUpload done"));
    EXPECT_TRUE(log.Has(ZemCam::Info, "Device #0:0 FWUpdate step Invalid begin duration=0"));
    EXPECT_TRUE(log.Has(ZemCam::Info, "Device #0:0 FWUpdate done"));
}

TEST_F(Reports, DurationsBeyondTheIntRangeAreReportedAsTheLargestInt) {
    Run([](IFirmwareUpdatableDevice&, const auto& record,
           IFirmwareUpdateProgressObserver& observer) {
        // 4000000000 exceeds the int maximum 2147483647, so it is capped there; 0xffffffff below
        // is capped the same way.
        observer.OnFirmwareUpdateBegin(record, 4000000000u);
        observer.OnFirmwareUpdateProgressStepBegin(GenApi::ProgressStepType_FeatureExecute,
                                                   0xffffffffu, "Long");
    });
    const Entries expected = {
        {"Update started", 2147483647}, {"Long", 2147483647}, {"Update OK", 0}};
    // Of collects the reports of one callback type in order.
    EXPECT_EQ(m_recorder.Of(ZemCam::Begin).at(0), expected[0]);
    EXPECT_EQ(m_recorder.Of(ZemCam::Progress).at(0), expected[1]);
}

// How an update ends: the first failure recorded stands, and exactly one final report.
TEST_F(Reports, TheFirstRecordedFailureStands) {
    struct Case {
        const char* name;
        ZemCam::Lib::ApplyFunction apply;
        Result result;
        const char* text;
    };
    // Each apply made by notice opens the device, sends an error notice and throws the same
    // exception, the way an updater reports a failure.
    const auto notice = [](const char* description) {
        return [description](IFirmwareUpdatableDevice& device, const auto&,
                             IFirmwareUpdateProgressObserver& observer) {
            device.PrepareForFirmwareUpdate();
            observer.OnFirmwareUpdateError(Raised(description));
            throw Raised(description);
        };
    };
    // An empty description is replaced by the fixed text shown. A second notice does not replace
    // the first. A notice followed by a normal return still fails. A non-GenICam exception fails
    // with empty text. A node map asked for before the device is prepared is null, so that case
    // succeeds.
    const Case cases[] = {
        {"error notice with a description", notice("Failed to write to device file Firmware1"),
         ZemCam::IOError, "Failed to write to device file Firmware1"},
        {"error notice without a description", notice(""), ZemCam::IOError,
         "Failed to update with unknwon error"},
        {"second error notice",
         [](IFirmwareUpdatableDevice&, const auto&, IFirmwareUpdateProgressObserver& observer) {
             observer.OnFirmwareUpdateError(Raised("first"));
             observer.OnFirmwareUpdateError(Raised("second"));
             throw Raised("second");
         },
         ZemCam::IOError, "first"},
        {"error notice, then a normal return",
         [](IFirmwareUpdatableDevice&, const auto&, IFirmwareUpdateProgressObserver& observer) {
             observer.OnFirmwareUpdateError(Raised("late"));
         },
         ZemCam::IOError, "late"},
        {"raised without a notice",
         [](IFirmwareUpdatableDevice&, const auto&, IFirmwareUpdateProgressObserver&) {
             throw std::runtime_error("not GenICam");
         },
         ZemCam::IOError, ""},
        {"node map asked without an open device",
         [](IFirmwareUpdatableDevice& device, const auto&, IFirmwareUpdateProgressObserver&) {
             if (device.GetNodeMapOfDeviceToUpdate() != nullptr) {
                 throw Raised("a node map without a device");
             }
         },
         ZemCam::OK, "Update OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by every case, so earlier reports are cleared.
        m_recorder.reports.clear();
        EXPECT_EQ(Run(c.apply), c.result);
        // No begin or step notice is sent, so the final Success or Failure is the only report.
        ASSERT_EQ(m_recorder.reports.size(), 1u);
        EXPECT_EQ(m_recorder.reports[0].type,
                  c.result == ZemCam::OK ? ZemCam::Success : ZemCam::Failure);
        EXPECT_EQ(m_recorder.reports[0].text, c.text);
        EXPECT_EQ(m_recorder.reports[0].value, 0);
        // The device was closed at the end: it opens again.
        Result result = ZemCam::UnknownError;
        // Reopening succeeds only if RunUpdate closed the device at the end, even after a failure
        // or an exception.
        m_tree.Open(0, &result);
        EXPECT_EQ(result, ZemCam::OK);
    }
}

TEST_F(Reports, ADeviceThatCannotBeOpenedKeepsItsResultThroughLaterNotices) {
    Result result = ZemCam::UnknownError;
    // This handle keeps device 0 open, so the updater's own open fails with StillOpened.
    std::unique_ptr<ZemCam::Device> held = m_tree.Open(0, &result);
    ASSERT_EQ(result, ZemCam::OK);
    LogCapture log(ZemCam::Error);
    bool prepareRaised = false;
    result = Run([&](IFirmwareUpdatableDevice& device, const auto&,
                     IFirmwareUpdateProgressObserver& observer) {
        try {
            device.PrepareForFirmwareUpdate();
        } catch (const GenICam_3_2::GenericException& e) {
            // True only if the exception raised by the failed open has an empty description.
            prepareRaised = std::string(e.GetDescription()).empty();
            observer.OnFirmwareUpdateError(e);
            // A later notice changes neither the result StillOpened nor the failure text.
            observer.OnFirmwareUpdateError(Raised("later"));
            throw;
        }
    });
    EXPECT_TRUE(prepareRaised);
    EXPECT_EQ(result, ZemCam::StillOpened);
    EXPECT_EQ(m_recorder.Of(ZemCam::Failure),
              (Entries{{"Failed to open device -- StillOpened", 0}}));
    EXPECT_TRUE(log.Has(ZemCam::Error, "Device #0:0 FWUpdate -- device open fail"));
    // The notice without a text of its own is logged with the reason the caller was given.
    EXPECT_TRUE(log.Has(ZemCam::Error,
                        "Device #0:0 FWUpdate error reason=Failed to open device -- StillOpened"))
        << log.Text();
    EXPECT_TRUE(log.Has(ZemCam::Error, "Device #0:0 FWUpdate error reason=later"));
}

TEST_F(Reports, WithoutACallbackNothingIsReported) {
    const Result result = Run(
        [](IFirmwareUpdatableDevice& device, const auto& record,
           IFirmwareUpdateProgressObserver& observer) {
            device.PrepareForFirmwareUpdate();
            observer.OnFirmwareUpdateBegin(record, 20);
            observer.OnFirmwareUpdateProgressStepBegin(GenApi::ProgressStepType_FileUpload, 1, "");
            observer.OnFirmwareUpdateProgressStepPartialProgress(
                GenApi::ProgressStepType_FileUpload, 50.0);
            observer.OnFirmwareUpdateError(Raised("broken"));
        },
        false);
    // An error notice still makes the result IOError when no callback is given, and nothing is
    // recorded.
    EXPECT_EQ(result, ZemCam::IOError);
    EXPECT_TRUE(m_recorder.reports.empty());
}

TEST_F(Reports, TheDeviceIsOpenedAndNamedForTheUpdater) {
    std::string name;
    bool nodeMap = false;
    Run([&](IFirmwareUpdatableDevice& device, const auto&, IFirmwareUpdateProgressObserver&) {
        name = device.GetDisplayName().str();
        device.PrepareForFirmwareUpdate();
        nodeMap = device.GetNodeMapOfDeviceToUpdate() != nullptr;
        // The updater's own handle is the only one while the update runs.
        Result second = ZemCam::UnknownError;
        // A second open of the same device fails with StillOpened while the updater holds it.
        ZemCam::Device other(m_tree.Iface(), 0, &second);
        EXPECT_EQ(second, ZemCam::StillOpened);
        device.CleanupAfterFirmwareUpdate();
        // The node map can still be obtained after CleanupAfterFirmwareUpdate within the same
        // apply.
        EXPECT_NE(device.GetNodeMapOfDeviceToUpdate(), nullptr);
    });
    // The name the updater sees is the interface's display name for device 0.
    EXPECT_EQ(name, m_tree.Iface()->GetDeviceDisplayName(0));
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(nodeMap);
}

} // namespace
} // namespace fwu_test

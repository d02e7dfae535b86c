// Crafted update files applied to the simulated camera: payloads that claim much memory,
// waits the file asks for, conditions the camera cannot answer and values too long to echo.
// Each must end the run with a clear error (or a bounded success), never hold the program.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DeviceImpl.h"
#include "GCBase/Exception.h"
#include "Log/CLog.h"
#include "Log/LoggerFactory.h"
#include "support.h"

namespace fwapply {
namespace {

using Payloads = std::vector<std::pair<std::string, std::string>>;

// Heap bytes in use (glibc arenas and mapped blocks).
std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string Upload(const std::string& payload, const std::string& deviceFile) {
    return "<FileUpload><Description>u</Description><DeviceFileName>" + deviceFile +
           "</DeviceFileName><FileName>" + payload + "</FileName></FileUpload>";
}

// One update of procedure "p" that fits the simulated camera.
std::string Control(const std::string& steps) {
    return UpdateControlXml(
        "<Procedure Id=\"p\">" + steps +
        "</Procedure><Update ProcedureId=\"p\"><Info><Entry "
        "Key=\"Version\">9</Entry><Entry Key=\"Description\">d</Entry></Info>"
        "<Condition Feature=\"DeviceModelName\">^ZC-2040M$</Condition></Update>");
}

struct ApplyCase {
    const char* name;
    std::function<std::string()> steps;
    std::function<Payloads()> payloads;
    // The start of the error ApplyUpdate raises ("" when it must succeed).
    std::string error;
    // When not 0: the heap may grow by less than this while the run is at a FileUpload.
    std::size_t heapGrowthBelow = 0;
    // Lines the module's log must hold afterwards.
    std::vector<std::string> log = {};
    // What the device side was asked to wait at a reset: "Reset <duration> <discovery delay>".
    std::string reset = {};
};

std::string Reset(const std::string& durationMs, const std::string& discoveryMs) {
    return "<DeviceReset><Description>r</Description><ExpectedDurationMs>" + durationMs +
           "</ExpectedDurationMs><DeviceDiscoveryDelayMs>" + discoveryMs +
           "</DeviceDiscoveryDelayMs></DeviceReset>";
}

std::string Execute(const std::string& feature, const std::string& timeoutMs) {
    return "<FeatureExecute><Description>x</Description><FeatureName>" + feature +
           "</FeatureName><MaximumExecutionTimeoutMs>" + timeoutMs +
           "</MaximumExecutionTimeoutMs></FeatureExecute>";
}

// Notes what a reset asks the device side to wait, then resets with a short delay, not the
// delay the file asked for, which the test need not sit through.
class ResetNotingDevice : public UpdatableCamera {
public:
    using UpdatableCamera::UpdatableCamera;
    GenApi::INodeMap* DeviceResetWhileUpdatingFirmware(std::uint32_t durationMs,
                                                       std::uint32_t discoveryMs) override {
        resets.push_back("Reset " + std::to_string(durationMs) + " " + std::to_string(discoveryMs));
        return UpdatableCamera::DeviceResetWhileUpdatingFirmware(durationMs, 60);
    }
    std::vector<std::string> resets;
};

const std::size_t kLargePayload = 32u << 20;

const ApplyCase kCases[] = {
    {"many large payloads are streamed one at a time",
     [] {
         return Upload("a.bin", "NoSuchFile") + Upload("b.bin", "NoSuchFile") +
                Upload("c.bin", "NoSuchFile");
     },
     [] {
         return Payloads{{"a.bin", std::string(kLargePayload, '\0')},
                         {"b.bin", std::string(kLargePayload, '\0')},
                         {"c.bin", std::string(kLargePayload, '\0')}};
     },
     "Feature 'FileSelector' : cannot convert value 'NoSuchFile'", kLargePayload},
    {"waits of weeks are cut to the bounds",
     [] { return Execute("AcquisitionStop", "4294967295") + Reset("4294967295", "4294967295"); },
     [] { return Payloads{}; },
     "",
     0,
     {"INFO FirmwareUpdater: MaximumExecutionTimeoutMs of 4294967295 ms asked for by the update "
      "file is cut to 600000 ms",
      "INFO FirmwareUpdater: ExpectedDurationMs of 4294967295 ms asked for by the update file is "
      "cut to 600000 ms",
      "INFO FirmwareUpdater: DeviceDiscoveryDelayMs of 4294967295 ms asked for by the update "
      "file is cut to 120000 ms"},
     "Reset 600000 120000"},
    {"a rejected long value is shown shortened",
     [] {
         return "<FeatureWrite><Description>w</Description><FeatureName>FileSelector</FeatureName>"
                "<Value>" +
                std::string(200000, 'A') + "</Value></FeatureWrite>";
     },
     [] { return Payloads{}; },
     "Feature 'FileSelector' : cannot convert value '" + std::string(64, 'A') +
         "... (200000 bytes)', the value is invalid."},
    {"waits within the bounds are kept",
     [] { return Execute("AcquisitionStop", "600000") + Reset("600000", "120000"); },
     [] { return Payloads{}; },
     "",
     0,
     {},
     "Reset 600000 120000"},
};

class ApplyHardeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.Ok());
        ASSERT_TRUE(GenICam::CLog::GetLoggerFactory()->ConfigureFromString(
            ("log4cpp.rootCategory=ERROR, F\n"
             "log4cpp.category.FirmwareUpdater=INFO\n"
             "log4cpp.appender.F=org.apache.log4cpp.FileAppender\n"
             "log4cpp.appender.F.fileName=" +
             dir.File("fwu.log") +
             "\n"
             "log4cpp.appender.F.layout=org.apache.log4cpp.PatternLayout\n"
             "log4cpp.appender.F.layout.ConversionPattern=%p %c: %m%n\n")
                .c_str()));
    }
    void TearDown() override {
        GenICam::CLog::GetLoggerFactory()->ConfigureFromString("log4cpp.rootCategory=ERROR\n");
    }

    SimRig rig;
    zemtest::TempDir dir;
    GenApi::CFirmwareUpdater updater;
};

TEST_F(ApplyHardeningTest, CraftedFilesEndCleanly) {
    for (const ApplyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto records =
            ReadUpdateRecords(WriteUpdateFile(dir, "case.guf", Control(c.steps()), c.payloads()));
        ASSERT_EQ(records.size(), 1u);
        UpdateTrace trace;
        ResetNotingDevice device(rig.Iface(), trace);
        TracingObserver recorder(trace);
        const std::size_t heapBefore = HeapInUse();
        std::size_t heapMost = heapBefore;
        recorder.onStepBegin = [&](GenApi::EFirmwareUpdateProgressStepType step) {
            if (step == GenApi::ProgressStepType_FileUpload) {
                heapMost = std::max(heapMost, HeapInUse());
            }
        };
        std::string error;
        try {
            updater.ApplyUpdate(&device, records[0], &recorder);
        } catch (const GenICam::GenericException& e) {
            error = e.GetDescription();
        }
        if (c.heapGrowthBelow != 0) {
            EXPECT_LT(heapMost - heapBefore, c.heapGrowthBelow);
        }
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        }
        const std::string log = zemtest::ReadFile(dir.File("fwu.log"));
        for (const std::string& line : c.log) {
            EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << "\n" << log;
        }
        if (!c.reset.empty()) {
            EXPECT_EQ(device.resets, std::vector<std::string>{c.reset});
        }
    }
}

// Costly conditions on many records: the matching work of the whole file is bounded, and once
// it is spent every further check fails, even one that would hold.
TEST_F(ApplyHardeningTest, MatchingWorkIsBoundedPerFile) {
    std::string body = R"(<Procedure Id="p"><DeviceReset><Description>r</Description>)"
                       R"(</DeviceReset></Procedure>)";
    auto update = [](const std::string& condition) {
        return R"(<Update ProcedureId="p"><Info><Entry Key="Version">1</Entry>)"
               R"(<Entry Key="Description">d</Entry></Info><Condition Feature=")" +
               condition + "</Condition></Update>\n";
    };
    for (int i = 0; i < 300; ++i) {
        body += update(R"(DeviceManufacturerInfo">^(?:(?:\w|\s)+)*\d$)");
    }
    body += update(R"(DeviceModelName">^ZC-2040M$)");
    const auto records =
        ReadUpdateRecords(WriteUpdateFile(dir, "costly.guf", UpdateControlXml(body), {}));
    ASSERT_EQ(records.size(), 301u);
    {
        ZemCam::Result result = ZemCam::UnknownError;
        ZemCam::Device camera(rig.Iface(), 0, false, &result);
        ASSERT_EQ(result, ZemCam::OK);
        for (const auto& record : records) {
            EXPECT_FALSE(
                updater.FirmwareUpdateMatchesDevice(camera.GetImpl()->GetNodeMap(), record));
        }
    }
    const std::string log = zemtest::ReadFile(dir.File("fwu.log"));
    EXPECT_NE(log.find("ERROR FirmwareUpdater: Condition on feature 'DeviceModelName' (pattern "
                       "'^ZC-2040M$') not checked: the pattern matching of the update file used "
                       "up its budget of 50000000 steps: false"),
              std::string::npos)
        << log.substr(0, 2000);
    // Applying a record of that file fails with the reason, before the camera is touched.
    UpdateTrace trace;
    ResetNotingDevice device(rig.Iface(), trace);
    try {
        updater.ApplyUpdate(&device, records.back());
        ADD_FAILURE() << "the update ran";
    } catch (const GenICam::GenericException& e) {
        EXPECT_STREQ(e.GetDescription(),
                     "The conditions of the firmware update could not be checked: the pattern "
                     "matching of the update file used up its budget of 50000000 steps.");
    }
    EXPECT_TRUE(device.resets.empty());
}

} // namespace
} // namespace fwapply

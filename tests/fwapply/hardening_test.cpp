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
    return ControlXml("<Procedure Id=\"p\">" + steps +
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
};

class ApplyHardeningTest : public ::testing::Test {
protected:
    SimRig rig;
    zemtest::TempDir dir;
};

TEST_F(ApplyHardeningTest, CraftedFilesEndCleanly) {
    ASSERT_TRUE(rig.Ok());
    for (const ApplyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto records =
            ReadRecords(WriteGuf(dir, "case.guf", Control(c.steps()), c.payloads()));
        ASSERT_EQ(records.size(), 1u);
        const std::size_t heapBefore = HeapInUse();
        std::size_t heapMost = heapBefore;
        const ApplyOutcome outcome =
            Apply(rig, records[0], nullptr, [&](GenApi::EFirmwareUpdateProgressStepType step) {
                if (step == GenApi::ProgressStepType_FileUpload) {
                    heapMost = std::max(heapMost, HeapInUse());
                }
            });
        if (c.heapGrowthBelow != 0) {
            EXPECT_LT(heapMost - heapBefore, c.heapGrowthBelow);
        }
        if (c.error.empty()) {
            EXPECT_FALSE(outcome.failed) << outcome.error;
        } else {
            EXPECT_EQ(outcome.error.substr(0, c.error.size()), c.error);
        }
    }
}

} // namespace
} // namespace fwapply

// Whether an update fits a camera: each condition is a search over the feature's string form,
// all must hold, and anything that keeps a feature from being read makes its condition false.
#include <gtest/gtest.h>

#include <chrono>

#include "DeviceImpl.h"
#include "GCBase/Exception.h"
#include "Log/CLog.h"
#include "Log/LoggerFactory.h"
#include "support.h"

namespace fwapply {
namespace {

struct MatchCase {
    const char* conditions; // <Condition> elements
    bool matches;
};

// The camera: vendor Zemtec, model ZC-2040M, version 1.0.0, Width an integer,
// DeviceScanType an enumeration, DeviceReset a write-only command.
const MatchCase kCases[] = {
    {R"(<Condition Feature="DeviceModelName">^ZC-2040M$</Condition>)", true},
    {R"(<Condition Feature="DeviceModelName">2040</Condition>)", true}, // a search, not anchored
    {R"(<Condition Feature="DeviceModelName">^2040</Condition>)", false},
    {R"(<Condition Feature="DeviceModelName">zc-2040m</Condition>)", false},
    {R"(<Condition Feature="DeviceModelName">(?i)zc-2040m</Condition>)", true},
    {R"(<Condition Feature="DeviceModelName"></Condition>)", true},
    {R"(<Condition Feature="DeviceModelName">^ZC-2040M $</Condition>)", false},
    {R"(<Condition Feature="DeviceVendorName">^Zemtec$</Condition>)"
     R"(<Condition Feature="DeviceModelName">^ZC-2040M$</Condition>)",
     true},
    {R"(<Condition Feature="DeviceVendorName">^Zemtec$</Condition>)"
     R"(<Condition Feature="DeviceModelName">^ZC-5120C$</Condition>)",
     false},
    {R"(<Condition Feature="DeviceModelName">ZC</Condition>)"
     R"(<Condition Feature="DeviceModelName">M$</Condition>)",
     true},
    {R"(<Condition Feature="DeviceVersion">^1\.0\.</Condition>)", true},
    {R"(<Condition Feature="DeviceScanType">^Areascan$</Condition>)", true}, // symbolic name
    {R"(<Condition Feature="Width">^\d+$</Condition>)", true},
    {R"(<Condition Feature="NoSuchFeature"></Condition>)", false},
    {R"(<Condition Feature=" DeviceModelName"></Condition>)", false}, // names are verbatim
    {R"(<Condition Feature=""></Condition>)", false},
    {R"(<Condition Feature="DeviceReset"></Condition>)", false},        // write-only
    {R"(<Condition Feature="DeviceModelName">(ZC</Condition>)", false}, // invalid pattern
    {R"(<Condition Feature="DeviceModelName">^.{8}$</Condition>)", true},
};

std::string UpdatesFor(const MatchCase* cases, std::size_t count) {
    std::string body = R"(<Procedure Id="p"><DeviceReset><Description>r</Description>)"
                       R"(</DeviceReset></Procedure>)";
    for (std::size_t i = 0; i < count; ++i) {
        body += R"(<Update ProcedureId="p"><Info><Entry Key="Version">1</Entry>)"
                R"(<Entry Key="Description">case )" +
                std::to_string(i) + "</Entry></Info>" + cases[i].conditions + "</Update>\n";
    }
    return UpdateControlXml(body);
}

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.Ok());
        ZemCam::Result result = ZemCam::UnknownError;
        device = std::make_unique<ZemCam::Device>(rig.Iface(), 0, false, &result);
        ASSERT_EQ(result, ZemCam::OK);
    }
    GenApi::INodeMap* NodeMap() const { return device->GetImpl()->GetNodeMap(); }

    SimRig rig;
    std::unique_ptr<ZemCam::Device> device;
    zemtest::TempDir dir;
    GenApi::CFirmwareUpdater updater;
};

TEST_F(MatchTest, ConditionTable) {
    const std::size_t count = sizeof(kCases) / sizeof(kCases[0]);
    const auto records =
        ReadUpdateRecords(WriteUpdateFile(dir, "table.guf", UpdatesFor(kCases, count), {}));
    ASSERT_EQ(records.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(updater.FirmwareUpdateMatchesDevice(NodeMap(), records[i]), kCases[i].matches)
            << "case " << i << ": " << kCases[i].conditions;
    }
}

TEST_F(MatchTest, InvalidRecordAndMissingNodeMap) {
    EXPECT_FALSE(updater.FirmwareUpdateMatchesDevice(NodeMap(), GenApi::CFirmwareUpdateInfo()));
    const auto records =
        ReadUpdateRecords(WriteUpdateFile(dir, "one.guf", UpdatesFor(kCases, 1), {}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_THROW(updater.FirmwareUpdateMatchesDevice(nullptr, records[0]),
                 GenICam::InvalidArgumentException);
}

// Why an update does not fit a camera can be read in the log: every condition checked, with
// the value read, the pattern and the result.
TEST_F(MatchTest, ConditionsAreLoggedAtDebugLevel) {
    const std::string log = dir.File("fwu.log");
    ASSERT_TRUE(GenICam::CLog::GetLoggerFactory()->ConfigureFromString(
        ("log4cpp.rootCategory=ERROR, F\n"
         "log4cpp.category.FirmwareUpdater=DEBUG\n"
         "log4cpp.appender.F=org.apache.log4cpp.FileAppender\n"
         "log4cpp.appender.F.fileName=" +
         log +
         "\n"
         "log4cpp.appender.F.layout=org.apache.log4cpp.PatternLayout\n"
         "log4cpp.appender.F.layout.ConversionPattern=%p %c: %m%n\n")
            .c_str()));
    const MatchCase cases[] = {
        {R"(<Condition Feature="DeviceVendorName">^Zemtec$</Condition>)"
         R"(<Condition Feature="NoSuchFeature">x</Condition>)"
         R"(<Condition Feature="DeviceModelName">never read</Condition>)",
         false},
        {R"(<Condition Feature="DeviceModelName">^ZC-5120C$</Condition>)", false},
    };
    for (const auto& record :
         ReadUpdateRecords(WriteUpdateFile(dir, "log.guf", UpdatesFor(cases, 2), {}))) {
        EXPECT_FALSE(updater.FirmwareUpdateMatchesDevice(NodeMap(), record));
    }
    GenICam::CLog::GetLoggerFactory()->ConfigureFromString("log4cpp.rootCategory=ERROR\n");
    const std::string text = zemtest::ReadFile(log);
    EXPECT_NE(text.find("DEBUG FirmwareUpdater: Condition on feature 'DeviceVendorName': value "
                        "'Zemtec', pattern '^Zemtec$': true\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DEBUG FirmwareUpdater: Condition on feature 'NoSuchFeature' (pattern "
                        "'x'): feature not read (no such feature): false\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("never read"), std::string::npos) << text;
    EXPECT_NE(text.find("DEBUG FirmwareUpdater: Condition on feature 'DeviceModelName': value "
                        "'ZC-2040M', pattern '^ZC-5120C$': false\n"),
              std::string::npos)
        << text;
}

// Catastrophic backtracking over the camera's manufacturer text must end (as no match) at
// the match limit, both as a condition and as an assert during an update.
TEST_F(MatchTest, PathologicalPatternEnds) {
    const MatchCase cases[] = {
        {R"(<Condition Feature="DeviceManufacturerInfo">^(?:(?:\w|\s)+)*\d$</Condition>)", false},
    };
    const auto records =
        ReadUpdateRecords(WriteUpdateFile(dir, "evil.guf", UpdatesFor(cases, 1), {}));
    ASSERT_EQ(records.size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(updater.FirmwareUpdateMatchesDevice(NodeMap(), records[0]));
    // Not a speed goal: a pattern that never ended would not get here at all.
    RecordProperty("milliseconds",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count()));
}

} // namespace
} // namespace fwapply

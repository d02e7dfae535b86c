// Scenarios from ZEMSIM_SCENARIO: a description file of the scenario's own (even a
// broken one) is served byte for byte, and a bad scenario makes GCInitLib fail with a
// reason.
#include "SimProducer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace simtest {
namespace {

class SimScenario : public SimTest {
public:
    // Replaces SimTest's SetUp, which would start the producer at once; these tests call Start
    // themselves after pointing ZEMSIM_SCENARIO at a file written here.
    void SetUp() override {
        // The process id keeps this folder apart from those of test processes running in parallel.
        dir = std::filesystem::temp_directory_path() /
              ("zemsim-scenario-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The producer is closed and unloaded before the scenario variable and its files go.
        SimTest::TearDown();
        unsetenv("ZEMSIM_SCENARIO");
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the producer reads it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::filesystem::path dir;
};

TEST_F(SimScenario, OwnDescriptionFileIsServedAsItIs) {
    const std::string broken = "<RegisterDescription ModelName=\"Half";
    Write("broken.xml", broken);
    Write("scenario.json", R"({"interfaces":[{"id":"G","devices":[
        {"id":"G0","model":"Odd","description":{"file":"broken.xml","fileVersion":"2.3.4"}}]}]})");
    ASSERT_EQ(setenv("ZEMSIM_SCENARIO", (dir / "scenario.json").c_str(), 1), 0);
    // With a null scenario the producer takes its scenario from the variable set just above.
    Start(nullptr);
    PORT_HANDLE port = Port(OpenDevice(0, 0));
    std::string url;
    ASSERT_EQ(
        QueryText([&](INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->GCGetPortURLInfo(port, 0, URL_INFO_URL, t, b, s); },
                  &url),
        GC_ERR_SUCCESS);
    // broken is 36 bytes long, so the expected URL is
    // Local:broken.xml;100000;24?SchemaVersion=1.1.0, with the file at address 0x100000 and its
    // length in hex.
    EXPECT_EQ(
        url, "Local:broken.xml;100000;" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%zX", broken.size());
            return std::string(hex);
        }() + "?SchemaVersion=1.1.0");
    // Reading exactly the advertised length from that address must give back the broken text
    // unchanged, not a parsed or corrected one.
    std::string served(broken.size(), '\0');
    size_t n = served.size();
    ASSERT_EQ(p->GCReadPort(port, 0x100000, served.data(), &n), GC_ERR_SUCCESS);
    EXPECT_EQ(served, broken);
    int32_t minor = 0;
    size_t s = 4;
    INFO_DATATYPE t = 0;
    EXPECT_EQ(p->GCGetPortURLInfo(port, 0, URL_INFO_FILE_VER_MINOR, &t, &minor, &s),
              GC_ERR_SUCCESS);
    // The minor version comes from the scenario's fileVersion 2.3.4, not from the file.
    EXPECT_EQ(minor, 3);
}

// Each case must make GCInitLib fail and leave a last-error text that names the cause, such as the
// unknown key or the missing file.
TEST_F(SimScenario, BadScenarioFailsInitialisationWithAReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {R"({"interfaces":[{"devices":[{"bogus":1}]}]})", "bogus"},
        {R"({"interfaces":[{"devices":[{"fileBufferLength":250}]}]})", "fileBufferLength"},
        {R"({"interfaces":[{"devices":[{"faults":{"url":"sometimes"}}]}]})", "url"},
        {R"({"interfaces":[)", "parse"},
        {R"({"interfaces":[{"devices":[{"description":{"file":"absent.xml"}}]}]})", "absent"},
    };
    ASSERT_EQ(setenv("ZEMSIM_SCENARIO", (dir / "bad.json").c_str(), 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Write("bad.json", c.text);
        // A fresh producer per case reads the rewritten bad.json; SetScenario with null picks the
        // file named by ZEMSIM_SCENARIO.
        Producer prod;
        ASSERT_EQ(prod.SetScenario(nullptr, nullptr), GC_ERR_SUCCESS);
        EXPECT_NE(prod.GCInitLib(), GC_ERR_SUCCESS);
        GC_ERROR code = 0;
        std::string text;
        EXPECT_EQ(QueryText(
                      [&](INFO_DATATYPE*, void* b, size_t* s) {
                          return prod.GCGetLastError(&code, static_cast<char*>(b), s);
                      },
                      &text),
                  GC_ERR_SUCCESS);
        // Only a substring is required, so the wording around the reason is free.
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        prod.GCCloseLib();
    }
}

} // namespace
} // namespace simtest

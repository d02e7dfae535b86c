// The zemguf tool as a user runs it: exit status, output, and the files it leaves.
#include "GufFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fwtest {
namespace {

class GufToolTest : public GufTest {
protected:
    ToolRun Zemguf(const std::string& arguments) { return RunZemguf(m_dir, arguments); }

    // Names are taken relative to m_dir, the folder these tests write the tool's inputs into.
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_dir / name); }
};

TEST_F(GufToolTest, PackShowAndVerifyARichFile) {
    WriteFile("Control.xml", kRichXml);
    std::filesystem::create_directories(m_dir / "build");
    WriteFile("build/image.bin", std::string(1234, '\x7f'));

    // The payload argument maps a name inside the package, images/kestrel_4_2_0.bin (the file the
    // rich procedure sends to the device), to the 1234-byte file on disk.
    ToolRun pack = Zemguf("pack rich.guf Control.xml images/kestrel_4_2_0.bin=build/image.bin");
    EXPECT_EQ(pack.status, 0) << pack.output;
    ASSERT_TRUE(Exists("rich.guf"));

    // The packed file has the layout readers expect.
    auto infos = ReadAll((m_dir / "rich.guf").string());
    ASSERT_EQ(infos.size(), 1u);
    // Besides reading it, the updater's own check of the file must accept what the tool wrote.
    EXPECT_NO_THROW(m_updater.VerifyGufFile((m_dir / "rich.guf").c_str()));

    ToolRun show = Zemguf("show --lang de rich.guf");
    EXPECT_EQ(show.status, 0) << show.output;
    // With --lang de the German texts of descriptions and steps are shown. Each expected line must
    // appear somewhere in the output, in any order.
    for (const char* expected :
         {"Update 0 (procedure 'kestrel-main')", "Version = 4.2.0",
          "Description = Kestrel-K2-Firmware 4.2.0 (de)",
          "'DeviceModelName' ~ '^K2-(1000|2000)[CM]?$'",
          "1. FeatureWrite 'Firmware-Speicherplatz wählen', 50 ms: 'FileSelector' := 'Firmware1'",
          "'images/kestrel_4_2_0.bin' -> device file 'Firmware1' (1234 bytes)",
          "Estimated duration: 38170 ms"}) {
        EXPECT_NE(show.output.find(expected), std::string::npos) << expected << "\n" << show.output;
    }

    ToolRun verify = Zemguf("verify rich.guf");
    EXPECT_EQ(verify.status, 0) << verify.output;
    // On success verify prints exactly one summary line with the number of updates.
    EXPECT_EQ(verify.output, "rich.guf: OK, 1 update(s)\n");
}

TEST_F(GufToolTest, FailuresExitWithOneAndSayWhy) {
    WriteFile("Control.xml", kRichXml);
    // The payload the procedure needs is not given: nothing is written.
    ToolRun pack = Zemguf("pack broken.guf Control.xml");
    EXPECT_EQ(pack.status, 1);
    EXPECT_NE(pack.output.find("broken.guf: the packed file is not a valid update file: Error "
                               "while extracting file 'broken.guf/package.zip/"
                               "images/kestrel_4_2_0.bin': file not found."),
              std::string::npos)
        << pack.output;
    EXPECT_FALSE(Exists("broken.guf"));
    EXPECT_FALSE(Exists("broken.guf.tmp"));

    EXPECT_EQ(Zemguf("pack x.guf Missing.xml").status, 1);
    // A payload given without name= is expected to use its path as the name, and a name that
    // climbs out with .. is refused.
    ToolRun outside = Zemguf("pack x.guf Control.xml ../image.bin");
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.output.find("payload name '../image.bin' is not a relative path"),
              std::string::npos)
        << outside.output;
    EXPECT_EQ(Zemguf("frobnicate").status, 1);
    EXPECT_EQ(Zemguf("").status, 1);

    WriteFile("plain.txt", "not an update file");
    WriteGuf("good.guf", kSmallestXml);
    // verify still reports the good file, but it exits with 1 because plain.txt fails when it is
    // opened as a ZIP archive.
    ToolRun verify = Zemguf("verify good.guf plain.txt");
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.output.find("good.guf: OK, 1 update(s)"), std::string::npos);
    EXPECT_NE(verify.output.find("zemguf: plain.txt: FileIOException: Error while opening file "
                                 "plain.txt: initialization of ZIP archive reader failed."),
              std::string::npos)
        << verify.output;

    ToolRun show = Zemguf("show plain.txt");
    EXPECT_EQ(show.status, 1);
}

TEST_F(GufToolTest, VerifyWarnsAboutPatternsThatNeverCompile) {
    // The second update's condition '(K2' has an unclosed group. verify only warns, names the
    // update by its index 1, and still exits with 0.
    std::string xml = Document(
        Procedure(),
        Update("1", "p") +
            R"(<Update ProcedureId="p"><Info><Entry Key="Version">2</Entry><Entry Key="Description">)"
            R"(d</Entry></Info><Condition Feature="DeviceModelName">(K2</Condition></Update>)");
    WriteGuf("pattern.guf", xml);
    ToolRun verify = Zemguf("verify pattern.guf");
    EXPECT_EQ(verify.status, 0);
    EXPECT_NE(verify.output.find("warning: update 1, condition on 'DeviceModelName': pattern '(K2' "
                                 "does not compile"),
              std::string::npos)
        << verify.output;
}

// Waits longer than an update ever waits are cut when applied; verify says so, once per
// procedure, and the file still verifies.
TEST_F(GufToolTest, VerifyWarnsAboutWaitsBeyondTheBounds) {
    // Two waits go past 600000 ms: 4294967295, the largest 32-bit unsigned value, and 600001, one
    // over the limit. DeviceDiscoveryDelayMs of 120000 equals its own bound and draws no warning.
    const std::string procedure =
        R"(<Procedure Id="slow"><FeatureExecute><Description>x</Description>)"
        R"(<FeatureName>Commit</FeatureName>)"
        R"(<MaximumExecutionTimeoutMs>4294967295</MaximumExecutionTimeoutMs></FeatureExecute>)"
        R"(<DeviceReset><Description>r</Description><ExpectedDurationMs>600001</ExpectedDurationMs>)"
        R"(<DeviceDiscoveryDelayMs>120000</DeviceDiscoveryDelayMs></DeviceReset></Procedure>)";
    WriteGuf("slow.guf", Document(procedure, Update("1", "slow") + Update("2", "slow")));
    ToolRun verify = Zemguf("verify slow.guf");
    EXPECT_EQ(verify.status, 0) << verify.output;
    const std::string execute =
        "zemguf: slow.guf: warning: procedure 'slow', step 1 (FeatureExecute): "
        "MaximumExecutionTimeoutMs 4294967295 is beyond the longest wait of 600000 ms; an update "
        "waits at most that long\n";
    const std::string reset =
        "zemguf: slow.guf: warning: procedure 'slow', step 2 (DeviceReset): ExpectedDurationMs "
        "600001 is beyond the longest wait of 600000 ms; an update waits at most that long\n";
    // Both updates use the same procedure, so each warning must appear exactly once. Searching
    // again from at + 1 proves there is no second copy.
    for (const std::string& warning : {execute, reset}) {
        const std::size_t at = verify.output.find(warning);
        EXPECT_NE(at, std::string::npos) << verify.output;
        EXPECT_EQ(verify.output.find(warning, at + 1), std::string::npos) << verify.output;
    }
    // 120000 is the bound itself.
    EXPECT_EQ(verify.output.find("DeviceDiscoveryDelayMs"), std::string::npos) << verify.output;
    EXPECT_NE(verify.output.find("slow.guf: OK, 2 update(s)"), std::string::npos);
}

} // namespace
} // namespace fwtest

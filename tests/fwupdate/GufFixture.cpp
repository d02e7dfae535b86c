/*
 * Defines the control documents and the text builders that the update-file tests share, and a
 * fixture that gives each test a fresh temporary folder. Tests compose Procedure and Update text
 * into Document, then write it with WriteGuf, which packs it through MakeGuf, or write raw bytes
 * with WriteFile. They read the result back through the fixture's updater with ReadAll. RunZemguf
 * runs the built command-line tool in a given folder and captures its combined output and exit
 * status.
 */
#include "GufFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fwtest {

// One reset procedure "p" and one update of it with Version and Description; it is the control
// file that Package() puts in the container tests' archives.
const char* const kSmallestXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<GufRuleSet xmlns="http://www.genicam.org/GenFwUpdate/Version_1_0" SchemaMajorVersion="1" SchemaMinorVersion="0">
  <Procedure Id="p">
    <DeviceReset><Description>Restart</Description></DeviceReset>
  </Procedure>
  <Update ProcedureId="p">
    <Info>
      <Entry Key="Version">1.0</Entry>
      <Entry Key="Description">Minimal update</Entry>
    </Info>
    <Condition Feature="DeviceModelName">^K2-1000</Condition>
  </Update>
</GufRuleSet>
)";

// Uses five different step kinds, localized descriptions and optional info entries, and keeps the
// procedure before the update as its XML comment requires.
const char* const kRichXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<GufRuleSet xmlns="http://www.genicam.org/GenFwUpdate/Version_1_0"
            SchemaMajorVersion="1" SchemaMinorVersion="0">
  <!-- every Procedure must come before the first Update -->
  <Procedure Id="kestrel-main">
    <FeatureWrite>
      <Description>Select the firmware slot</Description>
      <Description Lang="de">Firmware-Speicherplatz wählen</Description>
      <ExpectedDurationMs>50</ExpectedDurationMs>
      <FeatureName>FileSelector</FeatureName>
      <Value>Firmware1</Value>
    </FeatureWrite>
    <FileUpload>
      <Description>Transfer the firmware image</Description>
      <ExpectedDurationMs>20000</ExpectedDurationMs>
      <DeviceFileName>Firmware1</DeviceFileName>
      <FileName>images/kestrel_4_2_0.bin</FileName>
    </FileUpload>
    <FeatureExecute>
      <Description>Commit the image to flash</Description>
      <ExpectedDurationMs>3000</ExpectedDurationMs>
      <FeatureName>FirmwareActivate</FeatureName>
      <MaximumExecutionTimeoutMs>60000</MaximumExecutionTimeoutMs>
    </FeatureExecute>
    <DeviceReset>
      <Description>Restart the camera</Description>
      <ExpectedDurationMs>15000</ExpectedDurationMs>
      <DeviceDiscoveryDelayMs>4000</DeviceDiscoveryDelayMs>
    </DeviceReset>
    <FeatureAssert>
      <Description>Confirm the new version</Description>
      <ExpectedDurationMs>100</ExpectedDurationMs>
      <FeatureName>DeviceFirmwareVersion</FeatureName>
      <AssertPattern>^4\.2\.0</AssertPattern>
      <Message>The camera did not report firmware 4.2.0 after the restart.</Message>
    </FeatureAssert>
  </Procedure>
  <Update ProcedureId="kestrel-main">
    <Info>
      <Entry Key="Version">4.2.0</Entry>
      <Entry Key="VersionStyle">semver</Entry>
      <Entry Key="VersionExtractionPattern">^v?(\d+\.\d+\.\d+)</Entry>
      <Entry Key="Description" Lang="en">Kestrel K2 firmware 4.2.0</Entry>
      <Entry Key="Description" Lang="de">Kestrel-K2-Firmware 4.2.0</Entry>
      <Entry Key="ReleaseNotes">Fixes trigger jitter; adds a packed 12-bit output.</Entry>
      <Entry Key="ReleaseNotesURL">https://example.invalid/kestrel/4.2.0</Entry>
      <Entry Key="UserSetPersistence">full</Entry>
      <Entry Key="SequencerSetPersistence">none</Entry>
    </Info>
    <Condition Feature="DeviceVendorName">^Northwind Optics$</Condition>
    <Condition Feature="DeviceModelName">^K2-(1000|2000)[CM]?$</Condition>
  </Update>
</GufRuleSet>
)";

// The id goes in unescaped, so it must not contain a quote or '<'.
std::string Procedure(const std::string& id) {
    return "<Procedure Id=\"" + id +
           "\"><DeviceReset><Description>Restart</Description></DeviceReset></Procedure>";
}

// The condition "^K2" matches any model name starting with K2, and `extraEntries` go inside Info
// after the two mandatory entries; e.g. Update("7") gives Version "7" and Description "Update 7".
std::string Update(const std::string& version, const std::string& procedureId,
                   const std::string& extraEntries) {
    return "<Update ProcedureId=\"" + procedureId + "\"><Info><Entry Key=\"Version\">" + version +
           "</Entry><Entry Key=\"Description\">Update " + version + "</Entry>" + extraEntries +
           "</Info><Condition Feature=\"DeviceModelName\">^K2</Condition></Update>";
}

// `rootAttributes` replaces the schema version attributes entirely, so passing "" leaves the root
// start tag with the namespace only.
std::string Document(const std::string& procedures, const std::string& updates,
                     const std::string& rootAttributes) {
    return "<GufRuleSet xmlns=\"http://www.genicam.org/GenFwUpdate/Version_1_0\" " +
           rootAttributes + ">\n" + procedures + "\n" + updates + "\n</GufRuleSet>\n";
}

void GufTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zemguf-test-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the XXXXXX in the writable buffer in place, so
    // afterwards `pattern` holds the real path; if creation fails, the ASSERT stops the test
    // before m_dir is set.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
}

void GufTest::TearDown() {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string GufTest::WriteFile(const std::string& name, const std::string& bytes) const {
    std::string path = (m_dir / name).string();
    zemguf::WriteWholeFile(path, bytes);
    return path;
}

std::string GufTest::WriteGuf(const std::string& name, const zemguf::GufContents& contents) const {
    return WriteFile(name, zemguf::MakeGuf(contents));
}

// Only the control text is set; the other GufContents members keep their defaults.
std::string GufTest::WriteGuf(const std::string& name, const std::string& controlXml) const {
    zemguf::GufContents contents;
    contents.controlXml = controlXml;
    return WriteGuf(name, contents);
}

// A new default collector each call; `language` is passed straight through, and nullptr means no
// preferred language.
std::vector<GenApi::CFirmwareUpdateInfo> GufTest::ReadAll(const std::string& path,
                                                          const char* language) {
    GenApi::CFirmwareUpdateDefaultInfoCollector collector;
    m_updater.ReadFirmwareUpdateInfos(path.c_str(), collector, language);
    return collector.GetInfos();
}

ToolRun RunZemguf(const std::filesystem::path& dir, const std::string& arguments) {
    ToolRun run;
    const char* build = std::getenv("ZEM_BUILD_DIR");
    // Without the build folder, a non-fatal failure is recorded and the run comes back with status
    // -1 and no output.
    if (!build) {
        ADD_FAILURE() << "ZEM_BUILD_DIR is not set";
        return run;
    }
    // The folder and the tool path are single-quoted, but `arguments` go to the shell as they are,
    // so callers control their own quoting; 2>&1 merges standard error into the captured output.
    std::string command =
        "cd '" + dir.string() + "' && '" + build + "/zemguf' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads until fread returns 0 at end of output, so the tool's whole output is kept however
    // long it is.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        run.output.append(buffer, n);
    }
    int status = ::pclose(pipe);
    // A tool that did not exit normally, e.g. one killed by a signal, reports -1 like a run that
    // never started.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace fwtest

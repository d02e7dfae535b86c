// Reading update files into records: what a record reports, and how records are delivered.
#include "GufFixture.h"

#include <utility>

namespace fwtest {
namespace {

using GenApi::CFirmwareUpdateInfo;

// Flattens a record into (key, value) pairs by index, so a whole record can be compared in one
// EXPECT_EQ and gtest prints both sides on a mismatch. The loop stops at GetCountOfInfos(); an
// index past it throws, as DefaultRecordIsInvalidAndEmpty shows.
std::vector<std::pair<std::string, std::string>> InfoPairs(const CFirmwareUpdateInfo& info) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < info.GetCountOfInfos(); ++i) {
        // c_str() turns each returned string into std::string, so the pairs compare with the plain
        // literals in the expectations.
        pairs.emplace_back(info.GetInfoKey(i).c_str(), info.GetInfo(i).c_str());
    }
    return pairs;
}

// Adds nothing to GufTest; WriteGuf, ReadAll, Catch and m_updater all come from that fixture.
class GufReadTest : public GufTest {};

// The minimal control document gives one valid record that keeps the written path as its file
// name. It has exactly the two mandatory entries in document order, one condition and one
// DeviceReset step.
TEST_F(GufReadTest, SmallestFileGivesOneRecord) {
    std::string path = WriteGuf("smallest.guf", kSmallestXml);
    auto infos = ReadAll(path);
    ASSERT_EQ(infos.size(), 1u);
    const CFirmwareUpdateInfo& info = infos[0];
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetUpdateFilename(), path.c_str());
    EXPECT_EQ(InfoPairs(info), (std::vector<std::pair<std::string, std::string>>{
                                   {"Version", "1.0"}, {"Description", "Minimal update"}}));
    ASSERT_EQ(info.GetConditions().size(), 1u);
    EXPECT_EQ(info.GetConditions()[0].feature, "DeviceModelName");
    EXPECT_EQ(info.GetConditions()[0].pattern, "^K2-1000");
    EXPECT_EQ(info.GetProcedureId(), "p");
    ASSERT_EQ(info.GetProcedureSteps().size(), 1u);
    EXPECT_EQ(info.GetProcedureSteps()[0].type, GenApi::ProgressStepType_DeviceReset);
    // A step without ExpectedDurationMs keeps an empty optional rather than 0, so callers can tell
    // "not stated" from "zero".
    EXPECT_FALSE(info.GetProcedureSteps()[0].expectedDurationMs.has_value());
}

TEST_F(GufReadTest, RichFileGivesItsInfosConditionsAndSteps) {
    zemguf::GufContents contents;
    contents.controlXml = kRichXml;
    // The payload name must equal the FileName of the upload step in kRichXml, which steps[1]
    // checks below. Its 3000 bytes only need to be present; their value is never inspected.
    contents.payloads = {{"images/kestrel_4_2_0.bin", std::string(3000, '\x5a')}};
    std::string path = WriteGuf("rich.guf", contents);

    auto infos = ReadAll(path);
    ASSERT_EQ(infos.size(), 1u);
    const CFirmwareUpdateInfo& info = infos[0];
    // All eight entries come back in document order, with their text verbatim, including the
    // regular expression and the URL.
    EXPECT_EQ(InfoPairs(info),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Version", "4.2.0"},
                  {"VersionStyle", "semver"},
                  {"VersionExtractionPattern", "^v?(\\d+\\.\\d+\\.\\d+)"},
                  {"Description", "Kestrel K2 firmware 4.2.0"},
                  {"ReleaseNotes", "Fixes trigger jitter; adds a packed 12-bit output."},
                  {"ReleaseNotesURL", "https://example.invalid/kestrel/4.2.0"},
                  {"UserSetPersistence", "full"},
                  {"SequencerSetPersistence", "none"}}));
    // A read without a language picks the "en" Description. The read with "de" further down picks
    // the German one for the same key.
    EXPECT_EQ(info.GetInfoLanguageCode("Description"), "en");
    // An unknown key gives an empty string, or the fallback when one is passed.
    EXPECT_EQ(info.GetInfo("NoSuchKey"), "");
    EXPECT_EQ(info.GetInfo("NoSuchKey", "fallback"), "fallback");
    // The record applies its VersionExtractionPattern: "v4.1.7-beta" matches ^v?(\d+\.\d+\.\d+),
    // and the first capture group, "4.1.7", is returned without the leading v and the suffix.
    EXPECT_EQ(info.ExtractVersionFromDeviceFirmwareVersion("v4.1.7-beta"), "4.1.7");

    ASSERT_EQ(info.GetConditions().size(), 2u);
    EXPECT_EQ(info.GetConditions()[1].pattern, "^K2-(1000|2000)[CM]?$");

    const auto& steps = info.GetProcedureSteps();
    // The five steps cover FeatureWrite, FileUpload, FeatureExecute, DeviceReset and FeatureAssert
    // in procedure order, and each exposes only the fields of its kind.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].type, GenApi::ProgressStepType_FeatureWrite);
    EXPECT_EQ(steps[0].descriptions.size(), 2u);
    EXPECT_EQ(steps[0].descriptions[1].language, "de");
    EXPECT_EQ(steps[0].featureName, "FileSelector");
    EXPECT_EQ(steps[0].value, "Firmware1");
    EXPECT_EQ(steps[1].type, GenApi::ProgressStepType_FileUpload);
    EXPECT_EQ(steps[1].deviceFileName, "Firmware1");
    EXPECT_EQ(steps[1].fileName, "images/kestrel_4_2_0.bin");
    EXPECT_EQ(steps[2].type, GenApi::ProgressStepType_FeatureExecute);
    EXPECT_EQ(steps[2].maximumExecutionTimeoutMs, 60000u);
    EXPECT_EQ(steps[3].type, GenApi::ProgressStepType_DeviceReset);
    EXPECT_EQ(steps[3].expectedDurationMs, 15000u);
    EXPECT_EQ(steps[3].deviceDiscoveryDelayMs, 4000u);
    EXPECT_EQ(steps[4].type, GenApi::ProgressStepType_FeatureAssert);
    EXPECT_EQ(steps[4].assertPattern, "^4\\.2\\.0");
    EXPECT_EQ(steps[4].message, "The camera did not report firmware 4.2.0 after the restart.");
    // The sum starts at 20 and adds each step's expected duration, with an absent one counting as
    // 0. The reset's 15000 is one part, so the other steps must add 23150 to reach 38170.
    std::uint32_t total = 20;
    for (const auto& step : steps) {
        total += step.expectedDurationMs.value_or(0);
    }
    EXPECT_EQ(total, 38170u);

    // Reading the same file with "de" selects the German Description. The two records then compare
    // unequal, so equality covers the selected info texts and not only the file.
    auto german = ReadAll(path, "de");
    EXPECT_EQ(german[0].GetInfo("Description"), "Kestrel-K2-Firmware 4.2.0");
    EXPECT_EQ(german[0].GetInfoLanguageCode("Description"), "de");
    EXPECT_NE(german[0], info);

    // The rich file also passes the updater's whole-file check without an exception.
    EXPECT_NO_THROW(m_updater.VerifyGufFile(path.c_str()));
}

TEST_F(GufReadTest, PackageHashIdentifiesThePackage) {
    zemguf::GufContents contents;
    contents.controlXml = kSmallestXml;
    contents.payloads = {{"fw.bin", "one"}};
    std::string first = WriteGuf("a.guf", contents);
    std::string same = WriteGuf("b.guf", contents);
    contents.payloads = {{"fw.bin", "two"}};
    std::string other = WriteGuf("c.guf", contents);

    // hashOf assumes the file yields at least one record, because it indexes [0] without checking.
    auto hashOf = [this](const std::string& path) { return ReadAll(path)[0].GetPackageHash(); };
    // A real package gives a hash different from a default-constructed one.
    EXPECT_NE(hashOf(first), GenApi::SFirmwareUpdatePackageHash{});
    // a.guf and b.guf hold identical contents under different names and hash alike, so the file
    // name is not part of the hash. The third file changes only one payload's bytes, and its hash
    // differs.
    EXPECT_EQ(hashOf(first), hashOf(same));
    EXPECT_NE(hashOf(first), hashOf(other));
}

// One value per key, placed where the key first appears. Description appears three times: it keeps
// its first position but takes the entry without Lang. ReleaseNotes has only a French entry, and
// that one is used.
TEST_F(GufReadTest, EntriesGiveOneValuePerKeyInOrderOfFirstAppearanceVerbatim) {
    std::string entries = R"(<Entry Key="Description" Lang="de">de</Entry>)"
                          R"(<Entry Key="ReleaseNotes" Lang="fr">notes</Entry>)"
                          R"(<Entry Key="Version">  2.0
</Entry>)"
                          R"(<Entry Key="Description" Lang="fr">fr</Entry>)"
                          R"(<Entry Key="Description">plain &amp; <![CDATA[<raw>]]></Entry>)"
                          R"(<Entry>no key</Entry>)"
                          R"(<Entry Key="Empty"></Entry>)";
    // The Condition has no text, so its pattern must come back empty (checked last).
    std::string xml =
        Document(Procedure(), "<Update ProcedureId=\"p\"><Info>" + entries +
                                  "</Info><Condition Feature=\"F\"></Condition></Update>");
    auto infos = ReadAll(WriteGuf("entries.guf", xml));
    ASSERT_EQ(infos.size(), 1u);
    // Values are verbatim: the whitespace and newline around 2.0 stay, &amp; is resolved and the
    // CDATA text is kept as is. An Entry without Key gives the key "", and an empty Entry gives
    // "".
    EXPECT_EQ(InfoPairs(infos[0]),
              (std::vector<std::pair<std::string, std::string>>{{"Description", "plain & <raw>"},
                                                                {"ReleaseNotes", "notes"},
                                                                {"Version", "  2.0\n"},
                                                                {"", "no key"},
                                                                {"Empty", ""}}));
    EXPECT_EQ(infos[0].GetConditions()[0].pattern, "");
}

// Each case lists Info entries inside an otherwise valid update. Key matching is exact: "version"
// and " Version" do not satisfy the mandatory Version.
TEST_F(GufReadTest, InfoRulesFailTheReadWithTheirTexts) {
    struct Case {
        const char* entries;
        const char* expected; // "" when the update is accepted
    };
    // Only this message comes wrapped with the file name; the other rule texts are expected
    // unwrapped.
    const std::string missing = "Missing mandatory entry.";
    // Any non-empty Lang on Version, VersionStyle or VersionExtractionPattern is refused, but an
    // empty Lang and a Lang on other keys (VersionFoo) are fine. VersionStyle is checked on every
    // occurrence, so a valid "semver" followed by " dotted" still fails.
    const Case cases[] = {
        {R"(<Entry Key="Version">1</Entry>)", "Missing mandatory entry."},
        {R"(<Entry Key="Description">d</Entry>)", "Missing mandatory entry."},
        {R"(<Entry Key="version">1</Entry><Entry Key="Description">d</Entry>)",
         "Missing mandatory entry."},
        {R"(<Entry Key=" Version">1</Entry><Entry Key="Description">d</Entry>)",
         "Missing mandatory entry."},
        {R"(<Entry Key="Version" Lang="en">1</Entry><Entry Key="Description">d</Entry>)",
         "No language code is allowed for Version keys."},
        {R"(<Entry Key="Version">1</Entry><Entry Key="Description">d</Entry>)"
         R"(<Entry Key="VersionStyle" Lang="de">dotted</Entry>)",
         "No language code is allowed for Version keys."},
        {R"(<Entry Key="Version">1</Entry><Entry Key="Description">d</Entry>)"
         R"(<Entry Key="VersionExtractionPattern" Lang="x">(.*)</Entry>)",
         "No language code is allowed for Version keys."},
        {R"(<Entry Key="Version">1</Entry><Entry Key="Description">d</Entry>)"
         R"(<Entry Key="VersionStyle">Dotted</Entry>)",
         "Only 'dotted' or 'semver' is allowed for VersionStyle key."},
        {R"(<Entry Key="Version">1</Entry><Entry Key="Description">d</Entry>)"
         R"(<Entry Key="VersionStyle">semver</Entry><Entry Key="VersionStyle"> dotted</Entry>)",
         "Only 'dotted' or 'semver' is allowed for VersionStyle key."},
        // Accepted: an empty Lang, a Lang on other keys, an empty version, unknown keys.
        {R"(<Entry Key="Version" Lang="">1</Entry><Entry Key="Description">d</Entry>)"
         R"(<Entry Key="VersionFoo" Lang="de">x</Entry><Entry Key="Vendor">v</Entry>)",
         ""},
        {R"(<Entry Key="Version"></Entry><Entry Key="Description"></Entry>)"
         R"(<Entry Key="VersionStyle">dotted</Entry>)",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        std::string xml =
            Document(Procedure(), std::string("<Update ProcedureId=\"p\"><Info>") + c.entries +
                                      "</Info><Condition Feature=\"F\"/></Update>");
        std::string path = WriteGuf("infos.guf", xml);
        // Catch records the kind and description of what was thrown; when ReadAll succeeds both
        // stay empty, which the accepted cases expect.
        Raised raised = Catch([&] { ReadAll(path); });
        std::string expected = c.expected;
        // Example: for "Missing mandatory entry." the full text becomes "Error while parsing
        // update infos of '<path>': Missing mandatory entry.", where <path> is the written file's
        // path.
        if (expected == missing) {
            expected = "Error while parsing update infos of '" + path + "': " + missing;
        }
        EXPECT_EQ(raised.description, expected);
        EXPECT_EQ(raised.kind, expected.empty() ? "" : "FormatException");
    }
}

// Every bad third update comes after two good ones ("1", "2"), and in each case exactly those two
// reach the collector before the read fails. Checks therefore run update by update as the file is
// read, not over the whole file first.
TEST_F(GufReadTest, RecordsArriveInFileOrderAndABadUpdateFailsAfterTheEarlierOnes) {
    struct Case {
        const char* name;
        std::string updates;
        std::size_t delivered;
        std::string kind;
        std::string description;
    };
    const std::string good = Update("1") + Update("2");
    // Procedure ids are case-sensitive: "P" does not find the procedure "p". The schema error in
    // the last case is still raised after the two records were delivered.
    const Case cases[] = {
        {"missing version",
         good +
             R"(<Update ProcedureId="p"><Info><Entry Key="Description">x)"
             R"(</Entry></Info><Condition Feature="F"/></Update>)" +
             Update("4"),
         2, "FormatException", "Missing mandatory entry."},
        {"unknown procedure", good + Update("3", "nope") + Update("4"), 2, "FormatException",
         "Update procedure 'nope' was not found or is empty."},
        {"procedure id in another case", good + Update("3", "P"), 2, "FormatException",
         "Update procedure 'P' was not found or is empty."},
        {"schema error later", good + "<Update><Bogus/></Update>", 2, "RuntimeException",
         "Error while parsing XML stream at line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteGuf("order.guf", Document(Procedure(), c.updates));
        RecordingCollector collector;
        Raised raised =
            Catch([&] { m_updater.ReadFirmwareUpdateInfos(path.c_str(), collector, nullptr); });
        ASSERT_EQ(collector.infos.size(), c.delivered);
        for (std::size_t i = 0; i < collector.infos.size(); ++i) {
            EXPECT_TRUE(collector.infos[i].IsValid());
            // Record i carries Version i+1 and position i, so GetPositionInFile counts Update
            // elements from 0.
            EXPECT_EQ(collector.infos[i].GetInfo("Version"), std::to_string(i + 1).c_str());
            EXPECT_EQ(collector.infos[i].GetPositionInFile(), i);
        }
        EXPECT_EQ(raised.kind, c.kind);
        EXPECT_NE(raised.description.find(c.description), std::string::npos) << raised.description;
    }
}

// A procedure with no steps is reported like an unknown id. Two procedures sharing an id are
// joined in file order, so the second's single step lands at index 1.
TEST_F(GufReadTest, EmptyProcedureAndMissingProcedureIdAreChecked) {
    // An Update without ProcedureId uses the procedure with the empty Id.
    std::string unnamed = WriteGuf(
        "unnamed.guf", Document(Procedure(""), R"(<Update><Info><Entry Key="Version">1</Entry>)"
                                               R"(<Entry Key="Description">d</Entry></Info>)"
                                               R"(<Condition Feature="F"/></Update>)"));
    EXPECT_EQ(ReadAll(unnamed).size(), 1u);

    std::string empty = WriteGuf("empty.guf", Document(R"(<Procedure Id="p"/>)", Update()));
    Raised raised = Catch([&] { ReadAll(empty); });
    EXPECT_EQ(raised.kind, "FormatException");
    EXPECT_EQ(raised.description, "Update procedure 'p' was not found or is empty.");

    // Procedures of one id run one after the other.
    std::string twice = WriteGuf(
        "twice.guf",
        Document(Procedure() + R"(<Procedure Id="p"><FeatureExecute><Description>x</Description>)"
                               R"(<FeatureName>Go</FeatureName></FeatureExecute></Procedure>)",
                 Update()));
    auto infos = ReadAll(twice);
    ASSERT_EQ(infos[0].GetProcedureSteps().size(), 2u);
    EXPECT_EQ(infos[0].GetProcedureSteps()[1].featureName, "Go");
}

// The document is left unclosed and ends in broken markup. The collector throws a plain int at the
// first record, and the test expects that int to reach the caller unchanged. So the record is
// delivered before the broken tail is parsed, and the reader does not wrap foreign exceptions.
TEST_F(GufReadTest, TheCollectorSeesEachRecordBeforeTheRestIsParsed) {
    // A collector that throws at the first record: its exception, not the later syntax error,
    // reaches the caller.
    std::string path =
        WriteGuf("stream.guf", "<GufRuleSet xmlns=\"http://www.genicam.org/GenFwUpdate/"
                               "Version_1_0\" SchemaMajorVersion=\"1\" SchemaMinorVersion=\"0\">" +
                                   Procedure() + Update() + "<Update <<<");
    struct Thrower : GenApi::IFirmwareUpdateInfoCollector {
        bool OnUpdateRead(const GenApi::CFirmwareUpdateInfo&) override { throw 42; }
    } thrower;
    try {
        m_updater.ReadFirmwareUpdateInfos(path.c_str(), thrower, nullptr);
        // Reached only when nothing was thrown.
        FAIL() << "no exception";
    } catch (int value) {
        EXPECT_EQ(value, 42);
    }
}

// The second update names an unknown procedure and lacks Version. After the collector stops at one
// record, neither fault is reported, so checks on later updates are skipped.
TEST_F(GufReadTest, ACollectorThatStopsSkipsLaterChecksButNotTheSchema) {
    const std::string badInfos = R"(<Update ProcedureId="nope"><Info><Entry Key="Description">x)"
                                 R"(</Entry></Info><Condition Feature="F"/></Update>)";
    std::string path = WriteGuf("stop.guf", Document(Procedure(), Update("1") + badInfos));
    RecordingCollector collector;
    collector.stopAfter = 1;
    EXPECT_NO_THROW(m_updater.ReadFirmwareUpdateInfos(path.c_str(), collector, nullptr));
    EXPECT_EQ(collector.infos.size(), 1u);

    // A stray Info at root level breaks the schema. That error is still raised after the collector
    // stops, so the document is read to its end.
    std::string broken =
        WriteGuf("stop-broken.guf", Document(Procedure(), Update("1") + Update("2") + "<Info/>"));
    RecordingCollector stopping;
    stopping.stopAfter = 1;
    Raised raised =
        Catch([&] { m_updater.ReadFirmwareUpdateInfos(broken.c_str(), stopping, nullptr); });
    EXPECT_EQ(raised.kind, "RuntimeException");
    EXPECT_EQ(stopping.infos.size(), 1u);
}

// A default-constructed record is invalid and empty in every accessor, and indexed access has no
// bounds to fall back on, so it throws.
TEST_F(GufReadTest, DefaultRecordIsInvalidAndEmpty) {
    CFirmwareUpdateInfo info;
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(info.GetCountOfInfos(), 0u);
    EXPECT_EQ(info.GetUpdateFilename(), "");
    EXPECT_EQ(info.GetInfo("Version"), "");
    EXPECT_TRUE(info.GetProcedureSteps().empty());
    EXPECT_TRUE(info.GetConditions().empty());
    Raised raised = Catch([&] { info.GetInfoKey(0); });
    EXPECT_EQ(raised.kind, "InvalidArgumentException");
    EXPECT_EQ(raised.description, "Index of firmware update info out of bounds.");
}

// Two copies of Update() give equal records. The third update differs in its version text,
// description and condition, and compares unequal.
TEST_F(GufReadTest, IdenticalUpdatesCompareEqualAndCopiesShareTheRecord) {
    std::string other = R"(<Update ProcedureId="p"><Info><Entry Key="Version">1.0</Entry>)"
                        R"(<Entry Key="Description">Update 1.0</Entry></Info>)"
                        R"(<Condition Feature="DeviceModelName">^K3</Condition></Update>)";
    auto infos = ReadAll(WriteGuf("eq.guf", Document(Procedure(), Update() + Update() + other)));
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], infos[1]);
    EXPECT_NE(infos[0], infos[2]);
    // A copy compares equal to its source and keeps the entry order.
    CFirmwareUpdateInfo copy = infos[2];
    EXPECT_EQ(copy, infos[2]);
    EXPECT_EQ(copy.GetInfoKey(1), "Description");
    // The literal 2 selects the index overload; index 2 is past the record's two entries and
    // throws.
    EXPECT_THROW(copy.GetInfo(2), GenICam::InvalidArgumentException);
}

} // namespace
} // namespace fwtest

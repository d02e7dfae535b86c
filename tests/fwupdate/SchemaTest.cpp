// Control.xml is validated as strictly as the reference does it, and each violation is
// reported with its line and column.
#include "GufFixture.h"

namespace fwtest {
namespace {

// The two root attributes every valid document carries, reused where a case builds its own root.
const std::string kRoot = R"(SchemaMajorVersion="1" SchemaMinorVersion="0")";
// The smallest step the schema accepts: a DeviceReset with only its Description.
const std::string kReset = "<DeviceReset><Description>r</Description></DeviceReset>";

// Uses the id "p", which Update() refers to, so only the steps inside decide the outcome.
std::string InProcedure(const std::string& steps) {
    return "<Procedure Id=\"p\">" + steps + "</Procedure>";
}

// One schema violation: the document, the text whose first occurrence marks where the parser must
// report it, and the parser's message without quotes.
struct Violation {
    const char* name;
    std::string document;
    std::string at; // the error is reported where this text first starts
    const char* message;
};

// The "another root element" case overwrites the ten name bytes after the first '<' and the ten
// before the final '>'. Those offsets assume Document(P, U) starts with "<GufRuleSet" and ends
// with "</GufRuleSet>".
std::vector<Violation> Violations() {
    const std::string P = Procedure();
    const std::string U = Update();
    // Markers are found by first occurrence. "procedure after an update" therefore adds the text
    // following the second procedure so that it lands on that copy. 4294967296 is one past the
    // unsigned 32-bit maximum, and hexadecimal and negative values are refused too.
    return {
        {"root without the namespace",
         "<GufRuleSet " + kRoot + ">\n" + P + "\n" + U + "\n</GufRuleSet>", "<GufRuleSet",
         "unexpected element encountered"},
        {"root in another namespace",
         "<GufRuleSet xmlns=\"http://www.genicam.org/GenFwUpdate/Version_2_0\" " + kRoot + ">" + P +
             U + "</GufRuleSet>",
         "<GufRuleSet", "unexpected element encountered"},
        {"another root element",
         Document(P, U)
             .replace(1, 10, "Gufruleset")
             .replace(Document(P, U).size() - 12, 10, "Gufruleset"),
         "<Gufruleset", "unexpected element encountered"},
        {"schema major version missing", Document(P, U, R"(SchemaMinorVersion="0")"),
         "</GufRuleSet>", "expected attribute not encountered"},
        {"schema version not a number",
         Document(P, U, R"(SchemaMajorVersion="x" SchemaMinorVersion="0")"), "<GufRuleSet",
         "invalid unsignedInt value"},
        {"unknown root attribute", Document(P, U, kRoot + R"( Vendor="x")"), "<GufRuleSet",
         "unexpected attribute encountered"},
        {"no procedure", Document("", U), "<Update", "expected element not encountered"},
        {"procedure after an update", Document(P, U + P),
         "<Procedure Id=\"p\"><DeviceReset>"
         "<Description>Restart</Description>"
         "</DeviceReset></Procedure>\n</",
         "unexpected element encountered"},
        {"no update", Document(P, ""), "</GufRuleSet>", "expected element not encountered"},
        {"procedure without id", Document("<Procedure>" + kReset + "</Procedure>", U),
         "</Procedure>", "expected attribute not encountered"},
        {"unknown step", Document(InProcedure("<FeatureRead/>"), U), "<FeatureRead",
         "unexpected element encountered"},
        {"step in another namespace",
         Document(InProcedure("<x:DeviceReset xmlns:x=\"urn:other\"/>"), U), "<x:DeviceReset",
         "unexpected element encountered"},
        {"step without description",
         Document(InProcedure("<DeviceReset><ExpectedDurationMs>1</ExpectedDurationMs>"
                              "</DeviceReset>"),
                  U),
         "<ExpectedDurationMs", "expected element not encountered"},
        {"empty step", Document(InProcedure("<DeviceReset></DeviceReset>"), U), "</DeviceReset>",
         "expected element not encountered"},
        {"discovery delay before duration",
         Document(InProcedure("<DeviceReset><Description>r</Description><DeviceDiscoveryDelayMs>1"
                              "</DeviceDiscoveryDelayMs><ExpectedDurationMs>2"
                              "</ExpectedDurationMs></DeviceReset>"),
                  U),
         "<ExpectedDurationMs", "unexpected element encountered"},
        {"two durations",
         Document(InProcedure("<DeviceReset><Description>r</Description><ExpectedDurationMs>1"
                              "</ExpectedDurationMs><ExpectedDurationMs>2</ExpectedDurationMs>"
                              "</DeviceReset>"),
                  U),
         "<ExpectedDurationMs>2", "unexpected element encountered"},
        {"write without value",
         Document(InProcedure("<FeatureWrite><Description>w</Description><FeatureName>A"
                              "</FeatureName></FeatureWrite>"),
                  U),
         "</FeatureWrite>", "expected element not encountered"},
        {"value before feature name",
         Document(InProcedure("<FeatureWrite><Description>w</Description><Value>1</Value>"
                              "<FeatureName>A</FeatureName></FeatureWrite>"),
                  U),
         "<Value>", "expected element not encountered"},
        {"upload without file name",
         Document(InProcedure("<FileUpload><Description>u</Description><DeviceFileName>F"
                              "</DeviceFileName></FileUpload>"),
                  U),
         "</FileUpload>", "expected element not encountered"},
        {"assert with a message before its pattern",
         Document(InProcedure("<FeatureAssert><Description>a</Description><FeatureName>A"
                              "</FeatureName><Message>m</Message><AssertPattern>x"
                              "</AssertPattern></FeatureAssert>"),
                  U),
         "<Message>", "expected element not encountered"},
        {"timeout in the wrong step",
         Document(InProcedure("<DeviceReset><Description>r</Description><MaximumExecutionTimeoutMs>"
                              "1</MaximumExecutionTimeoutMs></DeviceReset>"),
                  U),
         "<MaximumExecutionTimeoutMs>", "unexpected element encountered"},
        {"negative duration",
         Document(InProcedure("<DeviceReset><Description>r</Description><ExpectedDurationMs>-1"
                              "</ExpectedDurationMs></DeviceReset>"),
                  U),
         "</ExpectedDurationMs>", "invalid unsignedInt value"},
        {"duration out of range",
         Document(InProcedure("<DeviceReset><Description>r</Description><ExpectedDurationMs>"
                              "4294967296</ExpectedDurationMs></DeviceReset>"),
                  U),
         "</ExpectedDurationMs>", "invalid unsignedInt value"},
        {"hexadecimal delay",
         Document(InProcedure("<DeviceReset><Description>r</Description><DeviceDiscoveryDelayMs>"
                              "0x10</DeviceDiscoveryDelayMs></DeviceReset>"),
                  U),
         "</DeviceDiscoveryDelayMs>", "invalid unsignedInt value"},
        {"empty timeout",
         Document(InProcedure("<FeatureExecute><Description>e</Description><FeatureName>A"
                              "</FeatureName><MaximumExecutionTimeoutMs/></FeatureExecute>"),
                  U),
         // expat reports the end of an empty-element tag after the tag
         "</FeatureExecute>", "invalid unsignedInt value"},
        {"language on a message",
         Document(InProcedure("<FeatureAssert><Description>a</Description><FeatureName>A"
                              "</FeatureName><AssertPattern>x</AssertPattern><Message Lang=\"de\">"
                              "m</Message></FeatureAssert>"),
                  U),
         "<Message", "unexpected attribute encountered"},
        {"xml:lang on a description",
         Document(InProcedure("<DeviceReset><Description xml:lang=\"de\">r</Description>"
                              "</DeviceReset>"),
                  U),
         "<Description", "unexpected attribute encountered"},
        {"prefixed attribute",
         Document(
             "<Procedure xmlns:g=\"http://www.genicam.org/GenFwUpdate/Version_1_0\" g:Id=\"p\">" +
                 kReset + "</Procedure>",
             U),
         "<Procedure", "unexpected attribute encountered"},
        {"text between steps", Document(InProcedure(kReset + " oops "), U), " oops",
         "unexpected characters encountered"},
        {"element inside an entry",
         Document(P, R"(<Update ProcedureId="p"><Info><Entry Key="Version">1<b/></Entry>)"
                     R"(</Info><Condition Feature="F"/></Update>)"),
         "<b/>", "unexpected element encountered"},
        {"update without condition",
         Document(P, R"(<Update ProcedureId="p"><Info><Entry Key="Version">1</Entry></Info>)"
                     R"(</Update>)"),
         "</Update>", "expected element not encountered"},
        {"update without info",
         Document(P, R"(<Update ProcedureId="p"><Condition Feature="F"/></Update>)"), "<Condition",
         "expected element not encountered"},
        {"condition without feature",
         Document(P, R"(<Update ProcedureId="p"><Info/><Condition>x</Condition></Update>)"),
         "</Condition>", "expected attribute not encountered"},
        {"unknown attribute on an entry",
         Document(P, R"(<Update ProcedureId="p"><Info><Entry Name="Version">1</Entry></Info>)"
                     R"(<Condition Feature="F"/></Update>)"),
         "<Entry", "unexpected attribute encountered"},
        {"not well-formed", Document(P, "<Update <"), "<\n</GufRuleSet",
         "not well-formed (invalid token)"},
        {"empty document", "", "", "no element found"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + Document(P, U),
         "windows", "unknown encoding"},
    };
}

// Line (from 1) and column (from 0) of the first occurrence of `at` in the document.
std::pair<unsigned long, unsigned long> PositionOf(const std::string& document,
                                                   const std::string& at) {
    std::size_t offset = at.empty() ? 0 : document.find(at);
    if (offset == std::string::npos) {
        // ADD_FAILURE does not stop the test, and the {0, 0} it returns then makes the message
        // comparison fail as well.
        ADD_FAILURE() << "marker not found: " << at;
        return {0, 0};
    }
    unsigned long line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (document[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, static_cast<unsigned long>(offset - lineStart)};
}

class GufSchemaTest : public GufTest {};

// Every violation must give a RuntimeException whose text has exactly this shape, including the
// space before the colon and the quoted parser message.
TEST_F(GufSchemaTest, ViolationsAreReportedWithLineAndColumn) {
    for (const Violation& v : Violations()) {
        SCOPED_TRACE(v.name);
        std::string path = WriteGuf("schema.guf", v.document);
        Raised raised = Catch([&] { ReadAll(path); });
        auto [line, column] = PositionOf(v.document, v.at);
        EXPECT_EQ(raised.kind, "RuntimeException");
        EXPECT_EQ(raised.description, "Error while parsing XML stream at line " +
                                          std::to_string(line) + " and column " +
                                          std::to_string(column) + " : '" + v.message + "'");
    }
}

TEST_F(GufSchemaTest, AcceptedVariantsRead) {
    const std::string P = Procedure();
    const std::string U = Update();
    // Also accepted: a prefixed namespace, a schema location, comments, and a major version
    // written " +2 " with a sign and spaces. A duration of 4294967295 is the largest unsigned
    // 32-bit value and may also be padded with spaces. Empty FeatureName, AssertPattern, Value and
    // DeviceFileName elements pass as well.
    const std::string accepted[] = {
        // A prefix instead of the default namespace, schema location, comments, odd versions.
        "<g:GufRuleSet xmlns:g=\"http://www.genicam.org/GenFwUpdate/Version_1_0\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"a b\" "
        "SchemaMajorVersion=\" +2 \" SchemaMinorVersion=\"0\"><!-- c --><g:Procedure Id=\"p\">"
        "<g:DeviceReset><g:Description>r</g:Description></g:DeviceReset></g:Procedure>"
        "<g:Update ProcedureId=\"p\"><g:Info><g:Entry Key=\"Version\">1</g:Entry>"
        "<g:Entry Key=\"Description\">d</g:Entry></g:Info><g:Condition Feature=\"F\"/>"
        "</g:Update></g:GufRuleSet>",
        // Every step kind with every optional child, repeats and any order of steps.
        Document(InProcedure("<FeatureAssert><Description>a</Description><Description Lang=\"de\">"
                             "b</Description><ExpectedDurationMs> 4294967295 </ExpectedDurationMs>"
                             "<FeatureName/><AssertPattern/></FeatureAssert>" +
                             kReset + kReset +
                             "<FeatureExecute><Description/><FeatureName>X</FeatureName>"
                             "<MaximumExecutionTimeoutMs>0</MaximumExecutionTimeoutMs>"
                             "</FeatureExecute><FeatureWrite><Description/><FeatureName> A "
                             "</FeatureName><Value/></FeatureWrite><FileUpload><Description/>"
                             "<DeviceFileName/><FileName>a b</FileName></FileUpload>"),
                 U),
        // An internal entity, a byte order mark, CRLF line ends.
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE GufRuleSet [<!ENTITY v \"1.0\">]>\r\n" +
            Document(P, Update("&v;")),
        // ISO-8859-1 declared.
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + Document(P, Update("\xE9")),
    };
    for (const std::string& document : accepted) {
        SCOPED_TRACE(document.substr(0, 120));
        std::vector<GenApi::CFirmwareUpdateInfo> infos;
        // The assignment sits inside EXPECT_NO_THROW, so a throw leaves infos empty and the size
        // check fails too.
        EXPECT_NO_THROW(infos = ReadAll(WriteGuf("ok.guf", document)));
        EXPECT_EQ(infos.size(), 1u);
    }
    // UTF-16 with a byte order mark.
    std::string ascii = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + Document(P, U);
    // Writes a little-endian byte order mark, then each ASCII character followed by a zero byte,
    // which is its UTF-16 little-endian unit, matching the declared encoding.
    std::string utf16 = "\xFF\xFE";
    for (char c : ascii) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(ReadAll(WriteGuf("utf16.guf", utf16)).size(), 1u);

    // The single byte given as Version in the ISO-8859-1 file must be returned re-encoded, not as
    // the raw input byte.
    auto latin = ReadAll(WriteGuf("latin.guf", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                                                   Document(P, Update("\xE9"))));
    EXPECT_EQ(latin[0].GetInfo("Version"), "\xC3\xA9"); // values come back as UTF-8
}

// Ten entities, each but the first made of ten references to the one before. So &e9; would expand
// to 10^9 copies of "lol", which is 3,000,000,000 characters. The read must fail with a message
// mentioning amplification instead.
TEST_F(GufSchemaTest, EntityExpansionIsBounded) {
    // A "billion laughs" document: ten levels of ten-fold entity references.
    std::string dtd = "<!DOCTYPE GufRuleSet [<!ENTITY e0 \"lol\">";
    for (int level = 1; level < 10; ++level) {
        dtd += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) {
            dtd += "&e" + std::to_string(level - 1) + ";";
        }
        dtd += "\">";
    }
    dtd += "]>\n";
    // The entity is used as the Version value, so it is only expanded while that update is parsed.
    std::string path = WriteGuf("laughs.guf", dtd + Document(Procedure(), Update("&e9;")));
    Raised raised = Catch([&] { ReadAll(path); });
    EXPECT_EQ(raised.kind, "RuntimeException");
    EXPECT_NE(raised.description.find("amplification"), std::string::npos) << raised.description;
}

} // namespace
} // namespace fwtest

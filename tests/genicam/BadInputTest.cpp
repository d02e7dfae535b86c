// Bad descriptions give a GenericException that says what is wrong and where; never a crash.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <zip.h>

using namespace GenApi;
using enginetest::Description;

namespace {

// One parameterised case: the description to load and a substring that the thrown exception's
// description must contain, so the message may carry more context than the test pins down.
struct BadCase {
    const char* title;
    std::string xml;
    const char* expected; // part of the description
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing
// parameter by its title instead of printing the struct's bytes and the whole XML.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.title;
}

// Puts all the openings first and then all the closings, so the tags nest properly; for example
// nested("<a>", "</a>", 2) gives "<a><a></a></a>".
std::string nested(const char* open, const char* close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) {
        s += open;
    }
    for (int i = 0; i < depth; ++i) {
        s += close;
    }
    return s;
}

std::vector<BadCase> badCases() {
    // The first five cases feed raw text so that the emptiness, XML and root checks are reached;
    // the rest go through Description, which supplies the root element, a Root category and the
    // Device port, so the planted fault is the one left to report.
    return {
        {"empty", "", "empty"},
        {"only NULs", std::string(16, '\0'), "empty"},
        {"truncated XML", Description("<Integer Name=\"I\"><Value>1</Val"), "XML error at line"},
        {"not XML", "hello", "XML error"},
        {"wrong root", "<?xml version=\"1.0\"?><Foo/>", "not RegisterDescription"},
        {"dangling reference", Description("<Integer Name=\"I\"><pValue>Nope</pValue></Integer>"),
         "Integer 'I': pValue refers to 'Nope', which is not defined"},
        {"pValue cycle",
         Description("<Integer Name=\"A\"><pValue>B</pValue></Integer>"
                     "<Integer Name=\"B\"><pValue>A</pValue></Integer>"),
         "reference cycle"},
        {"formula reaching itself",
         Description("<SwissKnife Name=\"K\"><pVariable Name=\"X\">K</pVariable>"
                     "<Formula>X+1</Formula></SwissKnife>"),
         "reference cycle"},
        {"limits closing a cycle (Height's pMax reads OffsetY, whose pMax reads Height)",
         Description("<Integer Name=\"H\"><Value>1</Value><pMax>HMax</pMax></Integer>"
                     "<IntSwissKnife Name=\"HMax\"><pVariable Name=\"O\">O</pVariable>"
                     "<Formula>9-O</Formula></IntSwissKnife>"
                     "<Integer Name=\"O\"><Value>1</Value><pMax>OMax</pMax></Integer>"
                     "<IntSwissKnife Name=\"OMax\"><pVariable Name=\"H\">H</pVariable>"
                     "<Formula>9-H</Formula></IntSwissKnife>"),
         "reference cycle"},
        {"pAddress closing a cycle",
         Description(
             "<IntReg Name=\"R\"><pAddress>A</pAddress><Length>4</Length>"
             "<AccessMode>RO</AccessMode><pPort>Device</pPort></IntReg>"
             "<Integer Name=\"A\"><Value>0</Value><pIsAvailable>R</pIsAvailable></Integer>"),
         "reference cycle: "},
        {"same name twice in one name space",
         Description("<Integer Name=\"I\"><Value>1</Value></Integer>"
                     "<Integer Name=\"I\"><Value>2</Value></Integer>"),
         "defined twice"},
        {"deeply nested groups", Description(nested("<Group Comment=\"g\">", "</Group>", 100)),
         "nested deeper"},
        {"value that is no number", Description("<Integer Name=\"I\"><Value>abc</Value></Integer>"),
         "Integer 'I': element Value holds 'abc'"},
        {"register without a port",
         Description("<IntReg Name=\"R\"><Address>0</Address><Length>4</Length>"
                     "<AccessMode>RO</AccessMode></IntReg>"),
         "IntReg 'R': the register has no pPort"},
        {"pPort naming a non-port",
         Description("<Integer Name=\"P\"><Value>1</Value></Integer><IntReg Name=\"R\">"
                     "<Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>"
                     "<pPort>P</pPort></IntReg>"),
         "not a Port"},
        {"node without a name", Description("<Integer><Value>1</Value></Integer>"),
         "no Name attribute"},
        {"converter without formulas",
         Description("<Integer Name=\"R\"><Value>1</Value></Integer>"
                     "<Converter Name=\"C\"><pValue>R</pValue></Converter>"),
         "Converter 'C'"},
        // An element on a kind that does not use it is still checked and linked.
        {"a Boolean's dangling pMin",
         Description("<Boolean Name=\"B\"><Value>1</Value><pMin>Nope</pMin></Boolean>"),
         "Boolean 'B': pMin refers to 'Nope', which is not defined"},
        {"a register's Value that is no number",
         Description("<IntReg Name=\"R\"><Address>0</Address><Length>4</Length>"
                     "<AccessMode>RO</AccessMode><pPort>Device</pPort><Value>abc</Value></IntReg>"
                     "<Port Name=\"Device\"/>"),
         "IntReg 'R': element Value holds 'abc'"},
        {"a category's pValue closing a cycle",
         Description("<Category Name=\"C\"><pValue>I</pValue></Category>"
                     "<Integer Name=\"I\"><pValue>C</pValue></Integer>"),
         "Category 'C': reference cycle: C -> I -> C"},
        // Numbers their type cannot hold are refused, not clamped.
        {"an integer past the 64-bit range",
         Description("<Integer Name=\"I\"><Value>99999999999999999999</Value></Integer>"),
         "Integer 'I': element Value holds '99999999999999999999', which is outside the range"},
        {"an address past the double range",
         Description("<IntReg Name=\"R\"><Address>1e400</Address><Length>4</Length>"
                     "<AccessMode>RO</AccessMode><pPort>Device</pPort></IntReg>"),
         "IntReg 'R': element Address holds '1e400', which is outside the range"},
        {"an infinite integer maximum",
         Description("<Integer Name=\"I\"><Value>1</Value><Max>inf</Max></Integer>"),
         "Integer 'I': element Max holds 'inf', which is outside the range"},
        {"an entry's value that is not a number",
         Description("<Enumeration Name=\"E\"><EnumEntry Name=\"A\"><Value>nan</Value>"
                     "</EnumEntry><Value>0</Value></Enumeration>"),
         "element Value holds 'nan', which is outside the range"},
        {"a float past the double range",
         Description("<Float Name=\"F\"><Value>1e400</Value></Float>"),
         "Float 'F': element Value holds '1e400', which is outside the range"},
        {"an entry's NumericValue past the double range",
         Description(
             "<Enumeration Name=\"E\"><EnumEntry Name=\"A\"><Value>0</Value>"
             "<NumericValue>-1e999</NumericValue></EnumEntry><Value>0</Value></Enumeration>"),
         "element NumericValue holds '-1e999', which is outside the range"},
        {"an Integer's Bit outside 0..63",
         Description("<Integer Name=\"I\"><Value>1</Value><Bit>70</Bit></Integer>"),
         "Integer 'I': Bit 70 is outside 0..63"},
    };
}

// Empty fixture; TestWithParam supplies GetParam for each BadCase.
class BadInput : public ::testing::TestWithParam<BadCase> {};

// The test passes only through the catch: if Load returns, FAIL names the case, and an exception
// of any other type escapes and GoogleTest reports it as uncaught.
TEST_P(BadInput, ClearException) {
    const BadCase& c = GetParam();
    try {
        enginetest::Load(c.xml);
        FAIL() << c.title << ": loaded";
    } catch (const GenICam::GenericException& e) {
        // find returns npos when the expected text is absent; the full description is streamed so
        // a mismatch shows the actual wording.
        EXPECT_NE(std::string(e.GetDescription()).find(c.expected), std::string::npos)
            << c.title << ": " << e.GetDescription();
    }
}

// ValuesIn copies the vector that badCases() returns once, at registration, and makes one test per
// entry.
INSTANTIATE_TEST_SUITE_P(Descriptions, BadInput, ::testing::ValuesIn(badCases()));

// The 200000 levels of unknown elements sit inside Extension; the Value after the closing
// Extension must still be read, so skipping has to find the matching end tag across every level.
// The Group case above refuses only 100 levels of a known element.
TEST(BadInputDepth, DeeplyNestedUnknownElementsAreSkipped) {
    std::string body = "<Integer Name=\"I\"><Extension>" + nested("<a>", "</a>", 200000) +
                       "</Extension><Value>4</Value></Integer>";
    auto map = enginetest::Load(Description(body));
    EXPECT_EQ(dynamic_cast<IInteger*>(map->GetNode("I"))->GetValue(), 4);
}

// Each pair of pVariables names the same node, so the graph is shared: K_i reads K_(i+1) twice.
TEST(BadInputDepth, SharedSubgraphsAreEvaluatedOncePerRead) {
    // K0 = K1 + K1, K1 = K2 + K2, ...: 2^60 paths, which must not be walked one by one.
    std::string body;
    // 2^60 still fits in int64_t, which ends below 2^63.
    const int levels = 60;
    for (int i = 0; i < levels; ++i) {
        std::string next = "K" + std::to_string(i + 1);
        body += "<IntSwissKnife Name=\"K" + std::to_string(i) + "\"><pVariable Name=\"X\">" + next +
                "</pVariable><pVariable Name=\"Y\">" + next +
                "</pVariable><Formula>X + Y</Formula></IntSwissKnife>";
    }
    // K60 is the only constant, with value 1.
    body += "<Integer Name=\"K" + std::to_string(levels) + "\"><Value>1</Value></Integer>";
    auto map = enginetest::Load(Description(body));
    auto* k0 = dynamic_cast<IInteger*>(map->GetNode("K0"));
    // A node computed by an IntSwissKnife has no way to be written, so it is read-only.
    EXPECT_EQ(k0->GetAccessMode(), RO);
    // Traced from the bottom: K59 = 1 + 1 = 2, K58 = 4, and so on, each level doubling, until K0 =
    // 2^60 = 1152921504606846976.
    EXPECT_EQ(k0->GetValue(), std::int64_t{1} << levels);
}

TEST(BadInputRegisters, ZeroLengthRegistersMakeNoTransfer) {
    enginetest::Camera cam(R"(<Register Name="G"><Address>0</Address><Length>0</Length>
        <AccessMode>RW</AccessMode><pPort>Device</pPort></Register>
        <StringReg Name="S"><Address>0</Address><Length>0</Length><AccessMode>RW</AccessMode>
        <pPort>Device</pPort></StringReg>)");
    // A Register of length 0 cannot give a value, so ToString raises instead of reading zero
    // bytes.
    EXPECT_THROW(cam.as<IValue>("G")->ToString(), GenICam::RuntimeException);
    // A string register of length 0 holds the empty text.
    EXPECT_EQ(cam.as<IString>("S")->GetValue(), "");
    // The empty text needs no bytes and fits; "x" needs one and is out of range.
    EXPECT_NO_THROW(cam.as<IString>("S")->SetValue(""));
    EXPECT_THROW(cam.as<IString>("S")->SetValue("x"), GenICam::OutOfRangeException);
    // None of the four calls reached the port.
    EXPECT_EQ(cam.port.reads + cam.port.writes, 0);
}

TEST(BadInputValues, NodesWithoutAValueRaise) {
    enginetest::Camera cam(R"(<String Name="S"></String><Integer Name="I"></Integer>
        <Float Name="F"></Float><Boolean Name="B"></Boolean>)");
    // Each node has neither Value nor pValue; reading any of them must raise rather than return a
    // default.
    for (const char* name : {"S", "I", "F", "B"}) {
        EXPECT_THROW(cam.as<IValue>(name)->ToString(), GenICam::RuntimeException) << name;
    }
}

// Zip archives written with libzip to a file, then handed over from memory.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& members) {
    // The same file name is used on every call, so a file left by an earlier call is removed
    // before libzip opens the path.
    std::string path = ::testing::TempDir() + "genicam_engine_test.zip";
    std::remove(path.c_str());
    int error = 0;
    // ZIP_CREATE | ZIP_TRUNCATE makes a new archive or empties an existing one; on failure z is
    // null and error holds libzip's code.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, data] : members) {
        // With freep 0, libzip neither copies nor frees the bytes; it reads them when zip_close
        // writes the archive, so members must outlive that call, which it does as a caller's
        // argument.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        // ZIP_FL_OVERWRITE replaces a member of the same name instead of failing.
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    // The archive is written to disk only here; before this the file does not hold the members.
    zip_close(z);
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as bytes and then deleted, so the factory is handed the archive from
    // memory alone.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// Returns the exception's description, or the empty string when loading succeeded, so callers
// check for a substring or for non-empty text.
std::string loadZipError(const std::string& bytes) {
    try {
        CNodeMapFactory f(ContentType_ZippedXml, bytes.data(), bytes.size());
        // The map is deleted at once; only whether creating it throws matters here.
        delete f.CreateNodeMap();
    } catch (const GenICam::GenericException& e) {
        return e.GetDescription();
    }
    return "";
}

TEST(Zip, OneMemberLoads) {
    std::string xml = Description("<Integer Name=\"I\"><Value>7</Value></Integer>");
    std::string zip = makeZip({{"camera.xml", xml}});
    CNodeMapFactory f(ContentType_ZippedXml, zip.data(), zip.size());
    std::unique_ptr<INodeMap> map(f.CreateNodeMap());
    EXPECT_EQ(dynamic_cast<IInteger*>(map->GetNode("I"))->GetValue(), 7);
}

TEST(Zip, BadArchivesAreRefused) {
    // A description with only Root and Device, so any fault the archives raise comes from the
    // archive itself.
    std::string xml = Description("");
    EXPECT_NE(loadZipError("").find("empty"), std::string::npos);
    // Bytes that start like a zip archive but hold nothing more must be reported as unreadable,
    // not as empty.
    EXPECT_NE(loadZipError("PK\3\4 this is not a zip").find("not a readable zip"),
              std::string::npos);
    EXPECT_NE(loadZipError(makeZip({{"a.xml", xml}, {"b.xml", xml}})).find("exactly one member"),
              std::string::npos);
    std::string good = makeZip({{"a.xml", xml}});
    // The first half of the archive loses its end, where a zip keeps its central directory; only
    // that some error is raised is checked.
    std::string truncated = good.substr(0, good.size() / 2);
    EXPECT_FALSE(loadZipError(truncated).empty());
    std::string corrupt = good;
    corrupt[40] = static_cast<char>(corrupt[40] ^ 0x55); // inside the compressed data
    EXPECT_FALSE(loadZipError(corrupt).empty());
}

TEST(Zip, ExpansionBeyondTheLimitIsRefused) {
    // The 129 MiB of spaces compress to a small archive, so the refusal must come from the size
    // the member expands to.
    std::string big(129u * 1024u * 1024u, ' ');
    std::string zip = makeZip({{"big.xml", big}});
    // The source text is released before loading so the test does not hold it and the expansion at
    // once; shrink_to_fit only asks for the memory back.
    big.clear();
    big.shrink_to_fit();
    EXPECT_NE(loadZipError(zip).find("limit"), std::string::npos);
}

} // namespace

// Descriptions real cameras ship that the reference GenApi reads: each small shape here is
// read the way the reference reads it (value, access mode or the error it raises).
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace GenApi;

namespace {

struct ReadingCase {
    const char* title;
    int schemaMinor; // 0 or 1
    std::string body;
    const char* feature;
    // "NI" or "NA" for an access mode, "error: <part of the message>" for a read that
    // fails, else the value's string form.
    std::string expected;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.title;
}

// The test description, in the 1.0 form when asked.
std::string InSchema(int minor, const std::string& body) {
    std::string xml = enginetest::Description(body);
    if (minor == 0) {
        for (auto [from, to] : {std::pair{"SchemaMinorVersion=\"1\"", "SchemaMinorVersion=\"0\""},
                                std::pair{"Version_1_1", "Version_1_0"}}) {
            xml.replace(xml.find(from), std::string(from).size(), to);
        }
    }
    return xml;
}

std::string Outcome(INodeMap& map, const char* feature) {
    INode* node = map.GetNode(feature);
    if (node == nullptr) {
        return "no such node";
    }
    try {
        EAccessMode mode = node->GetAccessMode();
        if (mode == NI || mode == NA) {
            return mode == NI ? "NI" : "NA";
        }
        return dynamic_cast<IValue*>(node)->ToString().c_str();
    } catch (const GenICam::GenericException& e) {
        return std::string("error: ") + e.GetDescription();
    }
}

class Reading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(Reading, AsTheReferenceReadsIt) {
    const ReadingCase& c = GetParam();
    enginetest::MemoryPort port;
    std::unique_ptr<INodeMap> map;
    try {
        map = enginetest::Load(InSchema(c.schemaMinor, c.body));
    } catch (const GenICam::GenericException& e) {
        FAIL() << c.title << ": refused: " << e.GetDescription();
    }
    map->Connect(&port);
    std::string got = Outcome(*map, c.feature);
    const std::string errorTag = "error: ";
    if (c.expected.compare(0, errorTag.size(), errorTag) == 0) {
        EXPECT_EQ(got.compare(0, errorTag.size(), errorTag), 0) << c.title << ": " << got;
        EXPECT_NE(got.find(c.expected.substr(errorTag.size())), std::string::npos)
            << c.title << ": " << got;
    } else {
        EXPECT_EQ(got, c.expected) << c.title;
    }
}

std::vector<ReadingCase> readingCases() {
    return {
        // An element's text is all of its character data; comments do not cut it.
        {"comment inside an Integer's Value", 1,
         R"(<Integer Name="I"><Value>4<!-- c -->2</Value></Integer>)", "I", "42"},
        {"CDATA inside a Value", 1, R"(<Integer Name="I"><Value>1<![CDATA[2]]>3</Value></Integer>)",
         "I", "123"},
        {"comment inside a formula", 1,
         R"(<Integer Name="A"><Value>5</Value></Integer>
            <IntSwissKnife Name="K"><pVariable Name="X">A</pVariable>
            <Formula>X <!-- scaled -->* 2 + <![CDATA[(X < 6)]]></Formula></IntSwissKnife>)",
         "K", "11"},
        {"comment inside a pointer", 1,
         R"(<Integer Name="Target"><Value>7</Value></Integer>
            <Integer Name="I"><pValue>Tar<!-- split -->get</pValue></Integer>)",
         "I", "7"},
        {"processing instruction inside a String's Value", 1,
         R"(<String Name="S"><Value>ab<?pi x?>cd</Value></String>)", "S", "abcd"},
    };
}

INSTANTIATE_TEST_SUITE_P(Descriptions, Reading, ::testing::ValuesIn(readingCases()));

} // namespace

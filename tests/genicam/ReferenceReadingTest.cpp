// Descriptions real cameras ship that the reference GenApi reads: each small shape here is
// read the way the reference reads it (value, access mode or the error it raises).
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace GenApi;

namespace {

// One description shape, the schema minor version it is loaded under, the feature to read, and the
// expected outcome as Outcome formats it.
struct ReadingCase {
    const char* title;
    // 0 rewrites the description into schema 1.0 through InSchema; 1 leaves it as 1.1.
    int schemaMinor; // 0 or 1
    std::string body;
    const char* feature;
    // "NI" or "NA" for an access mode, "error: <part of the message>" for a read that
    // fails, else the value's string form.
    std::string expected;
};

// Lets gtest print the title instead of the raw struct when a parameter fails.
void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.title;
}

// An entry of LineSelector is implemented when a bit selected by LineSelector itself is
// set: a cycle through an entry, which descriptions have and the reference loads.
const std::string kSelectorThroughEntry = R"(
  <Enumeration Name="LineSelector"><pValue>SelectorReg</pValue>
    <EnumEntry Name="Line1"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Line2"><pIsImplemented>Line2Impl</pIsImplemented><Value>1</Value></EnumEntry>
  </Enumeration>
  <IntReg Name="SelectorReg"><Address>0x100</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
  <IntSwissKnife Name="LineSelectorIndex"><pVariable Name="S">LineSelector</pVariable>
    <Formula>S</Formula></IntSwissKnife>
  <MaskedIntReg Name="Line2Impl"><Address>0x200</Address>
    <pIndex Offset="4">LineSelectorIndex</pIndex><Length>4</Length><AccessMode>RO</AccessMode>
    <pPort>Device</pPort><Bit>0</Bit><Endianess>LittleEndian</Endianess></MaskedIntReg>)";

// Height's maximum reads OffsetY, whose maximum reads Height: a cycle through limits, which
// only the reference's schema 1.1 check refuses.
const std::string kLimitsCycle = R"(
  <Integer Name="Height"><Value>480</Value><pMax>HeightMax</pMax></Integer>
  <IntSwissKnife Name="HeightMax"><pVariable Name="O">OffsetY</pVariable>
    <Formula>1000 - O</Formula></IntSwissKnife>
  <Integer Name="OffsetY"><Value>8</Value><pMax>OffsetYMax</pMax></Integer>
  <IntSwissKnife Name="OffsetYMax"><pVariable Name="H">Height</pVariable>
    <Formula>1000 - H</Formula></IntSwissKnife>)";

// Value cycles, which only a schema 1.1 description's check refuses at load.
const std::string kValueCycle = R"(
  <Integer Name="A"><pValue>B</pValue></Integer>
  <Integer Name="B"><pValue>A</pValue></Integer>
  <SwissKnife Name="K"><pVariable Name="X">K</pVariable><Formula>X + 1</Formula></SwissKnife>
  <Integer Name="C"><Value>3</Value></Integer>)";

// A register whose pIsImplemented formula names a variable it does not declare (a fault
// of the file) but reads only not-implemented nodes: NI, the formula never run.
const std::string kPredicateOverNotImplemented = R"(
  <Integer Name="Zero"><Value>0</Value></Integer>
  <Integer Name="Cap"><pIsImplemented>Zero</pIsImplemented><Value>1</Value></Integer>
  <IntSwissKnife Name="Impl"><pVariable Name="C">Cap</pVariable>
    <Formula>C &amp;&amp; UNDECLARED</Formula></IntSwissKnife>
  <IntReg Name="Reg"><pIsImplemented>Impl</pIsImplemented><Address>0</Address><Length>4</Length>
    <AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
  <Integer Name="Feature"><pValue>Reg</pValue></Integer>
  <Enumeration Name="Mode"><pValue>Reg</pValue>
    <EnumEntry Name="A"><pIsImplemented>Cap</pIsImplemented><Value>0</Value></EnumEntry>
  </Enumeration>
  <IntSwissKnife Name="Broken"><pVariable Name="Z">Zero</pVariable>
    <Formula>Z + UNDECLARED</Formula></IntSwissKnife>)";

// The test description, in the 1.0 form when asked.
std::string InSchema(int minor, const std::string& body) {
    // For 1.0, the first occurrence of each marker is replaced. Both markers must occur in the
    // Description output, because a find giving npos would make replace throw std::out_of_range.
    std::string xml = enginetest::Description(body);
    if (minor == 0) {
        for (auto [from, to] : {std::pair{"SchemaMinorVersion=\"1\"", "SchemaMinorVersion=\"0\""},
                                std::pair{"Version_1_1", "Version_1_0"}}) {
            xml.replace(xml.find(from), std::string(from).size(), to);
        }
    }
    return xml;
}

// The access mode is checked first, so NI or NA is reported without evaluating the value.
// Otherwise the result is the string form. Any GenericException, including one from GetAccessMode,
// becomes "error: " plus its description.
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

// Loading must succeed. The outcome is then compared exactly, or, for an expected error, by the
// "error: " prefix plus a part of the message.
TEST_P(Reading, AsTheReferenceReadsIt) {
    const ReadingCase& c = GetParam();
    enginetest::MemoryPort port;
    std::unique_ptr<INodeMap> map;
    try {
        map = enginetest::Load(InSchema(c.schemaMinor, c.body));
    } catch (const GenICam::GenericException& e) {
        FAIL() << c.title << ": refused: " << e.GetDescription();
    }
    // A fresh memory port connects as the default port, so registers read 0 unless a case sets
    // memory.
    map->Connect(&port);
    std::string got = Outcome(*map, c.feature);
    const std::string errorTag = "error: ";
    // An expected value beginning with "error: " is matched loosely, since only part of the
    // message is fixed.
    if (c.expected.compare(0, errorTag.size(), errorTag) == 0) {
        EXPECT_EQ(got.compare(0, errorTag.size(), errorTag), 0) << c.title << ": " << got;
        EXPECT_NE(got.find(c.expected.substr(errorTag.size())), std::string::npos)
            << c.title << ": " << got;
    } else {
        EXPECT_EQ(got, c.expected) << c.title;
    }
}

// Comments, CDATA and processing instructions join the surrounding text, so 4 and 2 give 42, 1 2 3
// give 123, and Tar plus get gives Target. In the formula, X = 5 gives 5 * 2 + (5 < 6) = 10 + 1 =
// 11. 2**70 is taken exactly, so 100 / 2**70 is 0, where a 64-bit wrap would make the divisor 64
// and the result 1.
std::vector<ReadingCase> readingCases() {
    // In the predicate cases, Cap is NI because Zero reads 0, so Impl's undeclared name is never
    // evaluated, and Feature and Mode are NI. Broken reads an implemented node and fails. In the
    // selector cases the register reads 0, so LineSelector is Line1, LineSelectorIndex is 0, and
    // Line2Impl reads bit 0 at 0x200 + 4*0, which is clear, making Line2 NI. In the limits cycle,
    // HeightMax is 1000 - 8 = 992.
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
        // Access before evaluation.
        {"predicate over not-implemented nodes, formula failing", 1, kPredicateOverNotImplemented,
         "Feature", "NI"},
        {"enumeration without an implemented entry over that register", 1,
         kPredicateOverNotImplemented, "Mode", "NI"},
        {"formula failing over implemented nodes", 1, kPredicateOverNotImplemented, "Broken",
         "error: unknown name 'UNDECLARED'"},
        // An integer power never wraps.
        {"power past the 64-bit range in a divisor", 1,
         R"(<IntSwissKnife Name="K"><Formula>100 / (2**70)</Formula></IntSwissKnife>)", "K", "0"},
        // A string register whose length evaluates to 0.
        {"empty string register", 1,
         R"(<Integer Name="Len"><Value>0</Value></Integer>
            <StringReg Name="S"><Address>0x10</Address><pLength>Len</pLength>
            <AccessMode>RO</AccessMode><pPort>Device</pPort></StringReg>)",
         "S", ""},
        // A float may spell out its infinities; the largest integers still load.
        {"float spelled INF", 1, R"(<Float Name="F"><Value>-INF</Value></Float>)", "F", "-inf"},
        {"largest integer", 1, R"(<Integer Name="I"><Value>-9223372036854775808</Value></Integer>)",
         "I", "-9223372036854775808"},
        // A port with no connected data (a chunk port outside acquisition).
        {"register of an unconnected chunk port", 1,
         R"(<Port Name="Chunks"><ChunkID>1234</ChunkID></Port>
            <IntReg Name="C"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>
            <pPort>Chunks</pPort><Endianess>LittleEndian</Endianess></IntReg>
            <Integer Name="I"><pValue>C</pValue></Integer>)",
         "I", "NA"},
        // Cycles the reference loads; reading around one fails, naming it.
        {"selector through its entry's pIsImplemented, 1.1", 1, kSelectorThroughEntry,
         "LineSelector", "Line1"},
        {"selector through its entry's pIsImplemented, 1.0", 0, kSelectorThroughEntry,
         "LineSelector", "Line1"},
        {"entry of the selector through the cycle", 1, kSelectorThroughEntry,
         "EnumEntry_LineSelector_Line2", "NI"},
        {"limits cycle in 1.0: the value", 0, kLimitsCycle, "Height", "480"},
        {"limits cycle in 1.0: the other value", 0, kLimitsCycle, "OffsetY", "8"},
        {"limits cycle in 1.0: a maximum", 0, kLimitsCycle, "HeightMax", "992"},
        {"pValue cycle in 1.0", 0, kValueCycle, "A", "error: reference cycle: A -> B -> A"},
        {"formula reading itself in 1.0", 0, kValueCycle, "K", "error: reference cycle: K -> K"},
        {"node beside a cycle", 0, kValueCycle, "C", "3"},
    };
}

// Each reading case becomes its own test instance.
INSTANTIATE_TEST_SUITE_P(Descriptions, Reading, ::testing::ValuesIn(readingCases()));

// A pChunkID or ChunkID makes a port a chunk port. EventIDs come back as uppercase hex without the
// 0x prefix and leading zeros, and InvalidateNodesOfEvent matches that same form, so "0x9006"
// reaches the port declared as 9006.
TEST(ReadingPorts, ChunkAndEventPortsAreKnownAndEventsInvalidate) {
    enginetest::Camera cam(R"(
      <Port Name="Chunks"><pChunkID>Id</pChunkID></Port>
      <String Name="Id"><Value>12</Value></String>
      <Port Name="Events"><EventID>9006</EventID></Port>
      <IntReg Name="T"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>
        <pPort>Events</pPort><Endianess>LittleEndian</Endianess></IntReg>
      <IntReg Name="R"><EventID>0x00a1</EventID><Address>0x10</Address><Length>4</Length>
        <AccessMode>RO</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess>
      </IntReg>
      <Integer Name="I"><pValue>R</pValue></Integer>)");
    EXPECT_TRUE(cam.node("Chunks")->IsChunkPort());
    EXPECT_FALSE(cam.node("Events")->IsChunkPort());
    EXPECT_EQ(cam.node("Events")->GetEventID(), "9006");
    EXPECT_EQ(cam.node("R")->GetEventID(), "A1");
    EXPECT_EQ(cam.node("I")->GetEventID(), "");

    enginetest::MemoryPort events;
    ASSERT_TRUE(cam.map->Connect(&events, "Events"));
    auto* i = cam.as<IInteger>("I");
    auto* t = cam.as<IInteger>("T");
    // These first reads fill the cache with 0 before the memory is changed behind the map.
    EXPECT_EQ(i->GetValue(), 0);
    EXPECT_EQ(t->GetValue(), 0);
    cam.port.put32le(0x10, 5);
    events.put32le(0, 7);
    cam.map->InvalidateNodesOfEvent("9");
    EXPECT_EQ(i->GetValue(), 0) << "another event leaves the cache";
    cam.map->InvalidateNodesOfEvent("A1");
    EXPECT_EQ(i->GetValue(), 5);
    EXPECT_EQ(t->GetValue(), 0);
    // T has no EventID of its own, but its port's event invalidates it, so the 7 written earlier
    // shows.
    cam.map->InvalidateNodesOfEvent("0x9006");
    EXPECT_EQ(t->GetValue(), 7) << "an event port's registers follow its event";
}

// A converter's limits are its target's, converted and ordered by its Slope.
TEST(ReadingConverters, LimitsFollowTheSlope) {
    // The converter kind, the FormulaFrom applied to T, an optional Slope element, and the limits
    // expected for C.
    struct SlopeCase {
        const char* kind;
        const char* from;
        const char* slope; // the Slope element, or "" for none
        double min, max;
    };
    // T runs 10..100. 1000 / TO decreases, so its limits swap to 1000/100 = 10 and 1000/10 = 100,
    // whether Slope says Decreasing, Automatic or nothing. TO * 2 gives 20..200, 0 - TO gives
    // -100..-10, and TO + 1 gives 11..101. 1000 / (TO - 10) divides by zero at TO = 10, and a
    // Varying slope is declared for TO * TO; both give the whole double range.
    const SlopeCase cases[] = {
        {"Converter", "1000 / TO", "<Slope>Decreasing</Slope>", 10, 100},
        {"Converter", "1000 / TO", "", 10, 100},
        {"Converter", "1000 / TO", "<Slope>Automatic</Slope>", 10, 100},
        {"Converter", "TO * 2", "<Slope>Increasing</Slope>", 20, 200},
        {"IntConverter", "0 - TO", "<Slope>Decreasing</Slope>", -100, -10},
        {"IntConverter", "TO + 1", "", 11, 101},
        {"Converter", "1000 / (TO - 10)", "", -1.7976931348623157e308, 1.7976931348623157e308},
        {"Converter", "TO * TO", "<Slope>Varying</Slope>", -1.7976931348623157e308,
         1.7976931348623157e308},
    };
    for (const SlopeCase& c : cases) {
        // Builds T with value 50 and limits 10..100, and a converter C whose FormulaTo is the
        // identity, so only FormulaFrom shapes C's limits.
        std::string body = std::string("<Integer Name=\"T\"><Value>50</Value><Min>10</Min>") +
                           "<Max>100</Max></Integer><" + c.kind + " Name=\"C\">" +
                           "<FormulaTo>FROM</FormulaTo><FormulaFrom>" + c.from +
                           "</FormulaFrom><pValue>T</pValue>" + c.slope + "</" + c.kind + ">";
        auto map = enginetest::Load(InSchema(1, body));
        std::string title = std::string(c.kind) + " " + c.from + " " + c.slope;
        // IntConverter limits are compared as integers, and Converter limits as doubles.
        if (std::string(c.kind) == "IntConverter") {
            auto* conv = dynamic_cast<IInteger*>(map->GetNode("C"));
            EXPECT_EQ(conv->GetMin(), static_cast<int64_t>(c.min)) << title;
            EXPECT_EQ(conv->GetMax(), static_cast<int64_t>(c.max)) << title;
        } else {
            auto* conv = dynamic_cast<IFloat*>(map->GetNode("C"));
            EXPECT_DOUBLE_EQ(conv->GetMin(), c.min) << title;
            EXPECT_DOUBLE_EQ(conv->GetMax(), c.max) << title;
        }
    }
}

// SwapEndianess on a port reverses every register's bytes on top of its own Endianess; the Device
// port, with the same bytes copied in, shows the unswapped reading.
TEST(ReadingPorts, SwapEndianessReversesTheBytesOfEveryValue) {
    enginetest::Camera cam(R"(
      <Port Name="Swapped"><SwapEndianess>Yes</SwapEndianess></Port>
      <IntReg Name="R"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>
        <pPort>Swapped</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
      <FloatReg Name="F"><Address>8</Address><Length>4</Length><AccessMode>RO</AccessMode>
        <pPort>Swapped</pPort><Endianess>BigEndian</Endianess></FloatReg>
      <IntReg Name="D"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>)");
    enginetest::MemoryPort swapped;
    ASSERT_TRUE(cam.map->Connect(&swapped, "Swapped"));
    std::copy_n(std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78}.begin(), 4,
                swapped.bytes.begin());
    std::copy_n(std::vector<std::uint8_t>{0x00, 0x00, 0xC0, 0x3F}.begin(), 4,
                swapped.bytes.begin() + 8); // 1.5f little-endian
    // Copies the bytes, so D reads the very same memory through the non-swapping Device port.
    cam.port.bytes = swapped.bytes;
    // Declared little-endian, 12 34 56 78 would be 0x78563412; the swap turns it into 0x12345678.
    EXPECT_EQ(cam.as<IInteger>("R")->GetValue(), 0x12345678);
    EXPECT_EQ(cam.as<IInteger>("D")->GetValue(), 0x78563412) << "the Device port does not swap";
    EXPECT_EQ(cam.as<IFloat>("F")->GetValue(), 1.5);
    // The write goes through the same swap, so the most significant byte, 0x01, lands first.
    cam.as<IInteger>("R")->SetValue(0x01020304);
    EXPECT_EQ(swapped.bytes[0], 0x01);
    EXPECT_EQ(swapped.bytes[3], 0x04);
}

// Under schema 1.0 the cycle of limits loads, and each maximum reads the other value: 1000 - 8 =
// 992 and 1000 - 480 = 520. After Height becomes 500, OffsetY's maximum is 1000 - 500 = 500.
TEST(ReadingCycles, LimitsOfACycleOfLimitsAreComputed) {
    auto map = enginetest::Load(InSchema(0, kLimitsCycle));
    auto* height = dynamic_cast<IInteger*>(map->GetNode("Height"));
    EXPECT_EQ(height->GetMax(), 992);
    EXPECT_EQ(dynamic_cast<IInteger*>(map->GetNode("OffsetY"))->GetMax(), 520);
    height->SetValue(500);
    EXPECT_EQ(dynamic_cast<IInteger*>(map->GetNode("OffsetY"))->GetMax(), 500);
}

// A write or a read around the A/B pValue cycle throws, and the map remains usable afterwards: C
// still reads 3.
TEST(ReadingCycles, WritesAroundACycleFailAndLeaveTheMapUsable) {
    auto map = enginetest::Load(InSchema(0, kValueCycle));
    auto* a = dynamic_cast<IInteger*>(map->GetNode("A"));
    EXPECT_THROW(a->SetValue(1, false), GenICam::GenericException);
    EXPECT_THROW(a->GetValue(), GenICam::GenericException);
    EXPECT_EQ(dynamic_cast<IInteger*>(map->GetNode("C"))->GetValue(), 3);
}

// The chain I0 -> I1 -> ... -> I5000 holds 5001 nodes. Reading from I0 must exceed the evaluation
// depth guard and throw, while I4990, ten links from the literal, still reads 1.
TEST(ReadingCycles, LongChainsStopAtTheDepthGuard) {
    std::string body;
    for (int i = 0; i < 5000; ++i) {
        body += "<Integer Name=\"I" + std::to_string(i) + "\"><pValue>I" + std::to_string(i + 1) +
                "</pValue></Integer>";
    }
    body += "<Integer Name=\"I5000\"><Value>1</Value></Integer>";
    auto map = enginetest::Load(InSchema(0, body));
    EXPECT_THROW(dynamic_cast<IInteger*>(map->GetNode("I0"))->GetValue(),
                 GenICam::GenericException);
    EXPECT_EQ(dynamic_cast<IInteger*>(map->GetNode("I4990"))->GetValue(), 1);
}

} // namespace

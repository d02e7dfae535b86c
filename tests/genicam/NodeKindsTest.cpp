// Every node kind read through its string form, from a small description and a register
// space in memory; then writes through FromString and the typed interfaces.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace GenApi;
using enginetest::Camera;

namespace {

// One read scenario: a description body, the feature to read, byte fragments to place in port
// memory first, and the exact string ToString must give.
struct ReadCase {
    std::string title;
    std::string body;
    const char* feature;
    // Each pair is a start address and the bytes copied there; the test writes them before the
    // first read, so values come from memory rather than a cache.
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> memory;
    // Compared with ToString's result as whole strings, so formatting such as "2.5" against "2.50"
    // or lowercase hex digits counts.
    const char* expected;
};

// gtest calls this overload to print a parameter, so a failure names the case by its title instead
// of dumping the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.title;
}

// Shared 4-byte little-endian register R at 0x100; several cases append nodes that point to it by
// name.
const std::string kIntRegLE = R"(
  <IntReg Name="R"><Address>0x100</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>)";

class ReadTest : public ::testing::TestWithParam<ReadCase> {};

// Builds a Camera from the body, fills its port memory, then reads the feature only through the
// generic IValue string form, whatever its kind.
TEST_P(ReadTest, ToStringGivesTheValue) {
    const ReadCase& c = GetParam();
    Camera cam(c.body);
    for (const auto& [address, bytes] : c.memory) {
        // Each fragment has to lie within cam.port.bytes, since std::copy does not check the end
        // of the destination.
        std::copy(bytes.begin(), bytes.end(), cam.port.bytes.begin() + address);
    }
    // as<IValue> gives nullptr when the node lacks that interface, which the assert then reports
    // with the title.
    auto* value = cam.as<IValue>(c.feature);
    ASSERT_NE(value, nullptr) << c.title;
    EXPECT_EQ(value->ToString().str(), c.expected) << c.title;
}

// Worked values for the first cases. Little-endian 78 56 34 12 is 0x12345678, which is 305419896.
// Big-endian signed FF FE is -2. Bits 4..7 of 0xA5 are 0xA, which is 10. With big-endian
// numbering, bits 24..31 are the lowest byte of 0x11223344, 0x44, which is 68. Bits 0..3 of 0x0E
// are 1110, sign-extended to -2. Bytes 00 02 form 0x0200, whose bit 9 is set, so B9 is 1.
std::vector<ReadCase> readCases() {
    // More traced values: Sel=2 picks ValueIndexed 2, giving 20; 6*7 is 42; the IntConverter reads
    // Raw 10 through TO*2 as 20; the Converter reads 3 through TO/10 as 0.3; -627.5 rounds to
    // -628; a Boolean used in a formula adds 1, so X+1 is 2; pIndex 2 with Offset 0x10 moves 0x100
    // to 0x120; pAddress 0x200 plus Address 4 is 0x204; when two entries share value 1, the later
    // one, B, is named.
    return {
        {"IntReg little-endian", kIntRegLE, "R", {{0x100, {0x78, 0x56, 0x34, 0x12}}}, "305419896"},
        {"IntReg big-endian signed",
         R"(<IntReg Name="R"><Address>0x10</Address><Length>2</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><Sign>Signed</Sign><Endianess>BigEndian</Endianess></IntReg>)",
         "R",
         {{0x10, {0xFF, 0xFE}}},
         "-2"},
        {"MaskedIntReg little-endian LSB..MSB",
         R"(<MaskedIntReg Name="M"><Address>0x20</Address><Length>4</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><LSB>4</LSB><MSB>7</MSB><Endianess>LittleEndian</Endianess>
        </MaskedIntReg>)",
         "M",
         {{0x20, {0xA5, 0, 0, 0}}},
         "10"},
        {"MaskedIntReg big-endian numbers bit 0 as the top bit",
         R"(<MaskedIntReg Name="M"><Address>0x20</Address><Length>4</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><LSB>31</LSB><MSB>24</MSB><Endianess>BigEndian</Endianess>
        </MaskedIntReg>)",
         "M",
         {{0x20, {0x11, 0x22, 0x33, 0x44}}},
         "68"},
        {"MaskedIntReg signed field is sign-extended",
         R"(<MaskedIntReg Name="M"><Address>0x20</Address><Length>2</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><LSB>0</LSB><MSB>3</MSB><Sign>Signed</Sign>
        <Endianess>LittleEndian</Endianess></MaskedIntReg>)",
         "M",
         {{0x20, {0x0E, 0x00}}},
         "-2"},
        {"StructEntry inherits the StructReg's register",
         R"(<StructReg Comment="S"><Address>0x30</Address><Length>4</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><Endianess>LittleEndian</Endianess>
        <StructEntry Name="B0"><Bit>0</Bit></StructEntry>
        <StructEntry Name="B9"><Bit>9</Bit></StructEntry></StructReg>)",
         "B9",
         {{0x30, {0x00, 0x02, 0, 0}}},
         "1"},
        {"Integer with a literal value",
         R"(<Integer Name="I"><Value>42</Value></Integer>)",
         "I",
         {},
         "42"},
        {"Integer forwarding to a register",
         kIntRegLE + R"(<Integer Name="I"><pValue>R</pValue></Integer>)",
         "I",
         {{0x100, {0x2A, 0, 0, 0}}},
         "42"},
        {"Integer selected by pIndex",
         R"(<Integer Name="Sel"><Value>2</Value></Integer>
        <Integer Name="I"><pIndex>Sel</pIndex><ValueIndexed Index="1">10</ValueIndexed>
          <ValueIndexed Index="2">20</ValueIndexed><ValueDefault>99</ValueDefault></Integer>)",
         "I",
         {},
         "20"},
        {"IntSwissKnife evaluates its formula",
         R"(<Integer Name="A"><Value>6</Value></Integer>
        <IntSwissKnife Name="K"><pVariable Name="X">A</pVariable><Formula>X * 7</Formula>
        </IntSwissKnife>)",
         "K",
         {},
         "42"},
        {"IntConverter reads through FormulaFrom",
         R"(<Integer Name="Raw"><Value>10</Value></Integer>
        <IntConverter Name="C"><FormulaTo>FROM / 2</FormulaTo><FormulaFrom>TO * 2</FormulaFrom>
        <pValue>Raw</pValue></IntConverter>)",
         "C",
         {},
         "20"},
        {"Float literal in short form",
         R"(<Float Name="F"><Value>2.50</Value></Float>)",
         "F",
         {},
         "2.5"},
        {"Float literal with correct decimal rounding",
         R"(<Float Name="F"><Value>273.15</Value></Float>)",
         "F",
         {},
         "273.15"},
        {"FloatReg single precision",
         R"(<FloatReg Name="F"><Address>0x40</Address><Length>4</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>)",
         "F",
         {{0x40, {0x00, 0x00, 0xC0, 0x3F}}},
         "1.5"},
        {"FloatReg double big-endian",
         R"(<FloatReg Name="F"><Address>0x40</Address><Length>8</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort><Endianess>BigEndian</Endianess></FloatReg>)",
         "F",
         {{0x40, {0xC0, 0x29, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}}},
         "-12.8"},
        {"SwissKnife in double precision",
         R"(<Integer Name="A"><Value>5</Value></Integer>
        <SwissKnife Name="K"><pVariable Name="X">A</pVariable><Formula>X / 2</Formula></SwissKnife>)",
         "K",
         {},
         "2.5"},
        {"Converter reads through FormulaFrom",
         R"(<Integer Name="Raw"><Value>3</Value></Integer>
        <Converter Name="C"><FormulaTo>FROM * 10</FormulaTo><FormulaFrom>TO / 10</FormulaFrom>
        <pValue>Raw</pValue></Converter>)",
         "C",
         {},
         "0.3"},
        {"Integer over a float rounds half away from zero",
         R"(<Float Name="F"><Value>-627.5</Value></Float><Integer Name="I"><pValue>F</pValue></Integer>)",
         "I",
         {},
         "-628"},
        {"Boolean gives 1",
         kIntRegLE +
             R"(<Boolean Name="B"><pValue>R</pValue><OnValue>5</OnValue><OffValue>0</OffValue></Boolean>)",
         "B",
         {{0x100, {5, 0, 0, 0}}},
         "1"},
        {"Boolean variable of a formula counts as 1",
         R"(<Integer Name="Raw"><Value>5</Value></Integer>
        <Boolean Name="B"><pValue>Raw</pValue><OnValue>5</OnValue><OffValue>0</OffValue></Boolean>
        <SwissKnife Name="K"><pVariable Name="X">B</pVariable><Formula>X + 1</Formula></SwissKnife>)",
         "K",
         {},
         "2"},
        {"Enumeration by Symbolic, else Name",
         R"(<Integer Name="Raw"><Value>2</Value></Integer>
        <Enumeration Name="E"><EnumEntry Name="A"><Value>1</Value></EnumEntry>
          <EnumEntry Name="B"><Value>2</Value><Symbolic>Beta</Symbolic></EnumEntry>
          <pValue>Raw</pValue></Enumeration>)",
         "E",
         {},
         "Beta"},
        {"Enumeration: the later of two entries with one value",
         R"(<Enumeration Name="E"><EnumEntry Name="A"><Value>1</Value></EnumEntry>
          <EnumEntry Name="B"><Value>1</Value></EnumEntry><Value>1</Value></Enumeration>)",
         "E",
         {},
         "B"},
        {"Command is 0",
         kIntRegLE +
             R"(<Command Name="C"><pValue>R</pValue><CommandValue>1</CommandValue></Command>)",
         "C",
         {},
         "0"},
        {"String literal",
         R"(<String Name="S"><Value>hello world</Value></String>)",
         "S",
         {},
         "hello world"},
        {"StringReg stops at the first NUL",
         R"(<StringReg Name="S"><Address>0x50</Address><Length>8</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort></StringReg>)",
         "S",
         {{0x50, {'a', 'b', 'c', 0, 'x', 'y'}}},
         "abc"},
        {"Register as 0x and hex bytes",
         R"(<Register Name="G"><Address>0x60</Address><Length>3</Length><AccessMode>RO</AccessMode>
        <pPort>Device</pPort></Register>)",
         "G",
         {{0x60, {0x01, 0xAB, 0xFF}}},
         "0x01abff"},
        {"Category is its name, not its display name",
         R"(<Category Name="Cat"><DisplayName>Nice Name</DisplayName></Category>)",
         "Cat",
         {},
         "Cat"},
        {"Register address with pIndex and Offset",
         R"(<Integer Name="Sel"><Value>2</Value></Integer>
        <IntReg Name="R"><Address>0x100</Address><pIndex Offset="0x10">Sel</pIndex><Length>1</Length>
        <AccessMode>RO</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>)",
         "R",
         {{0x120, {7}}},
         "7"},
        {"Register address from pAddress plus Address",
         R"(<Integer Name="Base"><Value>0x200</Value></Integer>
        <IntReg Name="R"><Address>4</Address><pAddress>Base</pAddress><Length>1</Length>
        <AccessMode>RO</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>)",
         "R",
         {{0x204, {9}}},
         "9"},
        {"Node references are trimmed",
         R"(<Integer Name="A"><Value>3</Value></Integer>
        <Integer Name="I"><pValue>
            A  </pValue></Integer>)",
         "I",
         {},
         "3"},
    };
}

// Each element of the vector becomes its own test instance.
INSTANTIATE_TEST_SUITE_P(NodeKinds, ReadTest, ::testing::ValuesIn(readCases()));

// One write scenario against the shared kWritable description.
struct WriteCase {
    const char* title;
    const char* feature;
    const char* input;
    const char* expected; // ToString afterwards, or nullptr when the write must fail
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.title;
}

const char* const kWritable = R"(
  <IntReg Name="R"><Address>0x100</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
  <Integer Name="I"><pValue>R</pValue><Min>0</Min><Max>100</Max><Inc>2</Inc></Integer>
  <Boolean Name="B"><Value>0</Value></Boolean>
  <Enumeration Name="E"><EnumEntry Name="A"><Value>1</Value></EnumEntry>
    <EnumEntry Name="B"><Value>2</Value><Symbolic>Beta</Symbolic></EnumEntry>
    <EnumEntry Name="C"><Value>3</Value><pIsAvailable>Zero</pIsAvailable></EnumEntry>
    <Value>1</Value></Enumeration>
  <Integer Name="Zero"><Value>0</Value></Integer>
  <Float Name="F"><Value>0</Value><Min>-10</Min><Max>10</Max></Float>
  <String Name="S"><Value></Value></String>
  <StringReg Name="SR"><Address>0x200</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort></StringReg>
  <Register Name="G"><Address>0x300</Address><Length>2</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort></Register>)";

class WriteTest : public ::testing::TestWithParam<WriteCase> {};

// Either FromString must throw a GenericException, or it must succeed and ToString must then give
// the expected form, which may differ from the input, as "  0x10 " reads back as "16".
TEST_P(WriteTest, FromStringWritesOrRefuses) {
    const WriteCase& c = GetParam();
    Camera cam(kWritable);
    auto* value = cam.as<IValue>(c.feature);
    ASSERT_NE(value, nullptr);
    // A nullptr in expected selects the refusal branch; no text is compared there.
    if (c.expected == nullptr) {
        EXPECT_THROW(value->FromString(c.input), GenICam::GenericException) << c.title;
    } else {
        value->FromString(c.input);
        EXPECT_EQ(value->ToString().str(), c.expected) << c.title;
    }
}

// Traced refusals: 102 is above Max 100; 3 is inside the range but 3 - 0 is not a multiple of Inc
// 2; "B" is the entry's Name, which does not count once its Symbolic is "Beta"; "2" is not taken
// as a number; C's pIsAvailable reads Zero; 11 exceeds Max 10; "abcde" is 5 bytes for a 4-byte
// StringReg, while "abcd" fills it exactly; "0x0aff00" is 3 bytes for the 2-byte Register. Strings
// keep their blanks, unlike integers.
INSTANTIATE_TEST_SUITE_P(
    StringForms, WriteTest,
    ::testing::Values(WriteCase{"integer in hex with blanks", "I", "  0x10 ", "16"},
                      WriteCase{"integer in decimal", "I", "42", "42"},
                      WriteCase{"integer with junk", "I", "12abc", nullptr},
                      WriteCase{"integer above Max", "I", "102", nullptr},
                      WriteCase{"integer off the increment", "I", "3", nullptr},
                      WriteCase{"boolean true", "B", "true", "1"},
                      WriteCase{"boolean 1", "B", "1", "1"}, WriteCase{"boolean 0", "B", "0", "0"},
                      WriteCase{"boolean yes is not a boolean", "B", "yes", nullptr},
                      WriteCase{"enumeration by symbolic", "E", "Beta", "Beta"},
                      WriteCase{"enumeration by Name when Symbolic differs", "E", "B", nullptr},
                      WriteCase{"enumeration by number", "E", "2", nullptr},
                      WriteCase{"enumeration entry not available", "E", "C", nullptr},
                      WriteCase{"float", "F", "3.75", "3.75"},
                      WriteCase{"float out of range", "F", "11", nullptr},
                      WriteCase{"string verbatim", "S", " a b ", " a b "},
                      WriteCase{"string register that fits", "SR", "abcd", "abcd"},
                      WriteCase{"string register too long", "SR", "abcde", nullptr},
                      WriteCase{"register bytes", "G", "0x0aff", "0x0aff"},
                      WriteCase{"register bytes too long", "G", "0x0aff00", nullptr}));

// IRegister reads must ask for exactly Length bytes, while writes may be shorter but not longer.
TEST(Registers, ReadsMoveExactlyTheLengthAndWritesMayBeShorter) {
    Camera cam(R"(<Register Name="G"><Address>0x300</Address><Length>8</Length>
        <AccessMode>RW</AccessMode><pPort>Device</pPort></Register>)");
    auto* reg = cam.as<IRegister>("G");
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->GetLength(), 8);
    EXPECT_EQ(reg->GetAddress(), 0x300);
    std::uint8_t buf[8] = {};
    // 4 is less than the register's 8 bytes, so the read is refused.
    EXPECT_THROW(reg->Get(buf, 4), GenICam::InvalidArgumentException);
    const std::uint8_t data[5] = {1, 2, 3, 4, 5};
    // A 5-byte write is accepted and reaches the port as 5 bytes, not padded to 8.
    reg->Set(data, 5);
    EXPECT_EQ(cam.port.lastWriteLength, 5);
    EXPECT_THROW(reg->Set(buf, 9), GenICam::InvalidArgumentException);
    // The fourth argument ignores the cache, so the bytes come from port memory: byte 4 holds the
    // last written value 5, and byte 5 is still 0.
    reg->Get(buf, 8, false, true);
    EXPECT_EQ(buf[4], 5);
    EXPECT_EQ(buf[5], 0);
}

// Writing a MaskedIntReg changes only bits LSB..MSB and keeps the rest of the register's current
// content.
TEST(Registers, MaskedWriteKeepsTheOtherBits) {
    Camera cam(R"(<MaskedIntReg Name="M"><Address>0x20</Address><Length>4</Length>
        <AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>8</LSB><MSB>11</MSB>
        <Endianess>LittleEndian</Endianess></MaskedIntReg>)");
    cam.port.put32le(0x20, 0xFFFF00FF);
    // Bits 8..11 of 0xFFFF00FF become 5, giving 0xFFFF05FF.
    cam.as<IInteger>("M")->SetValue(0x5);
    EXPECT_EQ(cam.port.get32le(0x20), 0xFFFF05FFu);
    // A 4-bit field holds 0..15, so 16 is out of range.
    EXPECT_THROW(cam.as<IInteger>("M")->SetValue(16), GenICam::OutOfRangeException);
}

// Without explicit Min and Max, an IntReg's limits come from its byte length and Sign: 2 signed
// bytes give -32768..32767, and 1 unsigned byte gives 0..255.
TEST(Registers, IntRegLimitsFollowLengthAndSign) {
    Camera cam(R"(<IntReg Name="S"><Address>0</Address><Length>2</Length><AccessMode>RW</AccessMode>
        <pPort>Device</pPort><Sign>Signed</Sign><Endianess>BigEndian</Endianess></IntReg>
        <IntReg Name="U"><Address>0</Address><Length>1</Length><AccessMode>RW</AccessMode>
        <pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>)");
    EXPECT_EQ(cam.as<IInteger>("S")->GetMin(), -32768);
    EXPECT_EQ(cam.as<IInteger>("S")->GetMax(), 32767);
    EXPECT_EQ(cam.as<IInteger>("U")->GetMin(), 0);
    EXPECT_EQ(cam.as<IInteger>("U")->GetMax(), 255);
    // -2 in 16-bit two's complement is 0xFFFE, stored big-endian as FF then FE.
    cam.as<IInteger>("S")->SetValue(-2);
    EXPECT_EQ(cam.port.bytes[0], 0xFF);
    EXPECT_EQ(cam.port.bytes[1], 0xFE);
}

// Execute writes CommandValue to the register. IsDone must then see the device's later write, made
// straight into port memory, rather than the 7 the write left behind.
TEST(Commands, ExecuteWritesTheValueAndIsDoneReadsPastTheCache) {
    Camera cam(R"(<IntReg Name="R"><Address>0x100</Address><Length>4</Length>
        <AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
        <Command Name="C"><pValue>R</pValue><CommandValue>7</CommandValue></Command>)");
    auto* cmd = cam.as<ICommand>("C");
    cmd->Execute();
    EXPECT_EQ(cam.port.get32le(0x100), 7u);
    EXPECT_FALSE(cmd->IsDone());
    // Writing port memory directly bypasses the node map, so only a fresh read can observe it.
    cam.port.put32le(0x100, 0); // the device finishes
    EXPECT_TRUE(cmd->IsDone());
}

// For a write-only register IsDone cannot read back, so it reports done after Execute without
// touching the port.
TEST(Commands, WriteOnlyCommandIsDoneWithoutReading) {
    Camera cam(R"(<IntReg Name="R"><Address>0x100</Address><Length>4</Length>
        <AccessMode>WO</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
        <Command Name="Reset"><pValue>R</pValue><CommandValue>1</CommandValue></Command>)");
    auto* cmd = cam.as<ICommand>("Reset");
    cmd->Execute();
    int reads = cam.port.reads;
    // Any read from here on would fail; the unchanged read counter confirms that none happened.
    cam.port.failReads = true; // the device is gone
    EXPECT_TRUE(cmd->IsDone());
    EXPECT_EQ(cam.port.reads, reads);
}

// FromString("1") on a Command executes it, writing CommandValue 3 to the register.
TEST(Commands, FromStringOneExecutes) {
    Camera cam(R"(<IntReg Name="R"><Address>0x100</Address><Length>4</Length>
        <AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
        <Command Name="C"><pValue>R</pValue><CommandValue>3</CommandValue></Command>)");
    cam.as<IValue>("C")->FromString("1");
    EXPECT_EQ(cam.port.get32le(0x100), 3u);
}

// GetEntries lists all three entries, unavailable C included, while GetSymbolics lists only the
// available ones. Lookup by name uses the Symbolic, so "B" finds nothing, and a value with no
// entry, 9, is refused.
TEST(Enumerations, EntriesAndCurrentEntry) {
    Camera cam(kWritable);
    auto* e = cam.as<IEnumeration>("E");
    NodeList_t entries;
    e->GetEntries(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(dynamic_cast<IEnumEntry*>(entries[1])->GetSymbolic().str(), "Beta");
    StringList_t symbolics;
    e->GetSymbolics(symbolics);
    EXPECT_EQ(symbolics.size(), 2u); // C is not available
    e->SetIntValue(2);
    EXPECT_EQ(e->GetCurrentEntry()->GetSymbolic().str(), "Beta");
    EXPECT_EQ(e->GetEntryByName("Beta")->GetValue(), 2);
    EXPECT_EQ(e->GetEntryByName("B"), nullptr);
    EXPECT_THROW(e->SetIntValue(9), GenICam::InvalidArgumentException);
}

// With current value 5 and only an entry for 1, the string form fails but the integer value still
// reads.
TEST(Enumerations, NoEntryForTheValueIsAnError) {
    Camera cam(R"(<Enumeration Name="E"><EnumEntry Name="A"><Value>1</Value></EnumEntry>
        <Value>5</Value></Enumeration>)");
    EXPECT_THROW(cam.as<IValue>("E")->ToString(), GenICam::GenericException);
    EXPECT_EQ(cam.as<IEnumeration>("E")->GetIntValue(), 5);
}

// A Boolean reads true only for OnValue and false only for OffValue, and 2 is neither.
// SetValue(true) still works and writes OnValue 1.
TEST(Booleans, ValueNeitherOnNorOffIsAnError) {
    Camera cam(kIntRegLE +
               R"(<Boolean Name="B"><pValue>R</pValue><OnValue>1</OnValue><OffValue>0</OffValue>
                  </Boolean>)");
    cam.port.put32le(0x100, 2);
    EXPECT_THROW(cam.as<IBoolean>("B")->GetValue(), GenICam::GenericException);
    cam.as<IBoolean>("B")->SetValue(true);
    EXPECT_EQ(cam.port.get32le(0x100), 1u);
}

// Division by zero raises an error instead of giving inf. The ternary evaluates only the chosen
// branch: with X = 0 the condition is false, so 100 / X never runs and 7 is returned.
TEST(Formulas, DivisionByZeroIsAnErrorAndOnlyTheChosenBranchCounts) {
    Camera cam(R"(<Integer Name="X"><Value>0</Value></Integer>
        <SwissKnife Name="Div"><pVariable Name="X">X</pVariable><Formula>100 / X</Formula></SwissKnife>
        <SwissKnife Name="Safe"><pVariable Name="X">X</pVariable>
          <Formula>(X &lt;&gt; 0) ? (100 / X) : 7</Formula></SwissKnife>)");
    EXPECT_THROW(cam.as<IFloat>("Div")->GetValue(), GenICam::GenericException);
    EXPECT_EQ(cam.as<IFloat>("Safe")->GetValue(), 7.0);
}

// Writing a converter runs FormulaTo with FROM as the written value: 1.5 * 10 = 15 for C, and 8 -
// 1 = 7 for IC, both landing in Raw.
TEST(Formulas, ConverterWritesThroughFormulaTo) {
    Camera cam(R"(<Integer Name="Raw"><Value>0</Value></Integer>
        <Converter Name="C"><FormulaTo>FROM * 10</FormulaTo><FormulaFrom>TO / 10</FormulaFrom>
        <pValue>Raw</pValue></Converter>
        <IntConverter Name="IC"><FormulaTo>FROM - 1</FormulaTo><FormulaFrom>TO + 1</FormulaFrom>
        <pValue>Raw</pValue></IntConverter>)");
    cam.as<IFloat>("C")->SetValue(1.5);
    EXPECT_EQ(cam.as<IInteger>("Raw")->GetValue(), 15);
    cam.as<IInteger>("IC")->SetValue(8);
    EXPECT_EQ(cam.as<IInteger>("Raw")->GetValue(), 7);
}

// A suffix after a variable's name reads a property of its node, so Plain gives 10*100 + 2*10 + 2
// + 4 = 1026. A variable declared under a suffixed name works the same way: M.Max is W's Max, 10,
// and X.Entry.On is the value 5 of E's entry On, so Named is 15.
TEST(Formulas, VariablePropertiesBySuffix) {
    Camera cam(R"(<Integer Name="W"><Value>4</Value><Min>2</Min><Max>10</Max><Inc>2</Inc></Integer>
        <Enumeration Name="E"><EnumEntry Name="On"><Value>5</Value></EnumEntry><Value>5</Value>
        </Enumeration>
        <IntSwissKnife Name="Plain"><pVariable Name="W">W</pVariable>
          <Formula>W.Max * 100 + W.Min * 10 + W.Inc + W</Formula></IntSwissKnife>
        <IntSwissKnife Name="Named"><pVariable Name="M.Max">W</pVariable>
          <pVariable Name="X.Entry.On">E</pVariable><Formula>M.Max + X.Entry.On</Formula>
        </IntSwissKnife>)");
    EXPECT_EQ(cam.as<IInteger>("Plain")->GetValue(), 1026);
    EXPECT_EQ(cam.as<IInteger>("Named")->GetValue(), 15);
}

// Loading does not check the names in a formula; the unknown name raises an error only when K is
// evaluated.
TEST(Formulas, UnknownNameInAFormulaFailsOnlyWhenRead) {
    Camera cam(R"(<IntSwissKnife Name="K"><Formula>NOPE + 1</Formula></IntSwissKnife>)");
    EXPECT_THROW(cam.as<IInteger>("K")->GetValue(), GenICam::GenericException);
}

// Two nodes may share a name across the Standard and Custom namespaces. GetName() without the flag
// gives the bare name for both, while lookups need the Std:: or Cust:: prefix, which GetName(true)
// includes.
TEST(Names, SameNameInBothNameSpaces) {
    Camera cam(R"(<Integer Name="Gain" NameSpace="Standard"><Value>1</Value></Integer>
        <Integer Name="Gain" NameSpace="Custom"><Value>2</Value></Integer>)");
    NodeList_t nodes;
    cam.map->GetNodes(nodes);
    int count = 0;
    for (INode* n : nodes) {
        count += n->GetName() == "Gain";
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cam.as<IInteger>("Std::Gain")->GetValue(), 1);
    EXPECT_EQ(cam.as<IInteger>("Cust::Gain")->GetValue(), 2);
    EXPECT_EQ(cam.node("Std::Gain")->GetName(true).str(), "Std::Gain");
}

// "Sub" is passed to Camera as the second argument; I, listed under Sub, counts as a feature,
// while Hidden, listed nowhere, does not.
TEST(Features, ReachableFromRootAndPrincipalInterfaces) {
    Camera cam(R"(<Category Name="Sub"><pFeature>I</pFeature><pFeature>Device</pFeature></Category>
        <Integer Name="I"><Value>1</Value></Integer><Integer Name="Hidden"><Value>1</Value></Integer>)",
               "Sub");
    EXPECT_TRUE(cam.node("Root")->IsFeature());
    EXPECT_TRUE(cam.node("Sub")->IsFeature());
    EXPECT_TRUE(cam.node("I")->IsFeature());
    EXPECT_FALSE(cam.node("Hidden")->IsFeature());
    EXPECT_EQ(cam.node("I")->GetPrincipalInterfaceType(), intfIInteger);
    EXPECT_EQ(cam.node("Device")->GetPrincipalInterfaceType(), intfIPort);
    NodeList_t features;
    cam.as<ICategory>("Sub")->GetFeatures(features);
    ASSERT_EQ(features.size(), 2u);
    // features[1] is Device, a port, so it offers no IValue.
    EXPECT_EQ(dynamic_cast<IValue*>(features[1]), nullptr); // a port has no value
    // Asking a category for IInteger through as<> gives nullptr rather than throwing.
    EXPECT_EQ(cam.as<IInteger>("Sub"), nullptr);
}

} // namespace

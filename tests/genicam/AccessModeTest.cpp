// Access modes combine a node's own predicates with the modes of everything it reads.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace GenApi;
using enginetest::Camera;

namespace {

// Shared by every test. One and Zero are constant predicate values. Five registers share address 0
// on port Device and differ only in AccessMode, or in a predicate fixed at Zero that makes NIReg
// not implemented and NAReg not available.
const char* const kParts = R"(
  <Integer Name="One"><Value>1</Value></Integer>
  <Integer Name="Zero"><Value>0</Value></Integer>
  <IntReg Name="RW"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
  <IntReg Name="RO"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>
    <pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
  <IntReg Name="WO"><Address>0</Address><Length>4</Length><AccessMode>WO</AccessMode>
    <pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
  <IntReg Name="NIReg"><pIsImplemented>Zero</pIsImplemented><Address>0</Address><Length>4</Length>
    <AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
  <IntReg Name="NAReg"><pIsAvailable>Zero</pIsAvailable><Address>0</Address><Length>4</Length>
    <AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
)";

// One combination: `body` is appended to kParts, `node` is the node to query and `expected` is its
// combined mode.
struct AccessCase {
    const char* title;
    const char* body;
    const char* node;
    EAccessMode expected;
};

// gtest prints a parameter through this function, so failures and listings show the title instead
// of raw bytes.
void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.title;
}

class AccessTest : public ::testing::TestWithParam<AccessCase> {};

// Each case builds its own camera, so nodes named X in different bodies never meet.
TEST_P(AccessTest, CombinedMode) {
    const AccessCase& c = GetParam();
    Camera cam(std::string(kParts) + c.body);
    ASSERT_NE(cam.node(c.node), nullptr) << c.title;
    EXPECT_EQ(cam.node(c.node)->GetAccessMode(), c.expected) << c.title;
}

// A lock or an imposed mode narrows what the read node allows, and when nothing is left the result
// is NA (WO locked, or WO imposed on RO). NI from a read node wins over NA on the reader. A
// SwissKnife is at most RO and needs readable variables. An enumeration is NI or NA when no entry
// is implemented or available, but the one implemented entry B keeps it RW.
INSTANTIATE_TEST_SUITE_P(
    Combinations, AccessTest,
    ::testing::Values(
        AccessCase{"register RW", "", "RW", RW}, AccessCase{"register RO", "", "RO", RO},
        AccessCase{"register WO", "", "WO", WO},
        AccessCase{"literal value", R"(<Integer Name="X"><Value>3</Value></Integer>)", "X", RW},
        AccessCase{"pIsImplemented 0",
                   R"(<Integer Name="X"><pIsImplemented>Zero</pIsImplemented><pValue>RW</pValue>
                      </Integer>)",
                   "X", NI},
        AccessCase{"pIsAvailable 0",
                   R"(<Integer Name="X"><pIsAvailable>Zero</pIsAvailable><pValue>RW</pValue>
                      </Integer>)",
                   "X", NA},
        AccessCase{"pIsLocked on RW", R"(<Integer Name="X"><pIsLocked>One</pIsLocked>
                      <pValue>RW</pValue></Integer>)",
                   "X", RO},
        AccessCase{"pIsLocked on WO", R"(<Integer Name="X"><pIsLocked>One</pIsLocked>
                      <pValue>WO</pValue></Integer>)",
                   "X", NA},
        AccessCase{"pIsLocked 0", R"(<Integer Name="X"><pIsLocked>Zero</pIsLocked>
                      <pValue>RW</pValue></Integer>)",
                   "X", RW},
        AccessCase{"ImposedAccessMode RO on RW", R"(<Integer Name="X">
                      <ImposedAccessMode>RO</ImposedAccessMode><pValue>RW</pValue></Integer>)",
                   "X", RO},
        AccessCase{"ImposedAccessMode WO on RO gives NA", R"(<Integer Name="X">
                      <ImposedAccessMode>WO</ImposedAccessMode><pValue>RO</pValue></Integer>)",
                   "X", NA},
        AccessCase{"forwarding inherits NI",
                   R"(<Integer Name="X"><pValue>NIReg</pValue></Integer>)", "X", NI},
        AccessCase{"NI dominates NA", R"(<Integer Name="X"><pIsAvailable>Zero</pIsAvailable>
                      <pValue>NIReg</pValue></Integer>)",
                   "X", NI},
        AccessCase{"pMin register NI makes the value NI",
                   R"(<Integer Name="X"><pValue>RW</pValue><pMin>NIReg</pMin></Integer>)", "X", NI},
        AccessCase{"predicate node NA propagates",
                   R"(<Integer Name="X"><pIsImplemented>NAReg</pIsImplemented><pValue>RW</pValue>
                      </Integer>)",
                   "X", NA},
        AccessCase{"SwissKnife over readable variables is RO",
                   R"(<IntSwissKnife Name="K"><pVariable Name="V">RW</pVariable><Formula>V</Formula>
                      </IntSwissKnife>)",
                   "K", RO},
        AccessCase{"SwissKnife over a NI variable is NI",
                   R"(<IntSwissKnife Name="K"><pVariable Name="V">NIReg</pVariable>
                      <Formula>V</Formula></IntSwissKnife>)",
                   "K", NI},
        AccessCase{"SwissKnife over a WO variable is NA",
                   R"(<IntSwissKnife Name="K"><pVariable Name="V">WO</pVariable><Formula>V</Formula>
                      </IntSwissKnife>)",
                   "K", NA},
        AccessCase{"address from a NI node",
                   R"(<IntReg Name="X"><pAddress>NIReg</pAddress><Length>4</Length>
                      <AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>)",
                   "X", NI},
        AccessCase{"command over WO", R"(<Command Name="C"><pValue>WO</pValue>
                      <CommandValue>1</CommandValue></Command>)",
                   "C", WO},
        AccessCase{"category", R"(<Category Name="Cat"/>)", "Cat", RO},
        AccessCase{
            "enumeration without an implemented entry",
            R"(<Enumeration Name="E"><EnumEntry Name="A"><pIsImplemented>Zero</pIsImplemented>
                      <Value>0</Value></EnumEntry><pValue>RW</pValue></Enumeration>)",
            "E", NI},
        AccessCase{"enumeration without an available entry",
                   R"(<Enumeration Name="E"><EnumEntry Name="A"><pIsAvailable>Zero</pIsAvailable>
                      <Value>0</Value></EnumEntry><pValue>RW</pValue></Enumeration>)",
                   "E", NA},
        AccessCase{
            "enumeration whose current entry alone is NI",
            R"(<Enumeration Name="E"><EnumEntry Name="A"><pIsImplemented>Zero</pIsImplemented>
                      <Value>0</Value></EnumEntry><EnumEntry Name="B"><Value>1</Value></EnumEntry>
                      <pValue>RW</pValue></Enumeration>)",
            "E", RW}));

// The port's mode caps every register. RW under an RO port reads as RO, WO has no access left and
// gives NA, and an NA port gives NA throughout.
TEST(AccessPort, PortModeCapsRegisters) {
    Camera cam(kParts);
    // The mode is changed on the live camera, and the next queries already reflect it.
    cam.port.mode = RO;
    EXPECT_EQ(cam.node("RW")->GetAccessMode(), RO);
    EXPECT_EQ(cam.node("WO")->GetAccessMode(), NA);
    cam.port.mode = NA;
    EXPECT_EQ(cam.node("RW")->GetAccessMode(), NA);
}

TEST(AccessPort, UnconnectedPortIsNotAvailable) {
    // Loaded without a Camera, so no port is connected to Device.
    auto map = enginetest::Load(enginetest::Description(kParts));
    EXPECT_EQ(map->GetNode("RW")->GetAccessMode(), NA);
    // The mode is enforced as well as reported: reading throws.
    EXPECT_THROW(dynamic_cast<IInteger*>(map->GetNode("RW"))->GetValue(), GenICam::AccessException);
}

// Each access against the mode throws GenICam::AccessException, even ToString on a not-implemented
// node, while a permitted write to WO passes.
TEST(AccessChecks, ReadsAndWritesRespectTheMode) {
    Camera cam(kParts);
    EXPECT_THROW(cam.as<IInteger>("RO")->SetValue(1), GenICam::AccessException);
    EXPECT_THROW(cam.as<IInteger>("WO")->GetValue(), GenICam::AccessException);
    EXPECT_THROW(cam.as<IValue>("NIReg")->ToString(), GenICam::AccessException);
    EXPECT_NO_THROW(cam.as<IInteger>("WO")->SetValue(1));
}

} // namespace

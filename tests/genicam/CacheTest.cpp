// Caching modes and invalidation, observed as transfers on a counting port.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace GenApi;
using enginetest::Camera;

namespace {

// Every register built here is a 4-byte little-endian IntReg at 0x10 with the given Cachable mode;
// extra is spliced in before Endianess to add elements such as pInvalidator or PollingTime.
std::string reg(const char* name, const char* caching, const char* extra = "") {
    return std::string("<IntReg Name=\"") + name +
           "\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
           "<pPort>Device</pPort><Cachable>" +
           caching + "</Cachable>" + extra + "<Endianess>LittleEndian</Endianess></IntReg>";
}

// Two reads cost one transfer; the write goes to the port and also updates the cache, so the read
// after it returns 5 with no new read.
TEST(Cache, WriteThroughServesReadsAndWritesFromTheCache) {
    Camera cam(reg("R", "WriteThrough"));
    auto* r = cam.as<IInteger>("R");
    r->GetValue();
    r->GetValue();
    EXPECT_EQ(cam.port.reads, 1);
    r->SetValue(5);
    EXPECT_EQ(r->GetValue(), 5);
    EXPECT_EQ(cam.port.reads, 1);
    EXPECT_EQ(cam.port.writes, 1);
}

// The write leaves the cache empty, so the following read fetches again and the count rises to 2.
TEST(Cache, WriteAroundReadsAgainAfterAWrite) {
    Camera cam(reg("R", "WriteAround"));
    auto* r = cam.as<IInteger>("R");
    r->GetValue();
    r->GetValue();
    EXPECT_EQ(cam.port.reads, 1);
    r->SetValue(5);
    EXPECT_EQ(r->GetValue(), 5);
    EXPECT_EQ(cam.port.reads, 2);
}

TEST(Cache, NoCacheAlwaysReads) {
    Camera cam(reg("R", "NoCache"));
    auto* r = cam.as<IInteger>("R");
    r->GetValue();
    r->GetValue();
    EXPECT_EQ(cam.port.reads, 2);
}

// put32le changes the memory without a transfer, so the cached 0 still shows at first. The second
// argument of GetValue and ToString bypasses the cache: reads 2 and 3 fetch 9 and store it, so the
// last plain read is served from the cache and the count stays 3.
TEST(Cache, IgnoreCacheReadsThroughAndRefreshes) {
    Camera cam(reg("R", "WriteThrough"));
    auto* r = cam.as<IInteger>("R");
    EXPECT_EQ(r->GetValue(), 0);
    cam.port.put32le(0x10, 9);
    EXPECT_EQ(r->GetValue(), 0);
    EXPECT_EQ(r->GetValue(false, true), 9);
    EXPECT_EQ(cam.as<IValue>("R")->ToString(false, true).str(), "9");
    EXPECT_EQ(r->GetValue(), 9);
    EXPECT_EQ(cam.port.reads, 3);
}

TEST(Cache, WritingASelectorInvalidatesTheRegistersItAddresses) {
    // pIndex with Offset 4 moves R's address by 4 per step of Sel: Sel 0 reads 0x10 (value 1), Sel
    // 1 reads 0x14 (value 2).
    Camera cam(R"(<Integer Name="Sel"><Value>0</Value></Integer>
        <IntReg Name="R"><Address>0x10</Address><pIndex Offset="4">Sel</pIndex><Length>4</Length>
        <AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
        <Integer Name="V"><pValue>R</pValue></Integer>)");
    cam.port.put32le(0x10, 1);
    cam.port.put32le(0x14, 2);
    EXPECT_EQ(cam.as<IInteger>("V")->GetValue(), 1);
    cam.as<IInteger>("Sel")->SetValue(1);
    EXPECT_EQ(cam.as<IInteger>("V")->GetValue(), 2);
    // One fetch per index: writing Sel must drop V's cached value, or V would still show 1.
    EXPECT_EQ(cam.port.reads, 2);
}

// A names B as its invalidator, so writing B through BFeature drops A's cache and the next read of
// A is the one extra transfer.
TEST(Cache, InvalidatorDropsTheCache) {
    Camera cam(
        reg("A", "WriteThrough", "<pInvalidator>B</pInvalidator>") +
        R"(<IntReg Name="B"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
                  <pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
                  <Integer Name="BFeature"><pValue>B</pValue></Integer>)");
    auto* a = cam.as<IInteger>("A");
    a->GetValue();
    a->GetValue();
    EXPECT_EQ(cam.port.reads, 1);
    cam.as<IInteger>("BFeature")->SetValue(3);
    a->GetValue();
    EXPECT_EQ(cam.port.reads, 2);
}

// Sel lists R in pSelected, so a write to Sel drops R's cached value.
TEST(Cache, WritingASelectorInvalidatesItsSelectedFeatures) {
    Camera cam(reg("R", "WriteThrough") + R"(<Integer Name="Sel"><pSelected>R</pSelected>
        <Value>0</Value></Integer>)");
    auto* r = cam.as<IInteger>("R");
    r->GetValue();
    r->GetValue();
    EXPECT_EQ(cam.port.reads, 1);
    cam.as<IInteger>("Sel")->SetValue(1);
    r->GetValue();
    EXPECT_EQ(cam.port.reads, 2);
}

// Poll times add up: 50 ms stays under the 100 ms PollingTime and the cache holds, while another
// 60 ms makes 110 ms and the next read fetches again.
TEST(Cache, PollingTimeAgesTheCache) {
    Camera cam(reg("R", "WriteThrough", "<PollingTime>100</PollingTime>"));
    auto* r = cam.as<IInteger>("R");
    r->GetValue();
    cam.map->Poll(50);
    r->GetValue();
    EXPECT_EQ(cam.port.reads, 1);
    cam.map->Poll(60);
    r->GetValue();
    EXPECT_EQ(cam.port.reads, 2);
}

// Invalidating V also drops the value cached for R, since the read goes to the port;
// InvalidateNodes does the same for the whole map.
TEST(Cache, InvalidateNodeAndNodeMap) {
    Camera cam(reg("R", "WriteThrough") + R"(<Integer Name="V"><pValue>R</pValue></Integer>)");
    auto* v = cam.as<IInteger>("V");
    v->GetValue();
    cam.node("V")->InvalidateNode();
    v->GetValue();
    EXPECT_EQ(cam.port.reads, 2);
    cam.map->InvalidateNodes();
    v->GetValue();
    EXPECT_EQ(cam.port.reads, 3);
}

// If the value written for Once were kept in the cache, ToString would still show Once; since
// put32le bypasses the port, only a fresh read can see the device's 0 and show Off.
TEST(Cache, SelfClearingEntryIsNotKept) {
    Camera cam(reg("R", "WriteThrough") + R"(<Enumeration Name="Auto">
        <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
        <EnumEntry Name="Once"><Value>1</Value><IsSelfClearing>Yes</IsSelfClearing></EnumEntry>
        <pValue>R</pValue></Enumeration>)");
    auto* e = cam.as<IValue>("Auto");
    e->FromString("Once");
    cam.port.put32le(0x10, 0); // the device falls back by itself
    EXPECT_EQ(e->ToString().str(), "Off");
}

} // namespace

// The node-map reference: loading, attaching with a reference counter, connecting a port.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace GenApi;
using enginetest::Description;

namespace {

const std::string kXml = Description("<Integer Name=\"I\"><Value>5</Value></Integer>", "I");

std::string description(const GenICam::GenericException& e) {
    return e.GetDescription();
}

// Before any load the reference holds no map, and node access throws with exactly this
// description.
TEST(NodeMapRef, NotLoadedReferenceReportsFeatureNotPresent) {
    CNodeMapRef ref;
    try {
        ref._GetNode("I");
        FAIL();
    } catch (const GenICam::GenericException& e) {
        EXPECT_EQ(description(e), "Feature not present (reference not valid)");
    }
}

// A reference loads at most once; a second load throws rather than replacing the map.
TEST(NodeMapRef, LoadingTwiceReportsNodeMapAlreadyCreated) {
    CNodeMapRef ref;
    ref._LoadXMLFromString(kXml.c_str());
    try {
        ref._LoadXMLFromString(kXml.c_str());
        FAIL();
    } catch (const GenICam::GenericException& e) {
        EXPECT_EQ(description(e), "Node map already created");
    }
}

// The copy shares the attached map through the counter passed to _Attach, so deleting the original
// keeps the map alive for the copy until _Destroy unloads it.
TEST(NodeMapRef, AttachSharesTheMapUntilTheLastReference) {
    CNodeMapFactory factory(ContentType_Xml, kXml.data(), kXml.size(), CacheUsage_Automatic, false);
    auto* ref = new CNodeMapRefT<CGeneric_XMLLoaderParams>("Device");
    ref->_Attach(factory.CreateNodeMap("Device"), "Device", new int(0));
    CNodeMapRef copy(*ref);
    delete ref;
    ASSERT_TRUE(copy._IsLoaded());
    EXPECT_EQ(dynamic_cast<IInteger*>(copy._GetNode("I"))->GetValue(), 5);
    EXPECT_EQ(copy._GetDeviceName().str(), "Device");
    copy._Destroy();
    EXPECT_FALSE(copy._IsLoaded());
}

// _Connect binds the port to the description's Device port and returns true; a description without
// any Port node gives false.
TEST(NodeMapRef, ConnectFindsTheDefaultPort) {
    enginetest::MemoryPort port;
    CNodeMapRef ref;
    ref._LoadXMLFromString(kXml.c_str());
    EXPECT_TRUE(ref._Connect(&port));
    EXPECT_EQ(static_cast<INodeMap*>(ref)->GetNode("Device")->GetAccessMode(), RW);

    std::string noPort = "<?xml version=\"1.0\"?><RegisterDescription ModelName=\"M\" "
                         "VendorName=\"V\"><Category Name=\"Root\"/></RegisterDescription>";
    CNodeMapRef other;
    other._LoadXMLFromString(noPort.c_str());
    EXPECT_FALSE(other._Connect(&port));
}

// GetNodes lists nodes in document order, each enumeration entry right after its enumeration under
// the name EnumEntry_E_A, with Root first and Device last.
TEST(NodeMapRef, NodesInDocumentOrderWithEntries) {
    auto map = enginetest::Load(Description(
        "<Enumeration Name=\"E\"><EnumEntry Name=\"A\"><Value>0</Value></EnumEntry>"
        "<Value>0</Value></Enumeration><Integer Name=\"Z\"><Value>0</Value></Integer>"));
    NodeList_t nodes;
    map->GetNodes(nodes);
    std::vector<std::string> names;
    for (INode* n : nodes) {
        names.push_back(n->GetName().str());
    }
    std::vector<std::string> expected = {"Root", "E", "EnumEntry_E_A", "Z", "Device"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(nodes[2]->GetPrincipalInterfaceType(), intfIEnumEntry);
}

} // namespace

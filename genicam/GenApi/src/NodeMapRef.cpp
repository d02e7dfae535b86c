/*
 * Implements a shared, reference-counted handle to a node map. Copies share one INodeMap and one
 * heap int counter: _Attach adds the first reference, copying adds one, and _Destroy removes one
 * and deletes both map and counter once it reaches zero. The load helpers build the map through
 * CNodeMapFactory from a string, a ZIP buffer or a file. Every accessor goes through checked(),
 * which throws AccessException while no map is attached.
 */
#include "GenApi/NodeMapRef.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace GenApi_3_2 {
namespace detail {

NodeMapRefBase::NodeMapRefBase(const gcstring& DeviceName) : m_deviceName(DeviceName) {}

// Copying an empty handle leaves the map and counter null and counts nothing.
NodeMapRefBase::NodeMapRefBase(const NodeMapRefBase& other)
    : m_map(other.m_map), m_refCount(other.m_refCount), m_deviceName(other.m_deviceName) {
    if (m_refCount) {
        ++*m_refCount;
    }
}

NodeMapRefBase& NodeMapRefBase::operator=(const NodeMapRefBase& other) {
    // Without this guard, _Destroy could delete the shared map and counter before they are copied
    // back from the same object.
    if (this != &other) {
        // The old reference is dropped before the new one is taken, so a handle never counts
        // toward two maps.
        _Destroy();
        m_map = other.m_map;
        m_refCount = other.m_refCount;
        m_deviceName = other.m_deviceName;
        if (m_refCount) {
            ++*m_refCount;
        }
    }
    return *this;
}

NodeMapRefBase::~NodeMapRefBase() {
    _Destroy();
}

void NodeMapRefBase::_Attach(INodeMap* pNodeMap, const gcstring& DeviceName, int* pRefCount) {
    // A handle holds at most one map; loading again into a filled handle throws.
    if (m_map != nullptr) {
        GCTHROW(RuntimeException, "Node map already created");
    }
    if (pNodeMap == nullptr || pRefCount == nullptr) {
        GCTHROW(InvalidArgumentException, "Attach needs a node map and a reference counter");
    }
    m_map = pNodeMap;
    m_refCount = pRefCount;
    m_deviceName = DeviceName;
    // load passes a counter starting at 0, so the first attach brings it to 1.
    ++*m_refCount;
}

void NodeMapRefBase::_Destroy() {
    // When the last reference goes, the counter is deleted together with the map it counted.
    if (m_refCount != nullptr && --*m_refCount <= 0) {
        delete m_map;
        delete m_refCount;
    }
    // Clearing both pointers lets _Destroy run again, from operator= and then the destructor,
    // without decrementing twice.
    m_map = nullptr;
    m_refCount = nullptr;
}

void NodeMapRefBase::load(EContentType_t type, const void* data, std::size_t size) {
    if (m_map != nullptr) {
        GCTHROW(RuntimeException, "Node map already created");
    }
    CNodeMapFactory factory(type, data, size);
    // If CreateNodeMap throws, nothing is attached and no counter is allocated.
    INodeMap* map = factory.CreateNodeMap(m_deviceName);
    _Attach(map, m_deviceName, new int(0));
}

void NodeMapRefBase::_LoadXMLFromString(const gcstring& Xml) {
    // Exactly Xml.size() bytes are passed; the terminating zero is not included.
    load(ContentType_Xml, Xml.c_str(), Xml.size());
}

void NodeMapRefBase::_LoadXMLFromZIPData(const void* pData, std::size_t Size) {
    load(ContentType_ZippedXml, pData, Size);
}

void NodeMapRefBase::_LoadXMLFromFile(const gcstring& FileName) {
    std::ifstream in(FileName.c_str(), std::ios::binary);
    if (!in) {
        GCTHROW(FileNotFoundException, "Cannot open the description file '%s'", FileName.c_str());
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file is taken as ZIP when its first two bytes are 'P' and 'K'; anything else, including a
    // file shorter than two bytes, is loaded as plain XML.
    bool zipped = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K';
    load(zipped ? ContentType_ZippedXml : ContentType_Xml, bytes.data(), bytes.size());
}

// All accessors below go through here, so a handle with no map throws instead of dereferencing
// null.
INodeMap* NodeMapRefBase::checked() const {
    if (m_map == nullptr) {
        GCTHROW(AccessException, "Feature not present (reference not valid)");
    }
    return m_map;
}

bool NodeMapRefBase::_Connect(IPort* pPort, const gcstring& PortName) {
    return checked()->Connect(pPort, PortName);
}

bool NodeMapRefBase::_Connect(IPort* pPort) {
    return checked()->Connect(pPort);
}

INode* NodeMapRefBase::_GetNode(const gcstring& Name) const {
    return checked()->GetNode(Name);
}

gcstring NodeMapRefBase::_GetDeviceName() const {
    return checked()->GetDeviceName();
}

} // namespace detail
} // namespace GenApi_3_2

#pragma once

#include "GenApi/INodeMap.h"
#include "GenApi/NodeMapFactory.h"

#include <GCBase/Exception.h>

namespace GenApi_3_2 {

// Loader parameters of the generic XML loader (no options of its own).
struct CGeneric_XMLLoaderParams {};

namespace detail {
// Shared body of every node-map reference.
class GENAPI_API NodeMapRefBase {
public:
    explicit NodeMapRefBase(const gcstring& DeviceName);
    // Copies share the node map; the last reference deletes it.
    NodeMapRefBase(const NodeMapRefBase& other);
    NodeMapRefBase& operator=(const NodeMapRefBase& other);
    ~NodeMapRefBase();

    // Takes ownership of the node map and of the counter (allocated with new).
    void _Attach(INodeMap* pNodeMap, const gcstring& DeviceName, int* pRefCount);
    // Drops this reference; the node map is deleted with the last one.
    void _Destroy();
    // Build the node map from plain XML text, zipped XML or a file (zipped when it starts
    // with "PK"). Raise RuntimeException when a node map is loaded already, what
    // CNodeMapFactory::CreateNodeMap raises, and FileNotFoundException for a file that
    // cannot be opened.
    void _LoadXMLFromString(const gcstring& Xml);
    void _LoadXMLFromZIPData(const void* pData, std::size_t Size);
    void _LoadXMLFromFile(const gcstring& FileName);
    // The node map's Connect, GetNode and GetDeviceName; raise AccessException when no
    // node map is loaded.
    bool _Connect(IPort* pPort, const gcstring& PortName);
    bool _Connect(IPort* pPort);
    INode* _GetNode(const gcstring& Name) const;
    gcstring _GetDeviceName() const;
    // Whether a node map is loaded; the node map, or null.
    bool _IsLoaded() const { return m_map != nullptr; }
    INodeMap* _Ptr() const { return m_map; }
    operator INodeMap*() const { return m_map; }

private:
    void load(EContentType_t type, const void* data, std::size_t size);
    INodeMap* checked() const;

    INodeMap* m_map = nullptr;
    int* m_refCount = nullptr;
    gcstring m_deviceName;
};
} // namespace detail

template <class TLoaderParams>
class CNodeMapRefT : public detail::NodeMapRefBase {
public:
    explicit CNodeMapRefT(const gcstring& DeviceName = "Device") : NodeMapRefBase(DeviceName) {}
};

using CNodeMapRef = CNodeMapRefT<CGeneric_XMLLoaderParams>;

} // namespace GenApi_3_2

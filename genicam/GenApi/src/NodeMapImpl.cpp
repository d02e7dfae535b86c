/*
 * Builds the node map from a loaded Store and answers INodeMap calls by looking names up in the
 * store and forwarding to the engine. A node's Id indexes both m_store.nodes and m_nodes, because
 * the constructor creates one interface object per store node in the same order.
 */
#include "NodeMapImpl.h"

#include "Nodes.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {

NodeMapImpl::NodeMapImpl(Store&& store, const gcstring& deviceName)
    : m_store(std::move(store)), m_engine(m_store), m_deviceName(deviceName) {
    m_nodes.reserve(m_store.nodes.size());
    for (Id id = 0; id < m_store.nodes.size(); ++id) {
        // Pushing in id order keeps m_nodes[id] the object for store node id.
        m_nodes.push_back(MakeNode(*this, id));
    }
}

NodeMapImpl::~NodeMapImpl() = default;

INode* NodeMapImpl::nodeAt(Id id) const {
    return m_nodes[id].get();
}

void NodeMapImpl::GetNodes(NodeList_t& nodes) const {
    nodes.clear();
    nodes.reserve(m_nodes.size());
    for (const auto& n : m_nodes) {
        nodes.push_back(n.get());
    }
}

INode* NodeMapImpl::GetNode(const gcstring& name) const {
    Id id = m_store.find(name.str());
    // An unknown name yields nullptr rather than an exception.
    return id == kNone ? nullptr : m_nodes[id].get();
}

bool NodeMapImpl::Connect(IPort* port, const gcstring& portName) {
    Id id = m_store.find(portName.str());
    // Returns false, connecting nothing, for an unknown name or a node that is not a Port.
    if (id == kNone || m_store.nodes[id].kind != Kind::Port) {
        return false;
    }
    m_engine.connect(id, port);
    // All nodes are invalidated after connecting, so values cached earlier are not served as the
    // new port's values.
    m_engine.invalidateAll();
    return true;
}

void NodeMapImpl::InvalidateNodesOfEvent(const gcstring& eventID) {
    // The event id is passed through NormalizeEventID before the engine looks it up.
    m_engine.invalidateEvent(NormalizeEventID(eventID.str()));
}

bool NodeMapImpl::Connect(IPort* port) {
    // Without a name, the port node named "Device" is used.
    return Connect(port, "Device");
}

} // namespace detail
} // namespace GenApi_3_2

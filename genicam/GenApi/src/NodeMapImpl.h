// The node map: owns the store, the engine and one interface object per node.
#pragma once

#include "Engine.h"
#include "Store.h"

#include "GenApi/INodeMap.h"

#include <memory>
#include <vector>

namespace GenApi_3_2 {
namespace detail {

class NodeBase;

class NodeMapImpl : public INodeMap {
public:
    NodeMapImpl(Store&& store, const gcstring& deviceName);
    ~NodeMapImpl() override;

    void GetNodes(NodeList_t& nodes) const override;
    INode* GetNode(const gcstring& name) const override;
    gcstring GetDeviceName() const override { return m_deviceName; }
    std::size_t GetNumNodes() const override { return m_nodes.size(); }
    bool Connect(IPort* port, const gcstring& portName) override;
    bool Connect(IPort* port) override;
    void InvalidateNodes() override { m_engine.invalidateAll(); }
    void Poll(int64_t elapsed) override { m_engine.poll(elapsed); }
    void InvalidateNodesOfEvent(const gcstring& eventID) override;

    Engine& engine() { return m_engine; }
    const Store& store() const { return m_store; }
    // id must be a valid index into m_nodes; there is no bounds check.
    INode* nodeAt(Id id) const;

private:
    // Declared before m_engine on purpose: the engine is constructed from this store, and members
    // are initialized in declaration order.
    Store m_store;
    Engine m_engine;
    gcstring m_deviceName;
    // Entry id is the interface object for store node id; the map owns them all.
    std::vector<std::unique_ptr<NodeBase>> m_nodes;
};

} // namespace detail
} // namespace GenApi_3_2

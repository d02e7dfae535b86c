#pragma once

#include "GenApi/INode.h"
#include "GenApi/IPort.h"

namespace GenApi_3_2 {

class GENAPI_API INodeMap {
public:
    virtual ~INodeMap() = default;
    // Every node (enumeration entries included), in document order.
    virtual void GetNodes(NodeList_t& Nodes) const = 0;
    // The node of that name ("Std::"/"Cust::" prefixes allowed), or null.
    virtual INode* GetNode(const gcstring& Name) const = 0;
    // The device name given when the node map was created.
    virtual gcstring GetDeviceName() const = 0;
    // The number of nodes, enumeration entries included.
    virtual std::size_t GetNumNodes() const = 0;
    // Connects an outside register space to the Port node of that name; false when there
    // is no such port.
    virtual bool Connect(IPort* pPort, const gcstring& PortName) = 0;
    // Connects to the default port node "Device".
    virtual bool Connect(IPort* pPort) = 0;
    // Drops every cached register value: the next reads go to the device.
    virtual void InvalidateNodes() = 0;
    // A device event arrived: drops the cache of every node whose EventID is EventID (hex
    // digits, any case, with or without 0x and leading zeros), and of the nodes that depend
    // on them.
    virtual void InvalidateNodesOfEvent(const gcstring& EventID) = 0;
    // Advances time for polled nodes; those whose PollingTime has passed drop their cache.
    virtual void Poll(int64_t ElapsedTime) = 0;
};

} // namespace GenApi_3_2

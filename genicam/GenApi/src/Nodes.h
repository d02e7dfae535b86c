// The interface objects of nodes. Each is a thin view that forwards to the engine; the
// class chosen for a node kind decides which interfaces a dynamic_cast finds.
#pragma once

#include "NodeMapImpl.h"

#include "GenApi/Pointer.h"

#include <memory>

namespace GenApi_3_2 {
namespace detail {

// INode is a virtual base, so classes that mix several interfaces share one INode subobject and a
// cast to INode is unambiguous.
class NodeBase : virtual public INode {
public:
    NodeBase(NodeMapImpl& map, Id id) : m_map(map), m_id(id) {}

    EAccessMode GetAccessMode() const override;
    gcstring GetName(bool FullQualified = false) const override;
    ENameSpace GetNameSpace() const override { return data().nameSpace; }
    gcstring GetDisplayName() const override;
    gcstring GetToolTip() const override;
    gcstring GetDescription() const override;
    EVisibility GetVisibility() const override { return data().visibility; }
    bool IsFeature() const override { return data().isFeature; }
    bool IsDeprecated() const override { return data().deprecated; }
    EInterfaceType GetPrincipalInterfaceType() const override;
    ECachingMode GetCachingMode() const override { return data().caching; }
    int64_t GetPollingTime() const override { return data().pollingTime; }
    gcstring GetNodeKind() const override;
    INodeMap* GetNodeMap() const override { return &m_map; }
    void InvalidateNode() override;
    void GetSelectedFeatures(NodeList_t& nodes) const override;
    gcstring GetEventID() const override { return store().str(data().eventID).c_str(); }
    // A port counts as a chunk port when the kChunkPort bit is set in its flags.
    bool IsChunkPort() const override { return (data().portFlags & kChunkPort) != 0; }

protected:
    // The node record is looked up by id on every call rather than copied into the object.
    const Node& data() const { return m_map.store().nodes[m_id]; }
    const Store& store() const { return m_map.store(); }
    Engine& engine() const { return m_map.engine(); }

    // The map owns this object, so the reference stays valid for the whole lifetime of the node.
    NodeMapImpl& m_map;
    Id m_id;
};

class ValueNode : public NodeBase, virtual public IValue {
public:
    using NodeBase::NodeBase;
    // Gives IValue users the INode view of the same object.
    INode* GetNode() override { return this; }
    gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override;
};

// IRegister over any register node (IntReg, FloatReg, StringReg, Register ...).
class RegisterAccess : virtual public IRegister {
public:
    // RegisterAccess has its own map and id because it does not derive from NodeBase; the register
    // classes below pass it the same map and id as their node base.
    RegisterAccess(NodeMapImpl& map, Id id) : m_regMap(map), m_regId(id) {}
    void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) override;
    void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false,
             bool IgnoreCache = false) override;
    int64_t GetLength() override;
    int64_t GetAddress() override;

private:
    NodeMapImpl& m_regMap;
    Id m_regId;
};

class IntegerNode : public ValueNode, virtual public IInteger {
public:
    using ValueNode::ValueNode;
    void SetValue(int64_t Value, bool Verify = true) override;
    int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override;
    int64_t GetMin() override;
    int64_t GetMax() override;
    int64_t GetInc() override;
    ERepresentation GetRepresentation() override;
    gcstring GetUnit() const override;
};

// Offers IInteger and IRegister on one object; both bases get the same map and id.
class IntRegNode : public IntegerNode, public RegisterAccess {
public:
    IntRegNode(NodeMapImpl& map, Id id) : IntegerNode(map, id), RegisterAccess(map, id) {}
};

class FloatNode : public ValueNode, virtual public IFloat {
public:
    using ValueNode::ValueNode;
    void SetValue(double Value, bool Verify = true) override;
    double GetValue(bool Verify = false, bool IgnoreCache = false) override;
    double GetMin() override;
    double GetMax() override;
    bool HasInc() override;
    double GetInc() override;
    ERepresentation GetRepresentation() override;
    gcstring GetUnit() const override;
    EDisplayNotation GetDisplayNotation() const override {
        return store().numberOf(data()).notation;
    }
    int64_t GetDisplayPrecision() const override { return store().numberOf(data()).precision; }
};

// Offers IFloat and IRegister on one object, built like IntRegNode.
class FloatRegNode : public FloatNode, public RegisterAccess {
public:
    FloatRegNode(NodeMapImpl& map, Id id) : FloatNode(map, id), RegisterAccess(map, id) {}
};

class BooleanNode : public ValueNode, virtual public IBoolean {
public:
    using ValueNode::ValueNode;
    void SetValue(bool Value, bool Verify = true) override;
    bool GetValue(bool Verify = false, bool IgnoreCache = false) override;
};

class CommandNode : public ValueNode, virtual public ICommand {
public:
    using ValueNode::ValueNode;
    void Execute(bool Verify = true) override;
    bool IsDone(bool Verify = true) override;
};

class StringNode : public ValueNode, virtual public IString {
public:
    using ValueNode::ValueNode;
    void SetValue(const gcstring& Value, bool Verify = true) override;
    gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override;
    int64_t GetMaxLength() override;
};

// Offers IString and IRegister on one object; its GetMaxLength returns the register length.
class StringRegNode : public StringNode, public RegisterAccess {
public:
    StringRegNode(NodeMapImpl& map, Id id) : StringNode(map, id), RegisterAccess(map, id) {}
};

// A plain register offers IValue and IRegister but no typed value interface.
class RegisterNode : public ValueNode, public RegisterAccess {
public:
    RegisterNode(NodeMapImpl& map, Id id) : ValueNode(map, id), RegisterAccess(map, id) {}
};

class EnumEntryNode : public ValueNode, virtual public IEnumEntry {
public:
    using ValueNode::ValueNode;
    // An entry's value comes from the store without any access check.
    int64_t GetValue() override { return store().entryOf(data()).value; }
    gcstring GetSymbolic() const override;
    double GetNumericValue() override;
    bool IsSelfClearing() override { return store().entryOf(data()).selfClearing; }
};

class EnumerationNode : public ValueNode, virtual public IEnumeration {
public:
    using ValueNode::ValueNode;
    void GetSymbolics(StringList_t& Symbolics) override;
    void GetEntries(NodeList_t& Entries) override;
    void SetIntValue(int64_t Value, bool Verify = true) override;
    int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override;
    IEnumEntry* GetEntryByName(const gcstring& Symbolic) override;
    IEnumEntry* GetEntry(int64_t IntValue) override;
    IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override;
};

// Categories derive from ValueNode, so a cast to IValue also succeeds for them.
class CategoryNode : public ValueNode, virtual public ICategory {
public:
    using ValueNode::ValueNode;
    void GetFeatures(NodeList_t& Features) const override;
};

// Ports derive from NodeBase, not ValueNode, so they offer no IValue.
class PortNode : public NodeBase, virtual public IPort {
public:
    using NodeBase::NodeBase;
    void Read(void* pBuffer, int64_t Address, int64_t Length) override;
    void Write(const void* pBuffer, int64_t Address, int64_t Length) override;
};

// PlainNode offers INode only.
class PlainNode : public NodeBase {
public:
    using NodeBase::NodeBase;
};

// Returns the interface object for node id, with its class chosen by the node's kind.
std::unique_ptr<NodeBase> MakeNode(NodeMapImpl& map, Id id);

} // namespace detail
} // namespace GenApi_3_2

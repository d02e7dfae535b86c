/*
 * Implements the node interface classes as thin views: each keeps its map and node id, reads fixed
 * attributes from the Store and passes value access to the Engine. Value getters first ask the
 * engine to require readable access and setters to require writable access, then forward, so a
 * node in the wrong access mode throws before any value work. MakeNode at the end picks the class
 * for a node from its kind's principal interface and whether that kind offers IRegister.
 */
#include "Nodes.h"

#include <GCBase/Exception.h>

namespace GenApi_3_2 {
namespace detail {

// --- NodeBase -----------------------------------------------------------------------------

EAccessMode NodeBase::GetAccessMode() const {
    // The access mode is asked of the engine on each call, not stored in the node.
    return engine().access(m_id);
}

gcstring NodeBase::GetName(bool FullQualified) const {
    const std::string& name = m_map.store().nameOf(m_id);
    if (!FullQualified) {
        return name;
    }
    // A fully qualified name gets the prefix from the name space: node Gain in Standard gives
    // "Std::Gain", in any other name space "Cust::Gain".
    return (data().nameSpace == Standard ? "Std::" : "Cust::") + name;
}

gcstring NodeBase::GetDisplayName() const {
    return m_map.store().str(data().displayName);
}
gcstring NodeBase::GetToolTip() const {
    return m_map.store().str(data().toolTip);
}
gcstring NodeBase::GetDescription() const {
    return m_map.store().str(data().description);
}
EInterfaceType NodeBase::GetPrincipalInterfaceType() const {
    return PrincipalInterface(data().kind);
}
gcstring NodeBase::GetNodeKind() const {
    return KindName(data().kind);
}
void NodeBase::InvalidateNode() {
    engine().invalidate(m_id);
}

void NodeBase::GetSelectedFeatures(NodeList_t& nodes) const {
    nodes.clear();
    // Selected ids are turned into interface objects in their stored order.
    for (Id id : data().selected) {
        nodes.push_back(m_map.nodeAt(id));
    }
}

// --- ValueNode ----------------------------------------------------------------------------

gcstring ValueNode::ToString(bool, bool IgnoreCache) {
    // The access check comes first, so an unreadable node throws instead of producing text.
    engine().requireReadable(m_id);
    return engine().toString(m_id, IgnoreCache);
}

void ValueNode::FromString(const gcstring& ValueStr, bool Verify) {
    engine().requireWritable(m_id);
    engine().fromString(m_id, ValueStr.str(), Verify);
}

bool ValueNode::IsValueCacheValid() const {
    return engine().cacheValid(m_id);
}

// --- RegisterAccess -----------------------------------------------------------------------

void RegisterAccess::Set(const uint8_t* pBuffer, int64_t Length, bool) {
    Engine& e = m_regMap.engine();
    e.requireWritable(m_regId);
    std::int64_t len = e.registerLength(m_regId);
    // A write may be shorter than the register but not longer: a 4-byte register accepts Length 0
    // to 4, while 5, a negative length or a null buffer throws.
    if (pBuffer == nullptr || Length < 0 || Length > len) {
        GCTHROW(InvalidArgumentException,
                "Register '%s': cannot write %lld bytes into a register of %lld bytes",
                e.name(m_regId).c_str(), static_cast<long long>(Length),
                static_cast<long long>(len));
    }
    e.writeRegister(m_regId, pBuffer, Length);
}

void RegisterAccess::Get(uint8_t* pBuffer, int64_t Length, bool, bool IgnoreCache) {
    Engine& e = m_regMap.engine();
    e.requireReadable(m_regId);
    std::int64_t len = e.registerLength(m_regId);
    // A read must match the register length exactly: a 4-byte register with Length 2 or 8 throws.
    if (pBuffer == nullptr || Length != len) {
        GCTHROW(InvalidArgumentException,
                "Register '%s': a read must take exactly its %lld bytes, not %lld",
                e.name(m_regId).c_str(), static_cast<long long>(len),
                static_cast<long long>(Length));
    }
    e.readRegister(m_regId, pBuffer, Length, IgnoreCache);
}

int64_t RegisterAccess::GetLength() {
    return m_regMap.engine().registerLength(m_regId);
}
int64_t RegisterAccess::GetAddress() {
    return m_regMap.engine().registerAddress(m_regId);
}

// --- IntegerNode --------------------------------------------------------------------------

void IntegerNode::SetValue(int64_t Value, bool Verify) {
    engine().requireWritable(m_id);
    engine().setInt(m_id, Value, Verify);
}

int64_t IntegerNode::GetValue(bool, bool IgnoreCache) {
    engine().requireReadable(m_id);
    return engine().getInt(m_id, IgnoreCache);
}

int64_t IntegerNode::GetMin() {
    return engine().intMin(m_id);
}
int64_t IntegerNode::GetMax() {
    return engine().intMax(m_id);
}
int64_t IntegerNode::GetInc() {
    return engine().intInc(m_id);
}
ERepresentation IntegerNode::GetRepresentation() {
    ERepresentation r = store().numberOf(data()).representation;
    // An undefined representation is reported as PureNumber.
    return r == _UndefinedRepresentation ? PureNumber : r;
}
gcstring IntegerNode::GetUnit() const {
    return store().str(store().numberOf(data()).unit);
}

// --- FloatNode ----------------------------------------------------------------------------

void FloatNode::SetValue(double Value, bool Verify) {
    engine().requireWritable(m_id);
    engine().setFloat(m_id, Value, Verify);
}

double FloatNode::GetValue(bool, bool IgnoreCache) {
    engine().requireReadable(m_id);
    return engine().getFloat(m_id, IgnoreCache);
}

double FloatNode::GetMin() {
    return engine().floatMin(m_id);
}
double FloatNode::GetMax() {
    return engine().floatMax(m_id);
}
bool FloatNode::HasInc() {
    return engine().floatHasInc(m_id);
}
double FloatNode::GetInc() {
    return engine().floatInc(m_id);
}
ERepresentation FloatNode::GetRepresentation() {
    ERepresentation r = store().numberOf(data()).representation;
    return r == _UndefinedRepresentation ? PureNumber : r;
}
gcstring FloatNode::GetUnit() const {
    return store().str(store().numberOf(data()).unit);
}

// --- BooleanNode, CommandNode, StringNode ----------------------------------------------------

void BooleanNode::SetValue(bool Value, bool Verify) {
    engine().requireWritable(m_id);
    engine().setBool(m_id, Value, Verify);
}

bool BooleanNode::GetValue(bool, bool IgnoreCache) {
    engine().requireReadable(m_id);
    return engine().getBool(m_id, IgnoreCache);
}

void CommandNode::Execute(bool Verify) {
    engine().requireWritable(m_id);
    engine().execute(m_id, Verify);
}

// The Verify flag is ignored; the engine alone decides whether the command is done.
bool CommandNode::IsDone(bool) {
    return engine().isDone(m_id);
}

void StringNode::SetValue(const gcstring& Value, bool Verify) {
    engine().requireWritable(m_id);
    engine().setString(m_id, Value.str(), Verify);
}

gcstring StringNode::GetValue(bool, bool IgnoreCache) {
    engine().requireReadable(m_id);
    return engine().getString(m_id, IgnoreCache);
}

int64_t StringNode::GetMaxLength() {
    // A StringReg's limit is its register length; every other string kind reports a fixed 4096.
    if (data().kind == Kind::StringReg) {
        return engine().registerLength(m_id);
    }
    return 4096;
}

// --- Enumerations ---------------------------------------------------------------------------

gcstring EnumEntryNode::GetSymbolic() const {
    return store().str(store().entryOf(data()).symbolic);
}

double EnumEntryNode::GetNumericValue() {
    const EntryRecord& e = store().entryOf(data());
    // An entry without its own numeric value reports its integer value as a double: value 3 gives
    // 3.0.
    return e.hasNumeric ? e.numericValue : static_cast<double>(e.value);
}

void EnumerationNode::GetSymbolics(StringList_t& Symbolics) {
    Symbolics.clear();
    for (Id e : store().enumerationOf(data()).entries) {
        // Only entries whose access mode counts as available are listed; GetEntries below returns
        // all entries.
        if (IsAvailable(engine().access(e))) {
            Symbolics.push_back(store().str(store().entryOf(e).symbolic));
        }
    }
}

void EnumerationNode::GetEntries(NodeList_t& Entries) {
    Entries.clear();
    for (Id e : store().enumerationOf(data()).entries) {
        // Every entry is returned, in stored order, whatever its access mode.
        Entries.push_back(m_map.nodeAt(e));
    }
}

void EnumerationNode::SetIntValue(int64_t Value, bool Verify) {
    engine().requireWritable(m_id);
    engine().setEntry(m_id, Value, Verify);
}

int64_t EnumerationNode::GetIntValue(bool, bool IgnoreCache) {
    engine().requireReadable(m_id);
    return engine().getInt(m_id, IgnoreCache);
}

IEnumEntry* EnumerationNode::GetEntryByName(const gcstring& Symbolic) {
    for (Id e : store().enumerationOf(data()).entries) {
        // Names are compared in entry order and the first match wins; no match gives nullptr.
        if (store().str(store().entryOf(e).symbolic) == Symbolic.str()) {
            return dynamic_cast<IEnumEntry*>(m_map.nodeAt(e));
        }
    }
    return nullptr;
}

IEnumEntry* EnumerationNode::GetEntry(int64_t IntValue) {
    const std::vector<Id>& entries = store().enumerationOf(data()).entries;
    // The search runs from the back, so with duplicate values the last entry wins: entries A=1 and
    // B=1 make GetEntry(1) return B.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (store().entryOf(*it).value == IntValue) {
            return dynamic_cast<IEnumEntry*>(m_map.nodeAt(*it));
        }
    }
    return nullptr;
}

IEnumEntry* EnumerationNode::GetCurrentEntry(bool, bool IgnoreCache) {
    engine().requireReadable(m_id);
    // The engine reports the current entry as an id, which is mapped to its interface object.
    return dynamic_cast<IEnumEntry*>(m_map.nodeAt(engine().currentEntry(m_id, IgnoreCache)));
}

// --- CategoryNode, PortNode -------------------------------------------------------------------

void CategoryNode::GetFeatures(NodeList_t& Features) const {
    Features.clear();
    // The feature ids come from the engine, not directly from the stored node data.
    for (Id id : engine().features(m_id)) {
        Features.push_back(m_map.nodeAt(id));
    }
}

void PortNode::Read(void* pBuffer, int64_t Address, int64_t Length) {
    IPort* port = engine().portOf(m_id);
    // A port node has no port until NodeMapImpl::Connect is called for it.
    if (port == nullptr) {
        GCTHROW(AccessException, "Port '%s' is not connected", engine().name(m_id).c_str());
    }
    port->Read(pBuffer, Address, Length);
}

void PortNode::Write(const void* pBuffer, int64_t Address, int64_t Length) {
    IPort* port = engine().portOf(m_id);
    if (port == nullptr) {
        GCTHROW(AccessException, "Port '%s' is not connected", engine().name(m_id).c_str());
    }
    port->Write(pBuffer, Address, Length);
}

// --- Factory ----------------------------------------------------------------------------------

std::unique_ptr<NodeBase> MakeNode(NodeMapImpl& map, Id id) {
    // The class follows the kind's principal interface, and whether it offers IRegister.
    const KindInfo& kind = Info(map.store().nodes[id].kind);
    // The class decides which interfaces dynamic_cast finds: an integer kind that offers a
    // register becomes IntRegNode, so a cast to IRegister succeeds as well as to IInteger.
    switch (kind.principal) {
    case intfICategory:
        return std::make_unique<CategoryNode>(map, id);
    case intfIInteger:
        if (kind.offersRegister) {
            return std::make_unique<IntRegNode>(map, id);
        }
        return std::make_unique<IntegerNode>(map, id);
    case intfIFloat:
        if (kind.offersRegister) {
            return std::make_unique<FloatRegNode>(map, id);
        }
        return std::make_unique<FloatNode>(map, id);
    case intfIBoolean:
        return std::make_unique<BooleanNode>(map, id);
    case intfICommand:
        return std::make_unique<CommandNode>(map, id);
    case intfIEnumeration:
        return std::make_unique<EnumerationNode>(map, id);
    case intfIEnumEntry:
        return std::make_unique<EnumEntryNode>(map, id);
    case intfIString:
        if (kind.offersRegister) {
            return std::make_unique<StringRegNode>(map, id);
        }
        return std::make_unique<StringNode>(map, id);
    case intfIRegister:
        return std::make_unique<RegisterNode>(map, id);
    case intfIPort:
        return std::make_unique<PortNode>(map, id);
    default:
        // Any other principal interface gets PlainNode, which offers only INode.
        return std::make_unique<PlainNode>(map, id);
    }
}

} // namespace detail
} // namespace GenApi_3_2

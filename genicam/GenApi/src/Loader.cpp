#include "Loader.h"

#include "Elements.h"

#include "Logging.h"
#include "Text.h"

#include <GCBase/Exception.h>

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>

namespace GenApi_3_2 {
namespace detail {
namespace {

// A reference not yet resolved is stored in its Id slot as kPendingBit | index into the
// loader's list of pending names; linking replaces every such slot by the target's id.
constexpr Id kPendingBit = 0x80000000u;
constexpr int kMaxGroupDepth = 64;

std::string_view localName(const pugi::xml_node& e) {
    std::string_view name = e.name();
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

Elem classify(const pugi::xml_node& e) {
    return ElementOf(localName(e));
}

// The kind of a node element that stands among the nodes (not a StructEntry).
bool nodeKindOf(Elem e, Kind& kind) {
    return KindOfElement(e, kind) && Info(kind).topLevel;
}

// Formula parts gathered while a node's children are read.
struct FormulaParts {
    std::vector<std::pair<std::string, std::string_view>> variables; // Name attribute, target
    formula::Symbols symbols;
    std::string formula, formulaTo, formulaFrom;
    bool hasFormula = false, hasTo = false, hasFrom = false;
};

struct PendingRef {
    std::string_view name; // into the parsed buffer, which outlives linking
    const char* element;
    Id owner;
};

struct PendingEntry { // a formula variable "X.Entry.Sym"
    std::uint32_t formula;
    std::size_t variable;
    std::string symbolic;
    Id owner;
};

class Loader {
public:
    Loader(Store& store, bool suppressStrings) : m_store(store), m_suppress(suppressStrings) {}

    void load(char* xml, std::size_t size);

private:
    [[noreturn]] void fail(Id owner, const char* fmt, const std::string& a = {},
                           const std::string& b = {}) const;
    std::string nodeLabel(Id id) const;

    std::uint32_t intern(std::string_view text) {
        m_store.strings.emplace_back(text);
        return static_cast<std::uint32_t>(m_store.strings.size() - 1);
    }
    Id pending(std::string_view name, const char* element, Id owner) {
        m_pending.push_back({Trim(name), element, owner});
        return kPendingBit | static_cast<Id>(m_pending.size() - 1);
    }

    struct Counts {
        std::size_t nodes = 0;
        std::size_t references = 0;
    };
    void count(const pugi::xml_node& parent, int depth, Counts& counts) const;
    void walk(const pugi::xml_node& parent, int depth);
    Id addNode(const pugi::xml_node& e, Kind kind);
    void registerName(Id id, const std::string& name);
    void readChildren(const pugi::xml_node& e, Id id, Node& n, FormulaParts& parts,
                      bool structEntries);
    void readProperty(const pugi::xml_node& c, Elem el, Id id, Node& n, FormulaParts& parts);
    void addStructEntries(const pugi::xml_node& e);
    std::int32_t compileFormula(Id owner, const std::string& text, const FormulaParts& parts,
                                formula::EvalMode mode, int special, Id target);
    void finishFormulas(Id id, Node& n, FormulaParts& parts);

    std::int64_t intText(Id id, const pugi::xml_node& c) const;
    Source literal(Id id, const pugi::xml_node& c, Kind kind);
    Source ref(Id id, const pugi::xml_node& c) {
        Source s;
        s.type = Source::Type::Ref;
        s.ref = pending(c.child_value(), c.name(), id);
        return s;
    }

    void link();
    Id resolve(Id slot);
    template <class F>
    void forEachRef(Node& n, F f);
    void checkCycles();
    void markFeatures();

    Store& m_store;
    bool m_suppress;
    std::vector<PendingRef> m_pending;
    std::vector<PendingEntry> m_pendingEntries;
};

std::string Loader::nodeLabel(Id id) const {
    if (id == kNone || id >= m_store.nodes.size()) {
        return "description";
    }
    const Node& n = m_store.nodes[id];
    std::string name = m_store.str(n.name);
    return std::string(KindName(n.kind)) + " '" + name + "'";
}

void Loader::fail(Id owner, const char* fmt, const std::string& a, const std::string& b) const {
    std::string msg = nodeLabel(owner) + ": ";
    std::string detail = GenICam_3_2::FormatDescription(fmt, a.c_str(), b.c_str());
    GCTHROW(InvalidArgumentException, "Invalid camera description: %s%s", msg.c_str(),
            detail.c_str());
}

std::int64_t Loader::intText(Id id, const pugi::xml_node& c) const {
    std::int64_t v = 0;
    std::string_view t = Trim(c.child_value());
    if (!ParseInt64(t, v)) {
        double d = 0;
        if (ParseDouble(t, d)) {
            return RoundToInt64(d);
        }
        fail(id, "element %s holds '%s', which is not an integer", c.name(), std::string(t));
    }
    return v;
}

Source Loader::literal(Id id, const pugi::xml_node& c, Kind kind) {
    Source s;
    s.type = Source::Type::Literal;
    std::string_view t = Trim(c.child_value());
    if (kind == Kind::String) {
        s.text = intern(c.child_value());
        return s;
    }
    if (kind == Kind::Boolean && (t == "true" || t == "false")) {
        s.setInt(t == "true" ? 1 : 0);
        return s;
    }
    std::int64_t i = 0;
    if (ParseInt64(t, i)) {
        s.setInt(i);
        return s;
    }
    double d = 0;
    if (ParseDouble(t, d)) {
        s.setFloat(d);
        return s;
    }
    fail(id, "element %s holds '%s', which is not a number", c.name(), std::string(t));
}

void Loader::load(char* xml, std::size_t size) {
    // Register-stored files are padded with NULs; the XML text ends before them.
    while (size > 0 && xml[size - 1] == '\0') {
        --size;
    }
    if (size == 0) {
        GCTHROW(InvalidArgumentException, "Invalid camera description: the description is empty");
    }
    if (std::memchr(xml, '\0', size) != nullptr) {
        size = std::strlen(xml);
    }
    pugi::xml_document doc;
    pugi::xml_parse_result result =
        doc.load_buffer_inplace(xml, size,
                                pugi::parse_cdata | pugi::parse_escapes |
                                    pugi::parse_wconv_attribute | pugi::parse_embed_pcdata,
                                pugi::encoding_utf8);
    if (!result) {
        std::size_t offset = static_cast<std::size_t>(result.offset);
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < offset && i < size; ++i) {
            if (xml[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        GCTHROW(InvalidArgumentException,
                "Invalid camera description: XML error at line %zu column %zu: %s", line, column,
                result.description());
    }
    pugi::xml_node root = doc.document_element();
    if (!root || localName(root) != "RegisterDescription") {
        GCTHROW(InvalidArgumentException,
                "Invalid camera description: the root element is '%s', not RegisterDescription",
                root ? root.name() : "");
    }
    // Size the store once: growing a vector of nodes by doubling would keep two copies
    // alive at the peak.
    Counts counts;
    count(root, 0, counts);
    m_store.nodes.reserve(counts.nodes);
    m_store.strings.reserve(counts.nodes * 3 + 16);
    m_pending.reserve(counts.references);
    walk(root, 0);
    // Everything left to do works on the store and on names that point into the text
    // buffer, not into the document tree: free the tree before linking adds its own data.
    doc.reset();
    link();
    checkCycles();
    markFeatures();
}

void Loader::count(const pugi::xml_node& parent, int depth, Counts& counts) const {
    if (depth > kMaxGroupDepth) {
        return; // walk() reports it
    }
    for (pugi::xml_node e = parent.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) {
            continue;
        }
        Elem el = classify(e);
        Kind kind;
        if (el == Elem::Group) {
            count(e, depth + 1, counts);
            continue;
        }
        bool structReg = el == Elem::StructReg;
        if (!structReg && !nodeKindOf(el, kind)) {
            continue;
        }
        counts.nodes += structReg ? 0 : 1;
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            const char* name = c.name();
            if (name[0] == 'p' && name[1] >= 'A' && name[1] <= 'Z') {
                ++counts.references;
            }
            Elem ce = classify(c);
            if (ce == Elem::EnumEntry || ce == Elem::StructEntry) {
                ++counts.nodes;
                for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) {
                    const char* gn = g.name();
                    counts.references += gn[0] == 'p' && gn[1] >= 'A' && gn[1] <= 'Z';
                }
            }
        }
    }
}

void Loader::walk(const pugi::xml_node& parent, int depth) {
    if (depth > kMaxGroupDepth) {
        GCTHROW(InvalidArgumentException,
                "Invalid camera description: Group elements nested deeper than %d levels",
                kMaxGroupDepth);
    }
    for (pugi::xml_node e = parent.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) {
            continue;
        }
        Elem el = classify(e);
        Kind kind;
        if (el == Elem::Group) {
            walk(e, depth + 1);
        } else if (el == Elem::StructReg) {
            addStructEntries(e);
        } else if (nodeKindOf(el, kind)) {
            addNode(e, kind);
        }
        // Anything else at top level (Extension, unknown elements) is tolerated and skipped.
    }
}

void Loader::registerName(Id id, const std::string& name) {
    Node& n = m_store.nodes[id];
    auto ins = m_store.byName.emplace(name, id);
    if (ins.second) {
        return;
    }
    // The same name once in each name space is allowed; both are then listed qualified.
    Id other = ins.first->second;
    auto qualified = [&](Id x) {
        return (m_store.nodes[x].nameSpace == Standard ? "Std::" : "Cust::") + name;
    };
    bool distinct = m_store.nodes[other].nameSpace != n.nameSpace;
    if (distinct) {
        m_store.byQualified.emplace(qualified(other), other);
        distinct = m_store.byQualified.emplace(qualified(id), id).second;
    }
    if (!distinct) {
        fail(id, "the name '%s' is defined twice in the %s name space", name,
             n.nameSpace == Standard ? "Standard" : "Custom");
    }
}

Id Loader::addNode(const pugi::xml_node& e, Kind kind) {
    Id id = static_cast<Id>(m_store.nodes.size());
    m_store.nodes.emplace_back();
    Node n;
    n.kind = kind;
    const char* nameAttr = e.attribute("Name").value();
    if (*nameAttr == '\0') {
        GCTHROW(InvalidArgumentException,
                "Invalid camera description: a %s element has no Name attribute", e.name());
    }
    n.name = intern(nameAttr);
    if (std::strcmp(e.attribute("NameSpace").value(), "Standard") == 0) {
        n.nameSpace = Standard;
    }
    m_store.nodes[id] = n;
    FormulaParts parts;
    readChildren(e, id, n, parts, false);
    finishFormulas(id, n, parts);
    if (kind == Kind::EnumEntry) { // a top-level entry of a 1.0 description
        n.entryName = n.name;
        if (n.symbolic == 0) {
            n.symbolic = n.name;
        }
    }
    if (n.displayName == 0) {
        n.displayName = n.name;
    }
    std::string name = m_store.str(n.name);
    m_store.nodes[id] = std::move(n);
    registerName(id, name);
    if (kind == Kind::Port && name == "Device") {
        m_store.devicePort = id;
    }
    return id;
}

void Loader::addStructEntries(const pugi::xml_node& e) {
    // The StructReg's own elements form a template that every entry starts from.
    Node tmpl;
    tmpl.kind = Kind::StructEntry;
    FormulaParts parts;
    readChildren(e, kNone, tmpl, parts, true);
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || classify(c) != Elem::StructEntry) {
            continue;
        }
        Id id = static_cast<Id>(m_store.nodes.size());
        m_store.nodes.emplace_back();
        Node n = tmpl;
        const char* nameAttr = c.attribute("Name").value();
        if (*nameAttr == '\0') {
            GCTHROW(InvalidArgumentException,
                    "Invalid camera description: a StructEntry element has no Name attribute");
        }
        n.name = intern(nameAttr);
        n.displayName = 0;
        n.nameSpace =
            std::strcmp(c.attribute("NameSpace").value(), "Standard") == 0 ? Standard : Custom;
        m_store.nodes[id] = n;
        FormulaParts entryParts;
        readChildren(c, id, n, entryParts, false);
        if (n.displayName == 0) {
            n.displayName = n.name;
        }
        std::string name = m_store.str(n.name);
        m_store.nodes[id] = std::move(n);
        registerName(id, name);
    }
}

void Loader::readChildren(const pugi::xml_node& e, Id id, Node& n, FormulaParts& parts,
                          bool structTemplate) {
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            continue;
        }
        Elem el = classify(c);
        if (el == Elem::StructEntry && structTemplate) {
            continue;
        }
        if (el == Elem::EnumEntry && n.kind == Kind::Enumeration) {
            m_store.nodes[id] = n; // keep the enumeration's name visible for messages
            std::string entryName(Trim(c.attribute("Name").value()));
            std::string composite = "EnumEntry_" + m_store.str(n.name) + "_" + entryName;
            Id entry = static_cast<Id>(m_store.nodes.size());
            m_store.nodes.emplace_back();
            Node en;
            en.kind = Kind::EnumEntry;
            en.parent = id;
            en.name = intern(composite);
            en.entryName = intern(entryName);
            en.nameSpace = n.nameSpace;
            m_store.nodes[entry] = en;
            FormulaParts none;
            readChildren(c, entry, en, none, false);
            if (en.displayName == 0) {
                en.displayName = en.entryName;
            }
            if (en.symbolic == 0) {
                en.symbolic = en.entryName;
            }
            m_store.nodes[entry] = std::move(en);
            m_store.byName.emplace(composite, entry); // a repeated entry keeps the first
            n.entries.push_back(entry);
            continue;
        }
        readProperty(c, el, id, n, parts);
    }
}

void Loader::readProperty(const pugi::xml_node& c, Elem el, Id id, Node& n, FormulaParts& parts) {
    std::string_view text = Trim(c.child_value());
    switch (el) {
    case Elem::ToolTip:
        if (!m_suppress) {
            n.toolTip = intern(text);
        }
        break;
    case Elem::Description:
        if (!m_suppress) {
            n.description = intern(text);
        }
        break;
    case Elem::DisplayName:
        n.displayName = intern(text);
        break;
    case Elem::Unit:
        n.unit = intern(text);
        break;
    case Elem::Symbolic:
        n.symbolic = intern(text);
        break;
    case Elem::Visibility:
        n.visibility = text == "Expert"      ? Expert
                       : text == "Guru"      ? Guru
                       : text == "Invisible" ? Invisible
                                             : Beginner;
        break;
    case Elem::IsDeprecated:
        n.deprecated = text == "Yes";
        break;
    case Elem::IsSelfClearing:
        n.selfClearing = text == "Yes";
        break;
    case Elem::SwapEndianess:
        n.swapEndianess = text == "Yes";
        break;
    case Elem::ChunkID:
    case Elem::pChunkID:
        n.isChunkPort = true;
        break;
    case Elem::pIsImplemented:
        n.pIsImplemented = pending(text, "pIsImplemented", id);
        break;
    case Elem::pIsAvailable:
        n.pIsAvailable = pending(text, "pIsAvailable", id);
        break;
    case Elem::pIsLocked:
        n.pIsLocked = pending(text, "pIsLocked", id);
        break;
    case Elem::ImposedAccessMode:
    case Elem::AccessMode: {
        EAccessMode m = text == "RO" ? RO : text == "WO" ? WO : text == "RW" ? RW : NI;
        if (m == NI) {
            fail(id, "element %s holds '%s', not RO, WO or RW", c.name(), std::string(text));
        }
        (el == Elem::AccessMode ? n.accessMode : n.imposed) = m;
        break;
    }
    case Elem::pInvalidator:
        n.invalidators.push_back(pending(text, "pInvalidator", id));
        break;
    case Elem::pSelected:
        n.selected.push_back(pending(text, "pSelected", id));
        break;
    case Elem::pFeature:
        n.features.push_back(pending(text, "pFeature", id));
        break;
    case Elem::pEnumEntry:
        n.entries.push_back(pending(text, "pEnumEntry", id));
        break;
    case Elem::Value:
        if (n.kind == Kind::EnumEntry) {
            n.entryValue = intText(id, c);
        } else {
            n.value = literal(id, c, n.kind);
        }
        break;
    case Elem::pValue:
        n.value = ref(id, c);
        break;
    case Elem::pValueCopy:
        n.valueCopies.push_back(pending(text, "pValueCopy", id));
        break;
    case Elem::pIndex:
        if (IsRegisterKind(n.kind)) {
            AddressTerm t;
            t.type = AddressTerm::Type::Index;
            t.ref = pending(text, "pIndex", id);
            if (const char* off = c.attribute("Offset").as_string(nullptr)) {
                std::int64_t v = 0;
                if (!ParseInt64(Trim(off), v)) {
                    fail(id, "pIndex Offset '%s' is not an integer", off);
                }
                t.offset.setInt(v);
            } else if (const char* poff = c.attribute("pOffset").as_string(nullptr)) {
                t.offset.type = Source::Type::Ref;
                t.offset.ref = pending(poff, "pOffset", id);
            }
            n.address.push_back(t);
        } else {
            n.pIndex = pending(text, "pIndex", id);
        }
        break;
    case Elem::ValueIndexed:
    case Elem::pValueIndexed: {
        IndexedSource is;
        std::int64_t idx = 0;
        if (!ParseInt64(Trim(c.attribute("Index").value()), idx)) {
            fail(id, "%s has no integer Index attribute", c.name());
        }
        is.index = idx;
        is.value = el == Elem::ValueIndexed ? literal(id, c, n.kind) : ref(id, c);
        n.indexed.push_back(is);
        break;
    }
    case Elem::ValueDefault:
        n.valueDefault = literal(id, c, n.kind);
        break;
    case Elem::pValueDefault:
        n.valueDefault = ref(id, c);
        break;
    case Elem::Min:
        n.min = literal(id, c, n.kind);
        break;
    case Elem::pMin:
        n.min = ref(id, c);
        break;
    case Elem::Max:
        n.max = literal(id, c, n.kind);
        break;
    case Elem::pMax:
        n.max = ref(id, c);
        break;
    case Elem::Inc:
        n.inc = literal(id, c, n.kind);
        break;
    case Elem::pInc:
        n.inc = ref(id, c);
        break;
    case Elem::OnValue:
        n.onValue = literal(id, c, Kind::Integer);
        break;
    case Elem::OffValue:
        n.offValue = literal(id, c, Kind::Integer);
        break;
    case Elem::CommandValue:
        n.commandValue = literal(id, c, Kind::Integer);
        break;
    case Elem::pCommandValue:
        n.commandValue = ref(id, c);
        break;
    case Elem::NumericValue: {
        double d = 0;
        if (!ParseDouble(text, d)) {
            fail(id, "NumericValue '%s' is not a number", std::string(text));
        }
        n.numericValue = d;
        n.hasNumeric = true;
        break;
    }
    case Elem::Representation:
        n.representation = text == "Linear"        ? Linear
                           : text == "Logarithmic" ? Logarithmic
                           : text == "Boolean"     ? ERepresentation::Boolean
                           : text == "PureNumber"  ? PureNumber
                           : text == "HexNumber"   ? HexNumber
                           : text == "IPV4Address" ? IPV4Address
                           : text == "MACAddress"  ? MACAddress
                                                   : _UndefinedRepresentation;
        break;
    case Elem::Slope:
        n.slope = text == "Increasing"   ? Increasing
                  : text == "Decreasing" ? Decreasing
                  : text == "Varying"    ? Varying
                                         : Automatic;
        break;
    case Elem::DisplayNotation:
        n.notation = text == "Fixed" ? fnFixed : text == "Scientific" ? fnScientific : fnAutomatic;
        break;
    case Elem::DisplayPrecision:
        n.precision = static_cast<std::int32_t>(intText(id, c));
        break;
    case Elem::Address: {
        AddressTerm t;
        t.literal = intText(id, c);
        n.address.push_back(t);
        break;
    }
    case Elem::pAddress: {
        AddressTerm t;
        t.type = AddressTerm::Type::Ref;
        t.ref = pending(text, "pAddress", id);
        n.address.push_back(t);
        break;
    }
    case Elem::IntSwissKnife: // an unnamed formula inside a register's address
        if (IsRegisterKind(n.kind)) {
            FormulaParts inner;
            Node scratch;
            scratch.kind = Kind::IntSwissKnife;
            for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) {
                if (g.type() == pugi::node_element) {
                    readProperty(g, classify(g), id, scratch, inner);
                }
            }
            if (!inner.hasFormula) {
                fail(id, "the address formula has no Formula element");
            }
            AddressTerm t;
            t.type = AddressTerm::Type::Formula;
            t.formula = static_cast<std::uint32_t>(
                compileFormula(id, inner.formula, inner, formula::EvalMode::Integer, 0, kNone));
            n.address.push_back(t);
        }
        break;
    case Elem::Length:
        n.length = literal(id, c, Kind::Integer);
        break;
    case Elem::pLength:
        n.length = ref(id, c);
        break;
    case Elem::pPort:
        n.port = pending(text, "pPort", id);
        break;
    case Elem::Cachable:
        n.caching = text == "NoCache"       ? NoCache
                    : text == "WriteAround" ? WriteAround
                                            : WriteThrough;
        break;
    case Elem::PollingTime:
        n.pollingTime = intText(id, c);
        break;
    case Elem::Endianess:
        n.littleEndian = text != "BigEndian";
        break;
    case Elem::Sign:
        n.isSigned = text == "Signed";
        break;
    case Elem::Bit: {
        std::int64_t b = intText(id, c);
        if (b < 0 || b > 63) {
            fail(id, "Bit %s is outside 0..63", std::to_string(b));
        }
        n.lsb = n.msb = static_cast<std::int8_t>(b);
        break;
    }
    case Elem::LSB:
    case Elem::MSB: {
        std::int64_t b = intText(id, c);
        if (b < 0 || b > 63) {
            fail(id, "%s is outside 0..63", c.name());
        }
        (el == Elem::LSB ? n.lsb : n.msb) = static_cast<std::int8_t>(b);
        break;
    }
    case Elem::pVariable:
        parts.variables.emplace_back(std::string(Trim(c.attribute("Name").value())), text);
        break;
    case Elem::Constant:
        parts.symbols.constants.emplace_back(c.attribute("Name").value(), std::string(text));
        break;
    case Elem::Expression:
        parts.symbols.expressions.emplace_back(c.attribute("Name").value(), std::string(text));
        break;
    case Elem::Formula:
        parts.formula = std::string(text);
        parts.hasFormula = true;
        break;
    case Elem::FormulaTo:
        parts.formulaTo = std::string(text);
        parts.hasTo = true;
        break;
    case Elem::FormulaFrom:
        parts.formulaFrom = std::string(text);
        parts.hasFrom = true;
        break;
    default:
        break; // Extension, unknown and informative elements
    }
}

// special: 0 none, 1 converter FormulaFrom (adds TO), 2 converter FormulaTo (adds FROM, TO)
std::int32_t Loader::compileFormula(Id owner, const std::string& text, const FormulaParts& parts,
                                    formula::EvalMode mode, int special, Id target) {
    CompiledFormula cf;
    formula::Symbols symbols = parts.symbols;
    for (const auto& [name, node] : parts.variables) {
        Variable v;
        v.node = pending(node, "pVariable", owner);
        std::string_view nm = name;
        std::size_t dot = nm.find('.');
        if (dot != std::string_view::npos) {
            std::string_view suffix = nm.substr(dot + 1);
            if (suffix == "Value") {
                v.property = Property::Value;
            } else if (suffix == "Min") {
                v.property = Property::Min;
            } else if (suffix == "Max") {
                v.property = Property::Max;
            } else if (suffix == "Inc") {
                v.property = Property::Inc;
            } else if (suffix == "AccessMode") {
                v.property = Property::AccessMode;
            } else if (suffix == "Visibility") {
                v.property = Property::Visibility;
            } else if (suffix == "CachingMode") {
                v.property = Property::CachingMode;
            } else if (suffix.substr(0, 6) == "Entry." || suffix.substr(0, 5) == "Enum.") {
                v.property = Property::Entry;
                m_pendingEntries.push_back(
                    {static_cast<std::uint32_t>(m_store.formulas.size()), cf.variables.size(),
                     std::string(suffix.substr(suffix.find('.') + 1)), owner});
            }
        }
        cf.variables.push_back(v);
        symbols.variables.push_back(name);
    }
    if (special == 2) {
        Variable from;
        from.property = Property::Value;
        from.node = kNone; // the value being written
        cf.variables.push_back(from);
        symbols.variables.push_back("FROM");
        cf.hasSelf = true;
    }
    if (special != 0) {
        Variable to;
        to.node = target;
        cf.variables.push_back(to);
        symbols.variables.push_back("TO");
    }
    // A plain variable "W" also offers "W.Max" and the other properties, as descriptions
    // write them either way.
    static const std::pair<const char*, Property> kSuffixes[] = {
        {".Value", Property::Value},
        {".Min", Property::Min},
        {".Max", Property::Max},
        {".Inc", Property::Inc},
        {".AccessMode", Property::AccessMode},
        {".Visibility", Property::Visibility},
        {".CachingMode", Property::CachingMode}};
    const std::size_t explicitCount = parts.variables.size();
    for (std::size_t i = 0; i < explicitCount; ++i) {
        const std::string& name = parts.variables[i].first;
        if (name.find('.') != std::string::npos) {
            continue;
        }
        for (const auto& [suffix, property] : kSuffixes) {
            std::string alias = name + suffix;
            if (std::find(symbols.variables.begin(), symbols.variables.end(), alias) !=
                symbols.variables.end()) {
                continue;
            }
            Variable v = cf.variables[i];
            v.property = property;
            cf.variables.push_back(v);
            symbols.variables.push_back(alias);
        }
    }
    try {
        cf.formula = formula::Formula::Compile(text, symbols, mode);
    } catch (const GenICam_3_2::GenericException& e) {
        cf.error = nodeLabel(owner) + ": " + e.GetDescription();
        GENAPI_LOG_WARN("%s", cf.error.c_str());
    }
    m_store.formulas.push_back(std::move(cf));
    return static_cast<std::int32_t>(m_store.formulas.size() - 1);
}

void Loader::finishFormulas(Id id, Node& n, FormulaParts& parts) {
    formula::EvalMode mode = (n.kind == Kind::IntSwissKnife || n.kind == Kind::IntConverter)
                                 ? formula::EvalMode::Integer
                                 : formula::EvalMode::Float;
    if (n.kind == Kind::SwissKnife || n.kind == Kind::IntSwissKnife) {
        if (!parts.hasFormula) {
            fail(id, "the node has no Formula element");
        }
        n.formula = compileFormula(id, parts.formula, parts, mode, 0, kNone);
    } else if (n.kind == Kind::Converter || n.kind == Kind::IntConverter) {
        if (!parts.hasTo || !parts.hasFrom) {
            fail(id, "the converter needs both FormulaTo and FormulaFrom");
        }
        if (!n.value.isRef()) {
            fail(id, "the converter has no pValue");
        }
        n.formulaFrom = compileFormula(id, parts.formulaFrom, parts, mode, 1, n.value.ref);
        n.formulaTo = compileFormula(id, parts.formulaTo, parts, mode, 2, n.value.ref);
    }
}

Id Loader::resolve(Id slot) {
    if (slot == kNone || !(slot & kPendingBit)) {
        return slot;
    }
    const PendingRef& p = m_pending[slot & ~kPendingBit];
    Id id = m_store.find(p.name);
    if (id == kNone) {
        fail(p.owner, "%s refers to '%s', which is not defined", p.element, std::string(p.name));
    }
    return id;
}

// Visits every reference slot of a node with its role: 'd' a value the node reads,
// 'w' a node it writes to, 'i' an invalidator, 'f' a feature, 's' a selected node,
// 'e' an entry, 'p' its port.
template <class F>
void Loader::forEachRef(Node& n, F f) {
    f(n.pIsImplemented, 'd');
    f(n.pIsAvailable, 'd');
    f(n.pIsLocked, 'd');
    if (n.value.isRef()) {
        f(n.value.ref, 'd');
    }
    for (Id& c : n.valueCopies) {
        f(c, 'w');
    }
    f(n.pIndex, 'd');
    for (IndexedSource& is : n.indexed) {
        if (is.value.isRef()) {
            f(is.value.ref, 'd');
        }
    }
    for (Source* s : {&n.valueDefault, &n.min, &n.max, &n.inc, &n.commandValue, &n.length}) {
        if (s->isRef()) {
            f(s->ref, 'd');
        }
    }
    for (AddressTerm& t : n.address) {
        if (t.type == AddressTerm::Type::Ref || t.type == AddressTerm::Type::Index) {
            f(t.ref, 'd');
        }
        if (t.offset.isRef()) {
            f(t.offset.ref, 'd');
        }
    }
    f(n.port, 'p');
    for (Id& e : n.entries) {
        f(e, 'e');
    }
    for (Id& x : n.features) {
        f(x, 'f');
    }
    for (Id& x : n.selected) {
        f(x, 's');
    }
    for (Id& x : n.invalidators) {
        f(x, 'i');
    }
}

void Loader::link() {
    Store& s = m_store;
    for (CompiledFormula& cf : s.formulas) {
        for (Variable& v : cf.variables) {
            v.node = resolve(v.node);
        }
    }
    for (const PendingEntry& pe : m_pendingEntries) {
        Variable& v = s.formulas[pe.formula].variables[pe.variable];
        const Node& target = s.nodes[v.node];
        for (Id e : target.entries) {
            Id eid = resolve(e);
            if (s.str(s.nodes[eid].entryName) == pe.symbolic ||
                s.str(s.nodes[eid].symbolic) == pe.symbolic) {
                v.entry = eid;
            }
        }
        if (v.entry == kNone) {
            fail(pe.owner, "a formula variable names entry '%s', which '%s' does not have",
                 pe.symbolic, s.nameOf(v.node));
        }
    }
    for (Id id = 0; id < s.nodes.size(); ++id) {
        Node& n = s.nodes[id];
        forEachRef(n, [&](Id& slot, char role) {
            slot = resolve(slot);
            if (slot == kNone) {
                return;
            }
            Kind tk = s.nodes[slot].kind;
            if (role == 'p' && tk != Kind::Port) {
                fail(id, "pPort refers to '%s', which is not a Port", s.nameOf(slot));
            }
            if (role == 'e' && tk != Kind::EnumEntry) {
                fail(id, "pEnumEntry refers to '%s', which is not an EnumEntry", s.nameOf(slot));
            }
            if (role == 'e') {
                s.nodes[slot].parent = id;
            }
        });
    }
    // Reverse edges: a node is a client of what it reads and of its invalidators.
    for (Id id = 0; id < s.nodes.size(); ++id) {
        Node& n = s.nodes[id];
        auto addClient = [&](Id target) {
            if (target != kNone && target != id) {
                std::vector<Id>& cl = s.nodes[target].clients;
                if (cl.empty() || cl.back() != id) {
                    cl.push_back(id);
                }
            }
        };
        forEachRef(n, [&](Id& slot, char role) {
            if (role == 'd' || role == 'i' || role == 'e') {
                addClient(slot);
            } else if (role == 's' && slot != id) {
                // A selector's write changes what its selected features show on the device.
                std::vector<Id>& cl = n.clients;
                if (std::find(cl.begin(), cl.end(), slot) == cl.end()) {
                    cl.push_back(slot);
                }
            }
        });
        for (std::int32_t fi : {n.formula, n.formulaFrom, n.formulaTo}) {
            if (fi >= 0) {
                for (const Variable& v : s.formulas[static_cast<std::size_t>(fi)].variables) {
                    addClient(v.node);
                }
            }
        }
        for (const AddressTerm& t : n.address) {
            if (t.type == AddressTerm::Type::Formula) {
                for (const Variable& v : s.formulas[t.formula].variables) {
                    addClient(v.node);
                }
            }
        }
        if (n.kind == Kind::EnumEntry && n.parent != kNone) {
            addClient(n.parent);
        }
        if (IsRegisterKind(n.kind) && n.port == kNone && !IsLegacyKind(n.kind)) {
            fail(id, "the register has no pPort");
        }
    }
    Id root = s.find("Root");
    if (root != kNone && s.nodes[root].kind == Kind::Category) {
        s.root = root;
    }
}

void Loader::checkCycles() {
    // Depth-first search over "reads" edges without recursion; a back edge is a cycle.
    Store& s = m_store;
    const std::size_t count = s.nodes.size();
    // Edges in one flat list: node i's targets are deps[first[i] .. first[i + 1]).
    std::vector<std::uint32_t> first(count + 1, 0);
    std::vector<Id> deps;
    for (Id id = 0; id < count; ++id) {
        first[id] = static_cast<std::uint32_t>(deps.size());
        Node& n = s.nodes[id];
        forEachRef(n, [&](Id& slot, char role) {
            if (slot != kNone && (role == 'd' || role == 'e' || role == 'w')) {
                deps.push_back(slot);
            }
        });
        for (std::int32_t fi : {n.formula, n.formulaFrom, n.formulaTo}) {
            if (fi >= 0) {
                for (const Variable& v : s.formulas[static_cast<std::size_t>(fi)].variables) {
                    if (v.node != kNone) {
                        deps.push_back(v.node);
                    }
                }
            }
        }
        for (const AddressTerm& t : n.address) {
            if (t.type == AddressTerm::Type::Formula) {
                for (const Variable& v : s.formulas[t.formula].variables) {
                    if (v.node != kNone) {
                        deps.push_back(v.node);
                    }
                }
            }
        }
    }
    first[count] = static_cast<std::uint32_t>(deps.size());
    std::vector<std::uint8_t> color(count, 0); // 0 new, 1 on the path, 2 done
    std::vector<std::pair<Id, std::size_t>> stack;
    for (Id start = 0; start < count; ++start) {
        if (color[start] != 0) {
            continue;
        }
        stack.push_back({start, 0});
        color[start] = 1;
        while (!stack.empty()) {
            auto& [id, next] = stack.back();
            if (first[id] + next < first[id + 1]) {
                Id to = deps[first[id] + next++];
                if (color[to] == 1) {
                    std::string path = s.nameOf(to);
                    for (auto it = stack.rbegin(); it != stack.rend() && it->first != to; ++it) {
                        path = s.nameOf(it->first) + " -> " + path;
                    }
                    path = s.nameOf(to) + " -> " + path;
                    fail(to, "reference cycle: %s", path);
                }
                if (color[to] == 0) {
                    color[to] = 1;
                    stack.push_back({to, 0});
                }
            } else {
                color[id] = 2;
                stack.pop_back();
            }
        }
    }
}

void Loader::markFeatures() {
    Store& s = m_store;
    if (s.root == kNone) {
        return;
    }
    std::vector<Id> stack{s.root};
    while (!stack.empty()) {
        Id id = stack.back();
        stack.pop_back();
        Node& n = s.nodes[id];
        if (n.isFeature) {
            continue;
        }
        n.isFeature = true;
        for (auto it = n.features.rbegin(); it != n.features.rend(); ++it) {
            if (!s.nodes[*it].isFeature) {
                stack.push_back(*it);
            }
        }
    }
}

} // namespace

void LoadDescription(char* xml, std::size_t size, Store& store, bool suppressStrings) {
    try {
        Loader(store, suppressStrings).load(xml, size);
    } catch (const std::bad_alloc&) {
        GCTHROW(BadAllocException, "Out of memory while loading the camera description");
    }
}

} // namespace detail
} // namespace GenApi_3_2

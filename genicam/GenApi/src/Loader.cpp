// Loading a description: the XML text parsed, every node created in document order (Group
// wrappers looked through, StructReg entries and nested EnumEntry nodes made nodes of their
// own), each child element read by the family that knows it (Elements.h), the elements
// every node may have read here; then linking (Link.cpp) and feature marking.
#include "Loader.h"

#include "Builder.h"
#include "Text.h"

#include <GCBase/Exception.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GenApi_3_2 {
namespace detail {
namespace {

// A reference not yet resolved is stored in its Id slot as kPendingBit | index into the
// loader's list of pending names; linking replaces every such slot by the target's id.
constexpr Id kPendingBit = 0x80000000u;
// A Group directly under the root is walked at depth 1, so at most 64 Groups may nest. The 65th
// makes walk() throw, while count() just stops there.
constexpr int kMaxGroupDepth = 64;

// Drops a namespace prefix: 'gc:Integer' gives 'Integer', and a name without a colon comes back
// whole.
std::string_view localName(const pugi::xml_node& e) {
    std::string_view name = e.name();
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A child named 'p' followed by a capital letter, such as pValue, counts as a reference. When the
// first character is not 'p' the test stops there, so an empty name is not read past its end.
bool isReference(const char* name) {
    return name[0] == 'p' && name[1] >= 'A' && name[1] <= 'Z';
}

// Gives the node the records its kind always has; evaluation reads them unchecked.
void addKindRecords(Draft& d) {
    // d.records must already point at the target store. beginNode sets it to m_store for a node,
    // and addStructEntries sets it to its scratch store for the template.
    Store& s = *d.records;
    const Kind kind = d.n.kind;
    // The flags are independent, so a kind may get several records: an IntReg gets a number and a
    // register record, and an Integer gets a value and a number record.
    if (Info(kind).hasValuePart) {
        RecordOf(s.values, d.n.value);
    }
    if (IsNumberKind(kind)) {
        RecordOf(s.numbers, d.n.number);
    }
    if (Info(kind).offersRegister) {
        RecordOf(s.registers, d.n.reg);
    }
    // One kind stands for each of these interfaces, and keeps its own record.
    switch (PrincipalInterface(kind)) {
    case intfIBoolean:
        RecordOf(s.booleans, d.n.boolean);
        break;
    case intfICommand:
        RecordOf(s.commands, d.n.command);
        break;
    case intfIEnumeration:
        RecordOf(s.enumerations, d.n.enumeration);
        break;
    case intfIEnumEntry:
        RecordOf(s.entries, d.n.entry);
        break;
    case intfICategory:
        RecordOf(s.categories, d.n.category);
        break;
    // The integer, float, string, register, port and base interfaces get nothing more here.
    default:
        break;
    }
}

// Appends a copy of the record the index points at and repoints the index to the copy. An index of
// kNone, meaning no record, is left unchanged.
template <class Record>
void copyRecord(std::vector<Record>& to, const std::vector<Record>& from, std::uint32_t& index) {
    if (index != kNone) {
        to.push_back(from[index]);
        index = static_cast<std::uint32_t>(to.size() - 1);
    }
}

// Copies the records of a node read into a scratch store (a StructReg's template).
void copyRecords(Store& to, const Store& from, Node& n) {
    // Each entry gets copies of its own, so what readChildren later writes into one entry's
    // records leaves the template and the other entries unchanged.
    copyRecord(to.values, from.values, n.value);
    copyRecord(to.numbers, from.numbers, n.number);
    copyRecord(to.registers, from.registers, n.reg);
    copyRecord(to.calculations, from.calculations, n.calc);
    copyRecord(to.booleans, from.booleans, n.boolean);
    copyRecord(to.commands, from.commands, n.command);
    copyRecord(to.enumerations, from.enumerations, n.enumeration);
    copyRecord(to.entries, from.entries, n.entry);
    copyRecord(to.categories, from.categories, n.category);
}

} // namespace

// Elements are classified by local name, so a prefixed element reads like an unprefixed one.
Elem Classify(const pugi::xml_node& e) {
    return ElementOf(localName(e));
}

// Totals that count() gathers before the walk; they are used only to reserve the store's vectors.
struct Builder::Counts {
    std::size_t nodes = 0;
    std::size_t references = 0;
    std::size_t values = 0, numbers = 0, registers = 0, entries = 0;

    // A StructEntry, for example, adds to nodes, numbers and registers but not to values or
    // entries.
    void add(Kind kind) {
        ++nodes;
        values += Info(kind).hasValuePart;
        numbers += IsNumberKind(kind);
        registers += Info(kind).offersRegister;
        entries += kind == Kind::EnumEntry;
    }
};

// Names a node for messages: an IntReg named Width gives "IntReg 'Width'". kNone, or an id not yet
// in the store, gives "description".
std::string Builder::nodeLabel(Id id) const {
    if (id == kNone || id >= m_store.nodes.size()) {
        return "description";
    }
    const Node& n = m_store.nodes[id];
    std::string name = m_store.str(n.name);
    return std::string(KindName(n.kind)) + " '" + name + "'";
}

// Throws InvalidArgumentException with the owner's label in front of the formatted text; fmt takes
// a and b in its two %s places.
void Builder::fail(Id owner, const char* fmt, const std::string& a, const std::string& b) const {
    std::string msg = nodeLabel(owner) + ": ";
    std::string detail = GenICam_3_2::FormatDescription(fmt, a.c_str(), b.c_str());
    GCTHROW(InvalidArgumentException, "Invalid camera description: %s%s", msg.c_str(),
            detail.c_str());
}

// Records the trimmed name, with the element and owner for messages. The returned slot is
// kPendingBit or'ed with the list index, so the first pending reference is 0x80000000 until link()
// swaps it for the target's id.
Id Builder::pending(std::string_view name, const char* element, Id owner) {
    m_pending.push_back({Trim(name), element, owner});
    return kPendingBit | static_cast<Id>(m_pending.size() - 1);
}

// Kept for linkEntries, which finds the named entry of the variable's enumeration once every node
// exists.
void Builder::pendingEntry(std::uint32_t formula, std::size_t variable, std::string symbolic,
                           Id owner) {
    m_pendingEntries.push_back({formula, variable, std::move(symbolic), owner});
}

std::string_view Builder::elementText(const pugi::xml_node& c) {
    // The first piece of character data is the element's own value; further pieces follow a
    // comment, a processing instruction or a CDATA section. Almost every element has one.
    pugi::xml_node child = c.first_child();
    // With parse_embed_pcdata, pugixml stores an element's leading character data as its value, so
    // with no child that value is the whole text.
    if (!child) {
        return c.value();
    }
    bool ownValue = *c.value() != '\0';
    // A single text or CDATA child, with no embedded value, is returned without a copy.
    if (!ownValue && !child.next_sibling() &&
        (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)) {
        return child.value();
    }
    // Mixed content is joined in order, leaving out comments and processing instructions:
    // <Min>1<!--x-->0</Min> gives '10'.
    std::string joined = c.value();
    for (; child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            joined += child.value();
        }
    }
    // The joined text is stored in m_joined, and the returned view refers to that stored string.
    return m_joined.emplace_back(std::move(joined));
}

void Builder::checkRange(Id id, const pugi::xml_node& c, std::string_view t, double d,
                         bool integer) const {
    // A number the element's type cannot hold makes the description malformed: clamping it
    // would silently give a value nobody wrote. Floats may spell out INF and NaN.
    constexpr double kTwoPow63 = 9223372036854775808.0;
    // Text without a digit, such as 'INF' or 'NaN', counts as spelled out. '1e999' has digits and
    // only overflows to infinity.
    const bool spelled =
        std::none_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    // Integers must lie in [-2^63, 2^63), so 9.3e18 fails while -2^63 itself fits. A float fails
    // only when it became infinite from digits, so 'INF' passes and '1e999' is refused.
    const bool fits = integer ? d >= -kTwoPow63 && d < kTwoPow63 : !std::isinf(d) || spelled;
    if (!fits) {
        fail(id, "element %s holds '%s', which is outside the range of its type", c.name(),
             std::string(t));
    }
}

// Exact int64 text is parsed first. Otherwise a double such as '1e3' is range-checked and passed
// through RoundToInt64, giving 1000; any other text fails.
std::int64_t Builder::intText(Id id, const pugi::xml_node& c) {
    std::int64_t v = 0;
    std::string_view t = Trim(elementText(c));
    if (!ParseInt64(t, v)) {
        double d = 0;
        if (ParseDouble(t, d)) {
            checkRange(id, c, t, d, true);
            return RoundToInt64(d);
        }
        fail(id, "element %s holds '%s', which is not an integer", c.name(), std::string(t));
    }
    return v;
}

// String values go to StringLiteral with the untrimmed element. A Boolean first tries
// BooleanLiteral; then every kind tries an integer and then a double.
Source Builder::literal(Id id, const pugi::xml_node& c, Kind kind) {
    if (kind == Kind::String) {
        return StringLiteral(*this, c);
    }
    Source s;
    std::string_view t = Trim(elementText(c));
    if (kind == Kind::Boolean && BooleanLiteral(t, s)) {
        return s;
    }
    std::int64_t i = 0;
    if (ParseInt64(t, i)) {
        s.setInt(i);
        return s;
    }
    double d = 0;
    // A double is range-checked as an integer for any kind that is not a float kind, so an
    // Integer's '1e19' is refused while a Float's is kept.
    if (ParseDouble(t, d)) {
        checkRange(id, c, t, d, !IsFloatKind(kind));
        s.setFloat(d);
        return s;
    }
    fail(id, "element %s holds '%s', which is not a number", c.name(), std::string(t));
}

// The buffer is parsed in place and so is rewritten, and names taken from it stay in use until
// linking ends. The order is: parse, count, walk, free the tree, link, check cycles, mark
// features.
void Builder::load(char* xml, std::size_t size) {
    // Register-stored files are padded with NULs; the XML text ends before them.
    while (size > 0 && xml[size - 1] == '\0') {
        --size;
    }
    if (size == 0) {
        GCTHROW(InvalidArgumentException, "Invalid camera description: the description is empty");
    }
    // A NUL still inside the text ends it, because strlen stops at the first one.
    if (std::memchr(xml, '\0', size) != nullptr) {
        size = std::strlen(xml);
    }
    pugi::xml_document doc;
    // Parsed as UTF-8 with CDATA kept, escapes expanded, attribute whitespace turned into spaces,
    // and leading text embedded in element values; elementText relies on that last option.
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
    // The root is compared by local name, so a prefixed RegisterDescription is accepted.
    if (!root || localName(root) != "RegisterDescription") {
        GCTHROW(InvalidArgumentException,
                "Invalid camera description: the root element is '%s', not RegisterDescription",
                root ? root.name() : "");
    }
    pugi::xml_attribute minor = root.attribute("SchemaMinorVersion");
    // SchemaMinorVersion decides when it is present, and unparsable text counts as 1. Without it,
    // an xmlns containing Version_1_0 gives 0 and anything else gives 1. checkCycles skips its
    // check for 0.
    m_schemaMinor = minor ? minor.as_int(1)
                          : (std::strstr(root.attribute("xmlns").value(), "Version_1_0") ? 0 : 1);
    // Size the store once: growing a vector of nodes by doubling would keep two copies
    // alive at the peak.
    Counts counts;
    // count() visits the same elements walk() will. Strings get three slots per node plus a
    // margin.
    count(root, 0, counts);
    m_store.nodes.reserve(counts.nodes);
    m_store.strings.reserve(counts.nodes * 3 + 16);
    m_store.values.reserve(counts.values);
    m_store.numbers.reserve(counts.numbers);
    m_store.registers.reserve(counts.registers);
    m_store.entries.reserve(counts.entries);
    m_invalidators.reserve(counts.nodes);
    m_pending.reserve(counts.references);
    walk(root, 0);
    // Everything left to do works on the store and on names that point into the text
    // buffer, not into the document tree: free the tree before linking adds its own data.
    doc.reset();
    // Must follow the walk, because references may name nodes defined later in the text. It must
    // also precede checkCycles, which reads resolved ids.
    link();
    checkCycles();
    MarkFeatures(m_store);
}

// Mirrors walk(): Groups are entered, and a StructReg adds no node of its own while each of its
// StructEntry children does. An EnumEntry child is counted whatever its parent is. References are
// counted among children and among those entries' children.
void Builder::count(const pugi::xml_node& parent, int depth, Counts& counts) const {
    // Past the Group limit the count stops quietly; walk() throws at the same depth.
    if (depth > kMaxGroupDepth) {
        return; // walk() reports it
    }
    for (pugi::xml_node e = parent.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) {
            continue;
        }
        Elem el = Classify(e);
        Kind kind;
        if (el == Elem::Group) {
            count(e, depth + 1, counts);
            continue;
        }
        bool structReg = el == Elem::StructReg;
        if (!structReg && !(KindOfElement(el, kind) && Info(kind).topLevel)) {
            continue;
        }
        if (!structReg) {
            counts.add(kind);
        }
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            counts.references += isReference(c.name());
            Elem ce = Classify(c);
            if (ce == Elem::EnumEntry || ce == Elem::StructEntry) {
                counts.add(ce == Elem::EnumEntry ? Kind::EnumEntry : Kind::StructEntry);
                for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) {
                    counts.references += isReference(g.name());
                }
            }
        }
    }
}

// Creates nodes in document order, so node ids follow the text. A top-level element that is not a
// Group, a StructReg or a top-level kind is skipped.
void Builder::walk(const pugi::xml_node& parent, int depth) {
    if (depth > kMaxGroupDepth) {
        GCTHROW(InvalidArgumentException,
                "Invalid camera description: Group elements nested deeper than %d levels",
                kMaxGroupDepth);
    }
    for (pugi::xml_node e = parent.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) {
            continue;
        }
        Elem el = Classify(e);
        Kind kind;
        if (el == Elem::Group) {
            walk(e, depth + 1);
        } else if (el == Elem::StructReg) {
            addStructEntries(e);
        } else if (KindOfElement(el, kind) && Info(kind).topLevel) {
            addNode(e, kind);
        }
        // Anything else at top level (Extension, unknown elements) is tolerated and skipped.
    }
}

// The first node with a name owns it in byName, which unqualified lookups use. A second one is
// allowed only in the other name space; then both go into byQualified, so Gain in Standard and in
// Custom gives Std::Gain and Cust::Gain. A third definition finds its qualified form taken and
// fails.
void Builder::registerName(Id id, const std::string& name) {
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
        // Emplacing the first node's form again does nothing if it is already there. The new
        // node's emplace fails if its qualified name is taken.
        distinct = m_store.byQualified.emplace(qualified(id), id).second;
    }
    if (!distinct) {
        fail(id, "the name '%s' is defined twice in the %s name space", name,
             n.nameSpace == Standard ? "Standard" : "Custom");
    }
}

// Ids are positions in m_store.nodes, and m_invalidators grows beside it so both are indexed by
// the same id.
Id Builder::beginNode(Draft& d) {
    d.id = static_cast<Id>(m_store.nodes.size());
    d.records = &m_store;
    m_store.nodes.push_back(d.n); // so that messages can name the node while it is read
    m_invalidators.emplace_back();
    return d.id;
}

// Must follow beginNode for the same draft, because it overwrites the provisional copy at d.id. A
// displayName still 0 (none read) takes the node's name.
void Builder::endNode(Draft& d) {
    if (d.n.displayName == 0) {
        d.n.displayName = d.n.name;
    }
    m_store.nodes[d.id] = std::move(d.n);
    m_invalidators[d.id] = std::move(d.invalidators);
}

// Kind, name and name space are set before beginNode so that messages about the children can name
// the node.
void Builder::addNode(const pugi::xml_node& e, Kind kind) {
    Draft d;
    d.n.kind = kind;
    const char* nameAttr = e.attribute("Name").value();
    if (*nameAttr == '\0') {
        GCTHROW(InvalidArgumentException,
                "Invalid camera description: a %s element has no Name attribute", e.name());
    }
    d.n.name = intern(nameAttr);
    // Only the exact text 'Standard' changes the name space; anything else keeps the draft's
    // default.
    if (std::strcmp(e.attribute("NameSpace").value(), "Standard") == 0) {
        d.n.nameSpace = Standard;
    }
    beginNode(d);
    // Must run after beginNode, which points d.records at m_store.
    addKindRecords(d);
    readChildren(e, d, false);
    FinishFormulas(*this, d);
    // An entry read at top level takes its entry name from Name, and its symbolic name too when no
    // child set one.
    if (kind == Kind::EnumEntry) { // a top-level entry of a 1.0 description
        EntryRecord& entry = m_store.entries[d.n.entry];
        entry.entryName = d.n.name;
        if (entry.symbolic == 0) {
            entry.symbolic = d.n.name;
        }
    }
    const Id id = d.id;
    // Copied before endNode moves d.n away.
    std::string name = m_store.str(d.n.name);
    endNode(d);
    registerName(id, name);
    if (kind == Kind::Port && name == "Device") {
        m_store.devicePort = id;
    }
}

void Builder::addStructEntries(const pugi::xml_node& e) {
    // The StructReg's own elements form a template that every entry starts from.
    Store scratch;
    // The template's records go into a scratch store, not m_store, and each entry copies them
    // over.
    Draft tmpl;
    tmpl.n.kind = Kind::StructEntry;
    tmpl.records = &scratch;
    addKindRecords(tmpl);
    // With structTemplate set, the StructEntry children are skipped, so only the shared elements
    // form the template.
    readChildren(e, tmpl, true);
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || Classify(c) != Elem::StructEntry) {
            continue;
        }
        Draft d;
        // Each entry starts from the template node and its invalidators; its own children then add
        // to or override them.
        d.n = tmpl.n;
        d.invalidators = tmpl.invalidators;
        const char* nameAttr = c.attribute("Name").value();
        if (*nameAttr == '\0') {
            GCTHROW(InvalidArgumentException,
                    "Invalid camera description: a StructEntry element has no Name attribute");
        }
        d.n.name = intern(nameAttr);
        // Reset so that endNode gives the entry its own name rather than a display name the
        // template read.
        d.n.displayName = 0;
        // Set explicitly in both directions, since the node copied from the template carries the
        // template's value.
        d.n.nameSpace =
            std::strcmp(c.attribute("NameSpace").value(), "Standard") == 0 ? Standard : Custom;
        // copyRecords writes into m_store directly, so it may run before beginNode sets d.records.
        copyRecords(m_store, scratch, d.n);
        beginNode(d);
        readChildren(c, d, false);
        const Id id = d.id;
        std::string name = m_store.str(d.n.name);
        endNode(d);
        registerName(id, name);
    }
}

// With structTemplate set, StructEntry children are left to addStructEntries. An EnumEntry becomes
// a node of its own only under an Enumeration; elsewhere it goes through readProperty like any
// other child.
void Builder::readChildren(const pugi::xml_node& e, Draft& d, bool structTemplate) {
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            continue;
        }
        Elem el = Classify(c);
        if (el == Elem::StructEntry && structTemplate) {
            continue;
        }
        if (el == Elem::EnumEntry && d.n.kind == Kind::Enumeration) {
            AddNestedEntry(*this, d, c);
            continue;
        }
        readProperty(d, c, el);
    }
}

void Builder::readProperty(Draft& d, const pugi::xml_node& c, Elem el) {
    switch (FamilyOf(el)) {
    case Family::Common:
        readCommon(d, c, el);
        break;
    case Family::Access:
        LoadAccessElement(*this, d, c, el);
        break;
    case Family::Values:
        LoadValueElement(*this, d, c, el);
        break;
    case Family::Integers:
        LoadIntegerElement(*this, d, c, el);
        break;
    case Family::Floats:
        LoadFloatElement(*this, d, c, el);
        break;
    case Family::Booleans:
        LoadBooleanElement(*this, d, c, el);
        break;
    case Family::Commands:
        LoadCommandElement(*this, d, c, el);
        break;
    case Family::Enumerations:
        LoadEnumerationElement(*this, d, c, el);
        break;
    case Family::Registers:
        LoadRegisterElement(*this, d, c, el);
        break;
    case Family::Categories:
        LoadCategoryElement(*this, d, c, el);
        break;
    case Family::Formulas:
        LoadFormulaElement(*this, d, c, el);
        break;
    case Family::Node:
        // An IntSwissKnife nested in a non-legacy register kind becomes an address formula of that
        // register; other nested nodes are skipped here.
        if (el == Elem::IntSwissKnife && IsRegisterKind(d.n.kind)) {
            AddAddressFormula(*this, d, c);
        }
        break; // other nested nodes are read where their parent allows them
    case Family::Ignored:
        break;
    }
}

// The elements every node may have.
void Builder::readCommon(Draft& d, const pugi::xml_node& c, Elem el) {
    // Trimmed once for every common element, so ' Expert ' reads as Expert.
    std::string_view text = Trim(elementText(c));
    Node& n = d.n;
    switch (el) {
    case Elem::ToolTip:
        // With m_suppress set, tool tips and descriptions are not interned, which keeps their text
        // out of the store.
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
    case Elem::Visibility:
        // Any text other than these three names, including misspellings, falls back to Beginner.
        n.visibility = text == "Expert"      ? Expert
                       : text == "Guru"      ? Guru
                       : text == "Invisible" ? Invisible
                                             : Beginner;
        break;
    case Elem::IsDeprecated:
        // Only the exact text 'Yes' marks a node deprecated.
        n.deprecated = text == "Yes";
        break;
    case Elem::pInvalidator:
        // Invalidators and selected features are kept as pending slots that link() resolves by
        // name.
        d.invalidators.push_back(pending(text, "pInvalidator", d.id));
        break;
    case Elem::pSelected:
        n.selected.push_back(pending(text, "pSelected", d.id));
        break;
    case Elem::Cachable:
        // Unrecognised text falls back to WriteThrough.
        n.caching = text == "NoCache"       ? NoCache
                    : text == "WriteAround" ? WriteAround
                                            : WriteThrough;
        break;
    case Elem::PollingTime:
        n.pollingTime = intText(d.id, c);
        break;
    case Elem::EventID:
        // Stored normalized, so invalidateEvent can compare event ids in the same form.
        n.eventID = intern(NormalizeEventID(text));
        break;
    default:
        break;
    }
}

// Builds the store from xml and rewrites the buffer in place. Running out of memory becomes
// BadAllocException, while description errors pass through unchanged.
void LoadDescription(char* xml, std::size_t size, Store& store, bool suppressStrings) {
    try {
        Builder(store, suppressStrings).load(xml, size);
    } catch (const std::bad_alloc&) {
        GCTHROW(BadAllocException, "Out of memory while loading the camera description");
    }
}

} // namespace detail
} // namespace GenApi_3_2

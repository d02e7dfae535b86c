// The loader's state while it builds a store, shared by its parts: Loader.cpp (the XML
// walk, node creation, common elements), Link.cpp (references, cycles, features) and the
// load part of every family (families/*.Load.cpp). Nothing of it stays in the built store.
#pragma once

#include "Elements.h"
#include "Store.h"

#include <cstddef>
#include <deque>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GenApi_3_2 {
namespace detail {

// Formula parts gathered while a node's children are read.
struct FormulaParts {
    std::vector<std::pair<std::string, std::string_view>> variables; // Name attribute, target
    formula::Symbols symbols;
    std::string formula, formulaTo, formulaFrom;
    bool hasFormula = false, hasTo = false, hasFrom = false;
    Slope slope = Slope::Automatic;
};

// The node being read: its header, the store that takes its records (the built store, or a
// scratch store for a StructReg's template and an address formula), and what the loader
// keeps of it until linking.
struct Draft {
    Id id = kNone; // kNone while reading a template: messages then name the description
    Node n;
    Store* records = nullptr;
    std::vector<Id> invalidators;
    FormulaParts parts;
};

class Builder {
public:
    Builder(Store& store, bool suppressStrings) : m_store(store), m_suppress(suppressStrings) {}

    void load(char* xml, std::size_t size);

    // --- for the families' load parts

    Store& store() { return m_store; }
    [[noreturn]] void fail(Id owner, const char* fmt, const std::string& a = {},
                           const std::string& b = {}) const;
    std::string nodeLabel(Id id) const;
    std::uint32_t intern(std::string_view text) {
        m_store.strings.emplace_back(text);
        return static_cast<std::uint32_t>(m_store.strings.size() - 1);
    }
    // A reference not yet resolved: linking replaces the slot by the target's id.
    Id pending(std::string_view name, const char* element, Id owner);
    // An element's text: all of its character data and CDATA sections in document order;
    // comments and processing instructions between them are not part of it.
    std::string_view elementText(const pugi::xml_node& c);
    std::int64_t intText(Id id, const pugi::xml_node& c);
    // Fails when a number read from the element does not fit its type (integer or float).
    void checkRange(Id id, const pugi::xml_node& c, std::string_view t, double d,
                    bool integer) const;
    // A number in the form it was written; a String's text; a Boolean's true/false.
    Source literal(Id id, const pugi::xml_node& c, Kind kind);
    Source ref(Id id, const pugi::xml_node& c) {
        Source s;
        s.type = Source::Type::Ref;
        s.ref = pending(elementText(c), c.name(), id);
        return s;
    }
    // Reads an element child of a node, through the family that knows it.
    void readProperty(Draft& d, const pugi::xml_node& c, Elem el);
    // Reads the children of a node element into the draft.
    void readChildren(const pugi::xml_node& e, Draft& d, bool structTemplate);
    // Creates a node of the store from its draft's header; its records follow as read.
    Id beginNode(Draft& d);
    void endNode(Draft& d);
    void registerName(Id id, const std::string& name);
    // A formula variable "X.Entry.Sym", resolved once X is linked.
    void pendingEntry(std::uint32_t formula, std::size_t variable, std::string symbolic, Id owner);

private:
    struct Counts;
    struct PendingRef {
        std::string_view name; // into the parsed buffer, which outlives linking
        const char* element;
        Id owner;
    };
    struct PendingEntry {
        std::uint32_t formula;
        std::size_t variable;
        std::string symbolic;
        Id owner;
    };

    void count(const pugi::xml_node& parent, int depth, Counts& counts) const;
    void walk(const pugi::xml_node& parent, int depth);
    void addNode(const pugi::xml_node& e, Kind kind);
    void addStructEntries(const pugi::xml_node& e);
    void readCommon(Draft& d, const pugi::xml_node& c, Elem el);

    // Link.cpp
    void link();
    Id resolve(Id slot);
    template <class F>
    void forEachRef(Id id, F f);
    void linkEntries();
    void addClients();
    void checkCycles();

    Store& m_store;
    bool m_suppress;
    int m_schemaMinor = 1; // 0 for a schema 1.0 description
    std::vector<PendingRef> m_pending;
    std::vector<PendingEntry> m_pendingEntries;
    std::vector<std::vector<Id>> m_invalidators; // per node, until linked
    std::deque<std::string> m_joined; // texts split by comments, joined; stable addresses
};

// The element of a child element (namespace prefix dropped).
Elem Classify(const pugi::xml_node& e);

// --- The families' load parts: each reads the elements that Elements.h gives its family.
// A record the node does not have yet is added (Records.h).

void LoadAccessElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadValueElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadIntegerElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadFloatElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadBooleanElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadCommandElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadEnumerationElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadRegisterElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadCategoryElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);
void LoadFormulaElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el);

// An access mode element (ImposedAccessMode, AccessMode): RO, WO or RW.
EAccessMode ParseAccessMode(Builder& b, Id id, const pugi::xml_node& c);
// A Boolean's Value: true/false besides numbers. False when the text is neither.
bool BooleanLiteral(std::string_view text, Source& out);
// A String's Value: its text, untrimmed.
Source StringLiteral(Builder& b, const pugi::xml_node& c);
// An EnumEntry inside an Enumeration: a node of its own, named EnumEntry_<Enum>_<Entry>.
void AddNestedEntry(Builder& b, Draft& enumeration, const pugi::xml_node& c);
// An unnamed IntSwissKnife inside a register: one term of its address.
void AddAddressFormula(Builder& b, Draft& d, const pugi::xml_node& c);
// The formulas of a SwissKnife, IntSwissKnife, Converter or IntConverter, once its
// children are read.
void FinishFormulas(Builder& b, Draft& d);
// special: 0 none, 1 converter FormulaFrom (adds TO), 2 converter FormulaTo (adds FROM, TO)
std::int32_t CompileFormula(Builder& b, Id owner, const std::string& text,
                            const FormulaParts& parts, formula::EvalMode mode, int special,
                            Id target);
// Marks every node reachable from Root through pFeature.
void MarkFeatures(Store& s);

// The record of a node, added when it has none yet.
template <class Record>
Record& RecordOf(std::vector<Record>& table, std::uint32_t& index) {
    if (index == kNone) {
        index = static_cast<std::uint32_t>(table.size());
        table.emplace_back();
    }
    return table[index];
}
inline ValueRecord& ValuesOf(Draft& d) {
    return RecordOf(d.records->values, d.n.value);
}
inline NumberRecord& NumberOf(Draft& d) {
    return RecordOf(d.records->numbers, d.n.number);
}
inline RegisterRecord& RegisterOf(Draft& d) {
    return RecordOf(d.records->registers, d.n.reg);
}

} // namespace detail
} // namespace GenApi_3_2

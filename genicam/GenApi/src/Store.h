// The node data of one description, in one store: a small header per node, in document
// order, and per-family records in tables of their own that the header indexes. Nodes
// refer to each other by small integer ids. Built by the loader, read and updated by the
// engine.
//
// A node's kind decides which records it always has, so evaluation reads them without a
// check. An element that a description places on a kind that does not use it still gets
// its record: its references are linked and checked and count as dependencies like any
// other, but evaluation reads only the records its kind uses.
#pragma once

#include "Kinds.h"
#include "Records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace GenApi_3_2 {
namespace detail {

// What every node has.
// A Port that reads chunk data of acquired buffers, not device registers.
constexpr std::uint8_t kChunkPort = 1;
// A Port whose transfers come in the opposite byte order of the device's registers.
constexpr std::uint8_t kSwapEndianess = 2;

struct Node {
    Kind kind = Kind::Node;
    bool isFeature = false;
    bool deprecated = false;
    std::uint8_t portFlags = 0; // of a Port: kChunkPort, kSwapEndianess
    ENameSpace nameSpace = Custom;
    EVisibility visibility = Beginner;
    EAccessMode imposed = RW;
    ECachingMode caching = WriteThrough;

    std::uint32_t name = 0; // string pool indices; 0 is ""
    std::uint32_t displayName = 0;
    std::uint32_t toolTip = 0;
    std::uint32_t description = 0;

    Id pIsImplemented = kNone;
    Id pIsAvailable = kNone;
    Id pIsLocked = kNone;
    std::int64_t pollingTime = -1;

    // The node's records: indices into the store's tables, kNone where it has none.
    std::uint32_t value = kNone;       // values
    std::uint32_t number = kNone;      // numbers
    std::uint32_t reg = kNone;         // registers
    std::uint32_t calc = kNone;        // calculations
    std::uint32_t boolean = kNone;     // booleans
    std::uint32_t command = kNone;     // commands
    std::uint32_t enumeration = kNone; // enumerations
    std::uint32_t entry = kNone;       // entries
    std::uint32_t category = kNone;    // categories
    std::uint32_t eventID = 0;         // string pool: the event's hex digits, upper case

    std::vector<Id> selected;
    std::vector<Id> clients; // nodes that depend on this one (reverse edges)
};

struct Store {
    std::vector<Node> nodes;              // document order
    std::vector<std::string> strings{""}; // string pool
    std::vector<CompiledFormula> formulas;

    std::vector<ValueRecord> values;
    std::vector<NumberRecord> numbers;
    std::vector<RegisterRecord> registers;
    std::vector<CalculationRecord> calculations;
    std::vector<BooleanRecord> booleans;
    std::vector<CommandRecord> commands;
    std::vector<EnumerationRecord> enumerations;
    std::vector<EntryRecord> entries;
    std::vector<CategoryRecord> categories;

    // Names without name space; the first definition of a name holds it. Names defined in
    // both name spaces are also listed under "Std::"/"Cust::" in byQualified.
    std::unordered_map<std::string, Id> byName;
    std::unordered_map<std::string, Id> byQualified;
    Id root = kNone;
    Id devicePort = kNone;

    const std::string& str(std::uint32_t i) const { return strings[i]; }
    // The node of a plain or qualified name, or kNone.
    Id find(std::string_view name) const;
    const std::string& nameOf(Id id) const { return strings[nodes[id].name]; }

    // A node's records; the node must have the record (its kind has it).
    const ValueRecord& valueOf(const Node& n) const { return values[n.value]; }
    const NumberRecord& numberOf(const Node& n) const { return numbers[n.number]; }
    const RegisterRecord& registerOf(const Node& n) const { return registers[n.reg]; }
    const CalculationRecord& calculationOf(const Node& n) const { return calculations[n.calc]; }
    const BooleanRecord& booleanOf(const Node& n) const { return booleans[n.boolean]; }
    const CommandRecord& commandOf(const Node& n) const { return commands[n.command]; }
    const EnumerationRecord& enumerationOf(const Node& n) const {
        return enumerations[n.enumeration];
    }
    const EntryRecord& entryOf(const Node& n) const { return entries[n.entry]; }
    const CategoryRecord& categoryOf(const Node& n) const { return categories[n.category]; }
    const EntryRecord& entryOf(Id id) const { return entryOf(nodes[id]); }
    ValueRecord& valueOf(const Node& n) { return values[n.value]; }
};

} // namespace detail
} // namespace GenApi_3_2

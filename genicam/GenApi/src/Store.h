// The node data of one description: plain structs in one store, nodes referring to each
// other by small integer ids. Built by the loader, read and updated by the engine.
#pragma once

#include "GenApi/Types.h"
#include "Kinds.h"
#include "formula/Formula.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace GenApi_3_2 {
namespace detail {

using Id = std::uint32_t;
constexpr Id kNone = std::numeric_limits<Id>::max();

// A value that is either a literal or another node's value. A literal keeps the form it
// was written in (integer or floating point) and converts on use.
struct Source {
    enum class Type : std::uint8_t { None, Literal, Ref };
    Type type = Type::None;
    bool isInt = true; // Literal: i holds it, else f
    union {
        Id ref = kNone;     // Ref
        std::uint32_t text; // String literal: string pool index
    };
    union {
        std::int64_t i = 0;
        double f;
    };

    bool present() const { return type != Type::None; }
    bool isRef() const { return type == Type::Ref; }
    std::int64_t literalInt() const;
    double literalFloat() const { return isInt ? static_cast<double>(i) : f; }
    void setInt(std::int64_t v) {
        type = Type::Literal;
        isInt = true;
        i = v;
    }
    void setFloat(double v) {
        type = Type::Literal;
        isInt = false;
        f = v;
    }
};

struct IndexedSource {
    std::int64_t index = 0;
    Source value;
};

// One term of a register address.
struct AddressTerm {
    enum class Type : std::uint8_t { Literal, Ref, Index, Formula };
    Type type = Type::Literal;
    std::int64_t literal = 0;  // Literal; Index with a literal offset
    Id ref = kNone;            // Ref; Index: the index node
    Source offset;             // Index: the offset (absent = register length)
    std::uint32_t formula = 0; // Formula: index into Store::formulas
};

// What a formula variable reads of its node.
enum class Property : std::uint8_t {
    Value,
    Min,
    Max,
    Inc,
    AccessMode,
    Visibility,
    CachingMode,
    Entry
};

struct Variable {
    Id node = kNone;
    Property property = Property::Value;
    Id entry = kNone; // Property::Entry
};

struct CompiledFormula {
    formula::Formula formula;
    std::vector<Variable> variables; // per formula variable index; the converter's TO/FROM last
    bool hasSelf = false;            // last variable is TO/FROM
    // Why the formula did not compile; real descriptions ship such formulas on nodes nobody
    // reads, so the failure is raised only when the formula is evaluated.
    std::string error;
};

struct Node {
    Kind kind = Kind::Node;
    ENameSpace nameSpace = Custom;
    EVisibility visibility = Beginner;
    EAccessMode imposed = RW;
    EAccessMode accessMode = RO; // register AccessMode
    ECachingMode caching = WriteThrough;
    ERepresentation representation = _UndefinedRepresentation;
    ESlope slope = Automatic;
    EDisplayNotation notation = fnAutomatic;
    bool isFeature = false;
    bool deprecated = false;
    bool littleEndian = true;
    bool isSigned = false;
    bool selfClearing = false;
    bool hasNumeric = false;
    bool isChunkPort = false;
    bool swapEndianess = false;
    std::int8_t lsb = -1; // bit field of a masked register
    std::int8_t msb = -1;
    std::int32_t precision = 6;

    std::uint32_t name = 0; // string pool indices; 0 is ""
    std::uint32_t displayName = 0;
    std::uint32_t toolTip = 0;
    std::uint32_t description = 0;
    std::uint32_t unit = 0;
    std::uint32_t symbolic = 0;  // EnumEntry
    std::uint32_t entryName = 0; // EnumEntry: the Name attribute as written

    Id pIsImplemented = kNone;
    Id pIsAvailable = kNone;
    Id pIsLocked = kNone;
    Id parent = kNone; // EnumEntry: its enumeration

    Source value;
    std::vector<Id> valueCopies;
    Id pIndex = kNone; // value selection by index (Integer, Float)
    std::vector<IndexedSource> indexed;
    Source valueDefault;
    Source min, max, inc;
    Source onValue, offValue;
    Source commandValue;
    Source length;
    std::vector<AddressTerm> address;
    Id port = kNone;
    std::int64_t pollingTime = -1;
    std::int64_t entryValue = 0;
    double numericValue = 0;

    std::int32_t formula = -1; // indices into Store::formulas
    std::int32_t formulaTo = -1;
    std::int32_t formulaFrom = -1;

    std::vector<Id> entries;
    std::vector<Id> features;
    std::vector<Id> selected;
    std::vector<Id> invalidators;
    std::vector<Id> clients; // nodes that depend on this one (reverse edges)
};

struct Store {
    std::vector<Node> nodes;              // document order
    std::vector<std::string> strings{""}; // string pool
    std::vector<CompiledFormula> formulas;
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
};

} // namespace detail
} // namespace GenApi_3_2

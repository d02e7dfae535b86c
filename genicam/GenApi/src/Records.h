// The per-family records of the node store (Store.h), and the value forms they share.
#pragma once

#include "GenApi/Types.h"
#include "formula/Formula.h"

#include <cstdint>
#include <limits>
#include <string>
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

// --- Values (families/Values.*): the value part of Integer, Float, Boolean, Command,
// Enumeration, String and the converters: Value | pValue | pIndex with ValueIndexed and
// ValueDefault, the limits, and the nodes every written value is copied to.
struct ValueRecord {
    Source value;
    std::vector<Id> copies; // pValueCopy
    Id pIndex = kNone;
    std::vector<IndexedSource> indexed;
    Source valueDefault;
    Source min, max, inc;
};

// --- Integers and floats (families/Integers.*, Floats.*): how a number is shown.
struct NumberRecord {
    ERepresentation representation = _UndefinedRepresentation;
    EDisplayNotation notation = fnAutomatic;
    std::int32_t precision = 6;
    std::uint32_t unit = 0;
};

// --- Registers (families/Registers.*): one term of a register address.
struct AddressTerm {
    enum class Type : std::uint8_t { Literal, Ref, Index, Formula };
    Type type = Type::Literal;
    std::int64_t literal = 0;  // Literal; Index with a literal offset
    Id ref = kNone;            // Ref; Index: the index node
    Source offset;             // Index: the offset (absent = register length)
    std::uint32_t formula = 0; // Formula: index into Store::formulas
};

// The register part and how its bytes are decoded (sign and bit field of integer
// registers).
struct RegisterRecord {
    std::vector<AddressTerm> address;
    Source length;
    Id port = kNone;
    EAccessMode accessMode = RO;
    bool littleEndian = true;
    bool isSigned = false;
    std::int8_t lsb = -1; // bit field of a masked register
    std::int8_t msb = -1;
};

// --- Formulas (families/Formulas.*): what a formula variable reads of its node.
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

// The formulas of a SwissKnife, IntSwissKnife, Converter or IntConverter: indices into
// Store::formulas, -1 where absent.
// How a converter's value moves with its target's: its limits are the target's, converted
// and ordered by it.
enum class Slope : std::uint8_t { Automatic, Increasing, Decreasing, Varying };

struct CalculationRecord {
    std::int32_t formula = -1;
    std::int32_t formulaTo = -1;
    std::int32_t formulaFrom = -1;
    Slope slope = Slope::Automatic;
};

// --- Booleans (families/Booleans.*).
struct BooleanRecord {
    std::int64_t onValue = 1;
    std::int64_t offValue = 0;
};

// --- Commands (families/Commands.*).
struct CommandRecord {
    Source commandValue;
};

// --- Enumerations (families/Enumerations.*).
struct EnumerationRecord {
    std::vector<Id> entries;
};

struct EntryRecord {
    std::int64_t value = 0;
    double numericValue = 0;
    bool hasNumeric = false;
    bool selfClearing = false;
    std::uint32_t symbolic = 0;  // string pool indices
    std::uint32_t entryName = 0; // the Name attribute as written
    Id parent = kNone;           // its enumeration
};

// --- Categories (families/Categories.*).
struct CategoryRecord {
    std::vector<Id> features;
};

} // namespace detail
} // namespace GenApi_3_2

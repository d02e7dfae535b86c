// The elements the loader knows, in one table. Node elements come from the kinds table
// (Kinds.h); every other element is listed here with the family whose loader reads it.
// Elements not listed (and Extension) are skipped, for forward compatibility.
#pragma once

#include "Kinds.h"

#include <cstdint>
#include <string_view>

namespace GenApi_3_2 {
namespace detail {

// Which part of the loader reads an element inside a node.
enum class Family : std::uint8_t {
    Ignored,      // known, not kept: vendor data
    Common,       // Loader.cpp: texts, visibility, selection, invalidators, caching, polling
    Access,       // families/Access.Load.cpp
    Values,       // families/Values.Load.cpp
    Integers,     // families/Integers.Load.cpp
    Floats,       // families/Floats.Load.cpp
    Booleans,     // families/Booleans.Load.cpp
    Commands,     // families/Commands.Load.cpp
    Enumerations, // families/Enumerations.Load.cpp
    Registers,    // families/Registers.Load.cpp
    Categories,   // families/Categories.Load.cpp
    Formulas,     // families/Formulas.Load.cpp
    Node,         // a node element: nested nodes are read where their parent allows them
};

// clang-format off
#define ZEM_GENAPI_ELEMENTS(X)         \
    X(Extension,         Ignored)      \
    X(ToolTip,           Common)       \
    X(Description,       Common)       \
    X(DisplayName,       Common)       \
    X(Visibility,        Common)       \
    X(IsDeprecated,      Common)       \
    X(pInvalidator,      Common)       \
    X(pSelected,         Common)       \
    X(Cachable,          Common)       \
    X(PollingTime,       Common)       \
    X(EventID,           Common)       \
    X(pIsImplemented,    Access)       \
    X(pIsAvailable,      Access)       \
    X(pIsLocked,         Access)       \
    X(ImposedAccessMode, Access)       \
    X(Value,             Values)       \
    X(pValue,            Values)       \
    X(pValueCopy,        Values)       \
    X(pIndex,            Values)       \
    X(ValueIndexed,      Values)       \
    X(pValueIndexed,     Values)       \
    X(ValueDefault,      Values)       \
    X(pValueDefault,     Values)       \
    X(Min,               Values)       \
    X(pMin,              Values)       \
    X(Max,               Values)       \
    X(pMax,              Values)       \
    X(Inc,               Values)       \
    X(pInc,              Values)       \
    X(Unit,              Integers)     \
    X(Representation,    Integers)     \
    X(Sign,              Integers)     \
    X(Bit,               Integers)     \
    X(LSB,               Integers)     \
    X(MSB,               Integers)     \
    X(DisplayNotation,   Floats)       \
    X(DisplayPrecision,  Floats)       \
    X(Slope,             Formulas)     \
    X(OnValue,           Booleans)     \
    X(OffValue,          Booleans)     \
    X(CommandValue,      Commands)     \
    X(pCommandValue,     Commands)     \
    X(pEnumEntry,        Enumerations) \
    X(NumericValue,      Enumerations) \
    X(Symbolic,          Enumerations) \
    X(IsSelfClearing,    Enumerations) \
    X(Address,           Registers)    \
    X(pAddress,          Registers)    \
    X(Length,            Registers)    \
    X(pLength,           Registers)    \
    X(AccessMode,        Registers)    \
    X(pPort,             Registers)    \
    X(Endianess,         Registers)    \
    X(ChunkID,           Registers)    \
    X(pChunkID,          Registers)    \
    X(SwapEndianess,     Registers)    \
    X(pFeature,          Categories)   \
    X(pVariable,         Formulas)     \
    X(Constant,          Formulas)     \
    X(Expression,        Formulas)     \
    X(Formula,           Formulas)     \
    X(FormulaTo,         Formulas)     \
    X(FormulaFrom,       Formulas)
// clang-format on

enum class Elem : std::uint8_t {
    Unknown,
#define ZEM_ELEM_KIND(kind, ...) kind,
    ZEM_GENAPI_NODE_KINDS(ZEM_ELEM_KIND)
#undef ZEM_ELEM_KIND
        StructReg,
    Group,
#define ZEM_ELEM(name, family) name,
    ZEM_GENAPI_ELEMENTS(ZEM_ELEM)
#undef ZEM_ELEM
};

// The element of a local name (namespace prefix removed), or Elem::Unknown.
Elem ElementOf(std::string_view localName);
Family FamilyOf(Elem el);

constexpr Elem ElementOfKind(Kind kind) {
    return static_cast<Elem>(static_cast<int>(Elem::Unknown) + 1 + static_cast<int>(kind));
}
// The kind of a node element, false for every other element.
constexpr bool KindOfElement(Elem el, Kind& kind) {
    const int k = static_cast<int>(el) - static_cast<int>(Elem::Unknown) - 1;
    if (k < 0 || k >= kKindCount) {
        return false;
    }
    kind = static_cast<Kind>(k);
    return true;
}

} // namespace detail
} // namespace GenApi_3_2

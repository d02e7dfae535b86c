// The node kinds of a description, in one table. Every other list of kinds is derived from
// it: the Kind enumeration, the element names, the principal interfaces, the loader's
// element table and the interface object each node gets.
#pragma once

#include "GenApi/Types.h"

#include <cstdint>

namespace GenApi_3_2 {
namespace detail {

// X(Kind, principal interface, IRegister, value part, legacy, top level), grouped by family
// as src/families/ groups the code:
//   Kind       the element's name in the description, and the enumerator
//   IRegister  the node also offers the register interface (bytes, address, length)
//   value part Value | pValue (and the index selection and limits) hold the node's value
//   legacy     an IIDC kind, kept only so that files using it load; it reports NI
//   top level  the element stands among the nodes; a StructEntry stands only in a StructReg
// clang-format off
#define ZEM_GENAPI_NODE_KINDS(X)                                           \
    /*Kind            principal          IRegister value legacy top level*/\
    X(Node,           intfIBase,         0,        0,    0,     1)         \
    X(Category,       intfICategory,     0,        0,    0,     1)         \
    /* integers */                                                         \
    X(Integer,        intfIInteger,      0,        1,    0,     1)         \
    X(IntReg,         intfIInteger,      1,        0,    0,     1)         \
    X(MaskedIntReg,   intfIInteger,      1,        0,    0,     1)         \
    X(StructEntry,    intfIInteger,      1,        0,    0,     0)         \
    X(IntSwissKnife,  intfIInteger,      0,        0,    0,     1)         \
    X(IntConverter,   intfIInteger,      0,        1,    0,     1)         \
    /* floats */                                                           \
    X(Float,          intfIFloat,        0,        1,    0,     1)         \
    X(FloatReg,       intfIFloat,        1,        0,    0,     1)         \
    X(SwissKnife,     intfIFloat,        0,        0,    0,     1)         \
    X(Converter,      intfIFloat,        0,        1,    0,     1)         \
    /* booleans, commands, enumerations */                                 \
    X(Boolean,        intfIBoolean,      0,        1,    0,     1)         \
    X(Command,        intfICommand,      0,        1,    0,     1)         \
    X(Enumeration,    intfIEnumeration,  0,        1,    0,     1)         \
    X(EnumEntry,      intfIEnumEntry,    0,        0,    0,     1)         \
    /* strings */                                                          \
    X(String,         intfIString,       0,        1,    0,     1)         \
    X(StringReg,      intfIString,       1,        0,    0,     1)         \
    /* registers and ports */                                              \
    X(Register,       intfIRegister,     1,        0,    0,     1)         \
    X(Port,           intfIPort,         0,        0,    0,     1)         \
    /* IIDC legacy */                                                      \
    X(ConfRom,        intfIBase,         0,        0,    1,     1)         \
    X(TextDesc,       intfIString,       0,        0,    1,     1)         \
    X(IntKey,         intfIInteger,      0,        0,    1,     1)         \
    X(AdvFeatureLock, intfIInteger,      1,        0,    1,     1)         \
    X(SmartFeature,   intfIInteger,      0,        0,    1,     1)
// clang-format on

enum class Kind : std::uint8_t {
#define ZEM_KIND_ENUM(kind, ...) kind,
    ZEM_GENAPI_NODE_KINDS(ZEM_KIND_ENUM)
#undef ZEM_KIND_ENUM
};

#define ZEM_KIND_COUNT(...) +1
constexpr int kKindCount = 0 ZEM_GENAPI_NODE_KINDS(ZEM_KIND_COUNT);
#undef ZEM_KIND_COUNT

struct KindInfo {
    const char* element;
    EInterfaceType principal;
    bool offersRegister;
    bool hasValuePart;
    bool legacy;
    bool topLevel;
};

constexpr KindInfo kKinds[] = {
#define ZEM_KIND_INFO(kind, principal, reg, value, legacy, top)                                    \
    {#kind, principal, reg != 0, value != 0, legacy != 0, top != 0},
    ZEM_GENAPI_NODE_KINDS(ZEM_KIND_INFO)
#undef ZEM_KIND_INFO
};

constexpr const KindInfo& Info(Kind kind) {
    return kKinds[static_cast<int>(kind)];
}
// The element name, e.g. "IntReg".
constexpr const char* KindName(Kind kind) {
    return Info(kind).element;
}
constexpr EInterfaceType PrincipalInterface(Kind kind) {
    return Info(kind).principal;
}
// Kinds the engine keeps only so that files using them load; they report NI.
constexpr bool IsLegacyKind(Kind kind) {
    return Info(kind).legacy;
}
// Kinds that read and write a register of a port.
constexpr bool IsRegisterKind(Kind kind) {
    return Info(kind).offersRegister && !Info(kind).legacy;
}
constexpr bool IsFloatKind(Kind kind) {
    return PrincipalInterface(kind) == intfIFloat;
}
// Integer and float kinds: they carry a representation, a unit and a display notation.
constexpr bool IsNumberKind(Kind kind) {
    return PrincipalInterface(kind) == intfIInteger || PrincipalInterface(kind) == intfIFloat;
}

} // namespace detail
} // namespace GenApi_3_2

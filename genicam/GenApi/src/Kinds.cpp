#include "Store.h"
#include "Text.h"

namespace GenApi_3_2 {

EAccessMode Combine(EAccessMode a, EAccessMode b) {
    if (a == NI || b == NI) {
        return NI;
    }
    if (a == NA || b == NA) {
        return NA;
    }
    if ((a == RO && b == WO) || (a == WO && b == RO)) {
        return NA;
    }
    if (a == RO || b == RO) {
        return RO;
    }
    if (a == WO || b == WO) {
        return WO;
    }
    if (a == RW && b == RW) {
        return RW;
    }
    return a == RW ? b : a;
}

namespace detail {

std::int64_t Source::literalInt() const {
    return isInt ? i : RoundToInt64(f);
}

Id Store::find(std::string_view name) const {
    ENameSpace ns = _UndefinedNameSpace;
    std::string_view plain = name;
    if (name.substr(0, 5) == "Std::") {
        ns = Standard;
        plain = name.substr(5);
    } else if (name.substr(0, 6) == "Cust::") {
        ns = Custom;
        plain = name.substr(6);
    }
    if (ns != _UndefinedNameSpace && !byQualified.empty()) {
        auto q = byQualified.find(std::string(name));
        if (q != byQualified.end()) {
            return q->second;
        }
    }
    auto it = byName.find(std::string(plain));
    if (it == byName.end()) {
        return kNone;
    }
    if (ns != _UndefinedNameSpace && nodes[it->second].nameSpace != ns) {
        return kNone;
    }
    return it->second;
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Node:
        return "Node";
    case Kind::Category:
        return "Category";
    case Kind::Integer:
        return "Integer";
    case Kind::IntReg:
        return "IntReg";
    case Kind::MaskedIntReg:
        return "MaskedIntReg";
    case Kind::StructEntry:
        return "StructEntry";
    case Kind::IntSwissKnife:
        return "IntSwissKnife";
    case Kind::IntConverter:
        return "IntConverter";
    case Kind::Float:
        return "Float";
    case Kind::FloatReg:
        return "FloatReg";
    case Kind::SwissKnife:
        return "SwissKnife";
    case Kind::Converter:
        return "Converter";
    case Kind::Boolean:
        return "Boolean";
    case Kind::Command:
        return "Command";
    case Kind::Enumeration:
        return "Enumeration";
    case Kind::EnumEntry:
        return "EnumEntry";
    case Kind::String:
        return "String";
    case Kind::StringReg:
        return "StringReg";
    case Kind::Register:
        return "Register";
    case Kind::Port:
        return "Port";
    case Kind::ConfRom:
        return "ConfRom";
    case Kind::TextDesc:
        return "TextDesc";
    case Kind::IntKey:
        return "IntKey";
    case Kind::AdvFeatureLock:
        return "AdvFeatureLock";
    case Kind::SmartFeature:
        return "SmartFeature";
    }
    return "Node";
}

EInterfaceType PrincipalInterface(Kind kind) {
    switch (kind) {
    case Kind::Category:
        return intfICategory;
    case Kind::Integer:
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry:
    case Kind::IntSwissKnife:
    case Kind::IntConverter:
    case Kind::IntKey:
    case Kind::AdvFeatureLock:
    case Kind::SmartFeature:
        return intfIInteger;
    case Kind::Float:
    case Kind::FloatReg:
    case Kind::SwissKnife:
    case Kind::Converter:
        return intfIFloat;
    case Kind::Boolean:
        return intfIBoolean;
    case Kind::Command:
        return intfICommand;
    case Kind::Enumeration:
        return intfIEnumeration;
    case Kind::EnumEntry:
        return intfIEnumEntry;
    case Kind::String:
    case Kind::StringReg:
    case Kind::TextDesc:
        return intfIString;
    case Kind::Register:
        return intfIRegister;
    case Kind::Port:
        return intfIPort;
    case Kind::Node:
    case Kind::ConfRom:
        return intfIBase;
    }
    return intfIBase;
}

bool IsRegisterKind(Kind kind) {
    switch (kind) {
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry:
    case Kind::FloatReg:
    case Kind::StringReg:
    case Kind::Register:
        return true;
    default:
        return false;
    }
}

bool IsLegacyKind(Kind kind) {
    switch (kind) {
    case Kind::ConfRom:
    case Kind::TextDesc:
    case Kind::IntKey:
    case Kind::AdvFeatureLock:
    case Kind::SmartFeature:
        return true;
    default:
        return false;
    }
}

} // namespace detail
} // namespace GenApi_3_2

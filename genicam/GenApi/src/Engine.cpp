#include "Engine.h"

#include "Text.h"

#include <GCBase/Exception.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>

namespace GenApi_3_2 {
namespace detail {
namespace {

constexpr int kMaxDepth = 200;
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

const char* accessName(EAccessMode m) {
    switch (m) {
    case NI:
        return "NI";
    case NA:
        return "NA";
    case WO:
        return "WO";
    case RO:
        return "RO";
    case RW:
        return "RW";
    default:
        return "undefined";
    }
}

// Variables of one formula evaluation, read from the engine on demand.
class FormulaVariables : public formula::IVariables {
public:
    FormulaVariables(Engine& e, const CompiledFormula& cf, bool ignoreCache, const double* fromF,
                     const std::int64_t* fromI)
        : m_e(e), m_cf(cf), m_ignoreCache(ignoreCache), m_fromF(fromF), m_fromI(fromI) {}

    double GetFloat(std::size_t index) override {
        const Variable& v = m_cf.variables.at(index);
        if (v.node == kNone) {
            return m_fromF ? *m_fromF : static_cast<double>(m_fromI ? *m_fromI : 0);
        }
        return m_e.variableFloat(v, m_ignoreCache, nullptr);
    }
    std::int64_t GetInteger(std::size_t index) override {
        const Variable& v = m_cf.variables.at(index);
        if (v.node == kNone) {
            return m_fromI ? *m_fromI : RoundToInt64(m_fromF ? *m_fromF : 0);
        }
        return m_e.variableInt(v, m_ignoreCache, nullptr);
    }

private:
    Engine& m_e;
    const CompiledFormula& m_cf;
    bool m_ignoreCache;
    const double* m_fromF;
    const std::int64_t* m_fromI;
};

} // namespace

class Engine::Depth {
public:
    Depth(Engine& e, Id id) : m_e(e) {
        if (m_e.m_depth == 0) {
            m_e.forgetMemo(); // a new outermost evaluation
        }
        if (++m_e.m_depth > kMaxDepth) {
            --m_e.m_depth;
            GCTHROW(RuntimeException, "Node '%s': evaluation nested deeper than %d levels",
                    e.name(id).c_str(), kMaxDepth);
        }
    }
    ~Depth() { --m_e.m_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

private:
    Engine& m_e;
};

Engine::Engine(Store& store)
    : m_s(store), m_memo(store.nodes.size()), m_ports(store.nodes.size(), nullptr),
      m_cache(store.nodes.size()), m_mark(store.nodes.size(), 0) {}

void Engine::notSupported(Id id, const char* what) const {
    GCTHROW(LogicalErrorException, "Node '%s' (%s) has no %s", m_s.nameOf(id).c_str(),
            KindName(node(id).kind), what);
}

// ---------------------------------------------------------------------------------------
// Access modes

EAccessMode Engine::access(Id id) {
    Depth d(*this, id);
    Memo& m = m_memo[id];
    if (m.accessEpoch == m_evalEpoch) {
        return m.access;
    }
    EAccessMode a = computeAccess(id);
    m.access = a;
    m.accessEpoch = m_evalEpoch;
    return a;
}

EAccessMode Engine::computeAccess(Id id) {
    const Node& n = node(id);
    if (IsLegacyKind(n.kind)) {
        return NI;
    }
    EAccessMode m = RW;
    // A node must be able to read what it depends on: a readable dependency leaves the
    // mode as it is, a write-only one makes it NA, NI and NA pass through.
    auto readDep = [&](Id dep) {
        if (dep == kNone) {
            return;
        }
        EAccessMode a = access(dep);
        m = Combine(m, IsReadable(a) ? RW : (a == WO ? NA : a));
    };
    if (n.pIsImplemented != kNone) {
        EAccessMode a = access(n.pIsImplemented);
        if (a == NI) {
            return NI;
        }
        if (!IsReadable(a)) {
            m = Combine(m, NA);
        } else if (getInt(n.pIsImplemented, false) == 0) {
            return NI;
        }
    }
    if (n.pIsAvailable != kNone) {
        EAccessMode a = access(n.pIsAvailable);
        if (a == NI) {
            return NI;
        }
        if (!IsReadable(a) || getInt(n.pIsAvailable, false) == 0) {
            m = Combine(m, NA);
        }
    }
    bool locked = false;
    if (n.pIsLocked != kNone) {
        EAccessMode a = access(n.pIsLocked);
        m = Combine(m, IsReadable(a) ? RW : (a == WO ? NA : a));
        if (IsReadable(a) && getInt(n.pIsLocked, false) != 0) {
            locked = true;
        }
    }
    auto formulaDeps = [&](std::int32_t fi) {
        if (fi < 0) {
            return;
        }
        const CompiledFormula& cf = m_s.formulas[static_cast<std::size_t>(fi)];
        for (std::size_t i : cf.formula.UsedVariables()) {
            if (i >= cf.variables.size()) {
                continue;
            }
            const Variable& v = cf.variables[i];
            if (v.node == kNone || (n.value.isRef() && v.node == n.value.ref)) {
                continue;
            }
            if (v.property == Property::Value || v.property == Property::Min ||
                v.property == Property::Max || v.property == Property::Inc) {
                readDep(v.node);
            }
        }
    };
    EAccessMode base = RW;
    switch (n.kind) {
    case Kind::Node:
    case Kind::Category:
    case Kind::EnumEntry:
        base = RO;
        break;
    case Kind::Port:
        base = m_ports[id] ? m_ports[id]->GetAccessMode() : NA;
        break;
    case Kind::Integer:
    case Kind::Float:
    case Kind::String:
    case Kind::Boolean:
    case Kind::Enumeration:
    case Kind::Command: {
        const Source* src = &n.value;
        if (n.pIndex != kNone) {
            readDep(n.pIndex);
            EAccessMode ia = access(n.pIndex);
            if (IsReadable(ia)) {
                src = &selectedSource(id, false);
            }
        }
        if (src->isRef()) {
            base = access(src->ref);
        }
        if (n.kind != Kind::Command) {
            readDep(n.min.isRef() ? n.min.ref : kNone);
            readDep(n.max.isRef() ? n.max.ref : kNone);
            readDep(n.inc.isRef() ? n.inc.ref : kNone);
        } else {
            readDep(n.commandValue.isRef() ? n.commandValue.ref : kNone);
        }
        if (n.kind == Kind::Enumeration && !n.entries.empty()) {
            bool anyImplemented = false, anyAvailable = false;
            for (Id e : n.entries) {
                EAccessMode a = access(e);
                anyImplemented = anyImplemented || a != NI;
                anyAvailable = anyAvailable || IsAvailable(a);
            }
            if (!anyImplemented) {
                base = Combine(base, NI);
            } else if (!anyAvailable) {
                base = Combine(base, NA);
            }
        }
        break;
    }
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry:
    case Kind::FloatReg:
    case Kind::StringReg:
    case Kind::Register: {
        base = n.accessMode;
        for (const AddressTerm& t : n.address) {
            if (t.type == AddressTerm::Type::Ref || t.type == AddressTerm::Type::Index) {
                readDep(t.ref);
            }
            if (t.offset.isRef()) {
                readDep(t.offset.ref);
            }
            if (t.type == AddressTerm::Type::Formula) {
                formulaDeps(static_cast<std::int32_t>(t.formula));
            }
        }
        readDep(n.length.isRef() ? n.length.ref : kNone);
        base = Combine(base, n.port == kNone ? NA : access(n.port));
        break;
    }
    case Kind::SwissKnife:
    case Kind::IntSwissKnife:
        formulaDeps(n.formula);
        base = RO;
        break;
    case Kind::Converter:
    case Kind::IntConverter:
        formulaDeps(n.formulaFrom);
        formulaDeps(n.formulaTo);
        base = access(n.value.ref);
        break;
    default:
        base = NI;
        break;
    }
    m = Combine(m, base);
    if (locked) {
        m = m == RW ? RO : (m == WO ? NA : m);
    }
    return Combine(m, n.imposed);
}

void Engine::requireReadable(Id id) {
    EAccessMode a = access(id);
    if (!IsReadable(a)) {
        GCTHROW(AccessException, "Node '%s' is not readable (access mode %s)", name(id).c_str(),
                accessName(a));
    }
}

void Engine::requireWritable(Id id) {
    EAccessMode a = access(id);
    if (!IsWritable(a)) {
        GCTHROW(AccessException, "Node '%s' is not writable (access mode %s)", name(id).c_str(),
                accessName(a));
    }
}

// ---------------------------------------------------------------------------------------
// Sources and formulas

Source& Engine::selectedSource(Id id, bool ignoreCache) {
    Node& n = m_s.nodes[id];
    if (n.pIndex == kNone) {
        return n.value;
    }
    std::int64_t index = getInt(n.pIndex, ignoreCache);
    for (IndexedSource& is : n.indexed) {
        if (is.index == index) {
            return is.value;
        }
    }
    if (!n.valueDefault.present()) {
        GCTHROW(RuntimeException, "Node '%s': no value for index %lld and no default",
                name(id).c_str(), static_cast<long long>(index));
    }
    return n.valueDefault;
}

std::int64_t Engine::sourceInt(const Source& s, bool ignoreCache) {
    if (s.type == Source::Type::Literal) {
        return s.literalInt();
    }
    if (s.type == Source::Type::Ref) {
        return getInt(s.ref, ignoreCache);
    }
    GCTHROW(RuntimeException, "a value is missing in the description");
}

double Engine::sourceFloat(const Source& s, bool ignoreCache) {
    if (s.type == Source::Type::Literal) {
        return s.literalFloat();
    }
    if (s.type == Source::Type::Ref) {
        return getFloat(s.ref, ignoreCache);
    }
    GCTHROW(RuntimeException, "a value is missing in the description");
}

void Engine::writeSourceInt(Id owner, Source& s, std::int64_t v, bool verify) {
    if (s.type == Source::Type::Ref) {
        setInt(s.ref, v, verify);
    } else if (s.type == Source::Type::Literal) {
        s.setInt(v);
        forgetMemo();
        invalidateClients(owner);
    } else {
        GCTHROW(RuntimeException, "Node '%s' has no value to write", name(owner).c_str());
    }
}

double Engine::evalFloat(std::int32_t fi, bool ignoreCache, const double* from) {
    const CompiledFormula& cf = m_s.formulas.at(static_cast<std::size_t>(fi));
    if (!cf.error.empty()) {
        GCTHROW(RuntimeException, "%s", cf.error.c_str());
    }
    FormulaVariables vars(*this, cf, ignoreCache, from, nullptr);
    return cf.formula.EvaluateFloat(vars);
}

std::int64_t Engine::evalInt(std::int32_t fi, bool ignoreCache, const std::int64_t* from) {
    const CompiledFormula& cf = m_s.formulas.at(static_cast<std::size_t>(fi));
    if (!cf.error.empty()) {
        GCTHROW(RuntimeException, "%s", cf.error.c_str());
    }
    FormulaVariables vars(*this, cf, ignoreCache, nullptr, from);
    return cf.formula.EvaluateInteger(vars);
}

double Engine::variableFloat(const Variable& v, bool ignoreCache, const double*) {
    const Node& n = node(v.node);
    switch (v.property) {
    case Property::Value:
        return getFloat(v.node, ignoreCache);
    case Property::Min:
        return IsFloatKind(n.kind) ? floatMin(v.node) : static_cast<double>(intMin(v.node));
    case Property::Max:
        return IsFloatKind(n.kind) ? floatMax(v.node) : static_cast<double>(intMax(v.node));
    case Property::Inc:
        return IsFloatKind(n.kind) ? floatInc(v.node) : static_cast<double>(intInc(v.node));
    default:
        return static_cast<double>(variableInt(v, ignoreCache, nullptr));
    }
}

std::int64_t Engine::variableInt(const Variable& v, bool ignoreCache, const std::int64_t*) {
    const Node& n = node(v.node);
    switch (v.property) {
    case Property::Value:
        return getInt(v.node, ignoreCache);
    case Property::Min:
        return IsFloatKind(n.kind) ? RoundToInt64(floatMin(v.node)) : intMin(v.node);
    case Property::Max:
        return IsFloatKind(n.kind) ? RoundToInt64(floatMax(v.node)) : intMax(v.node);
    case Property::Inc:
        return IsFloatKind(n.kind) ? RoundToInt64(floatInc(v.node)) : intInc(v.node);
    case Property::AccessMode:
        return access(v.node);
    case Property::Visibility:
        return n.visibility;
    case Property::CachingMode:
        return n.caching;
    case Property::Entry:
        return v.entry == kNone ? 0 : node(v.entry).entryValue;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Reads

std::int64_t Engine::getInt(Id id, bool ignoreCache) {
    Depth d(*this, id);
    Memo& m = m_memo[id];
    if (m.intEpoch == m_evalEpoch) {
        return m.i;
    }
    std::int64_t v = computeInt(id, ignoreCache);
    m.i = v;
    m.intEpoch = m_evalEpoch;
    return v;
}

std::int64_t Engine::computeInt(Id id, bool ignoreCache) {
    const Node& n = node(id);
    switch (n.kind) {
    case Kind::Integer:
    case Kind::Enumeration:
    case Kind::Command:
        return sourceInt(selectedSource(id, ignoreCache), ignoreCache);
    case Kind::Boolean:
        return getBool(id, ignoreCache) ? 1 : 0;
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry:
        return decodeInt(id, ignoreCache);
    case Kind::IntSwissKnife:
        return evalInt(n.formula, ignoreCache, nullptr);
    case Kind::IntConverter:
        return evalInt(n.formulaFrom, ignoreCache, nullptr);
    case Kind::Float:
    case Kind::FloatReg:
    case Kind::SwissKnife:
    case Kind::Converter:
        return RoundToInt64(getFloat(id, ignoreCache));
    case Kind::EnumEntry:
        return n.entryValue;
    default:
        notSupported(id, "integer value");
    }
}

double Engine::getFloat(Id id, bool ignoreCache) {
    Depth d(*this, id);
    Memo& m = m_memo[id];
    if (m.floatEpoch == m_evalEpoch) {
        return m.f;
    }
    double v = computeFloat(id, ignoreCache);
    m.f = v;
    m.floatEpoch = m_evalEpoch;
    return v;
}

double Engine::computeFloat(Id id, bool ignoreCache) {
    const Node& n = node(id);
    switch (n.kind) {
    case Kind::Float:
        return sourceFloat(selectedSource(id, ignoreCache), ignoreCache);
    case Kind::FloatReg: {
        std::int64_t len = registerLength(id);
        if (len != 4 && len != 8) {
            GCTHROW(RuntimeException, "FloatReg '%s' has length %lld; only 4 and 8 are valid",
                    name(id).c_str(), static_cast<long long>(len));
        }
        std::uint64_t raw = readRaw(id, ignoreCache);
        if (len == 4) {
            std::uint32_t bits = static_cast<std::uint32_t>(raw);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        double v;
        std::memcpy(&v, &raw, sizeof v);
        return v;
    }
    case Kind::SwissKnife:
        return evalFloat(n.formula, ignoreCache, nullptr);
    case Kind::Converter:
        return evalFloat(n.formulaFrom, ignoreCache, nullptr);
    case Kind::EnumEntry:
        return n.hasNumeric ? n.numericValue : static_cast<double>(n.entryValue);
    default:
        return static_cast<double>(getInt(id, ignoreCache));
    }
}

bool Engine::getBool(Id id, bool ignoreCache) {
    const Node& n = node(id);
    if (n.kind != Kind::Boolean) {
        return getInt(id, ignoreCache) != 0;
    }
    std::int64_t raw = sourceInt(n.value, ignoreCache);
    std::int64_t on = n.onValue.present() ? n.onValue.literalInt() : 1;
    std::int64_t off = n.offValue.present() ? n.offValue.literalInt() : 0;
    if (raw == on) {
        return true;
    }
    if (raw == off) {
        return false;
    }
    GCTHROW(RuntimeException, "Boolean '%s': value %lld is neither OnValue %lld nor OffValue %lld",
            name(id).c_str(), static_cast<long long>(raw), static_cast<long long>(on),
            static_cast<long long>(off));
}

std::string Engine::getString(Id id, bool ignoreCache) {
    Depth d(*this, id);
    const Node& n = node(id);
    if (n.kind == Kind::String) {
        const Source& s = selectedSource(id, ignoreCache);
        if (s.isRef()) {
            return getString(s.ref, ignoreCache);
        }
        if (!s.present() || s.text >= m_s.strings.size()) {
            GCTHROW(RuntimeException, "String '%s' has no value", name(id).c_str());
        }
        return m_s.str(s.text);
    }
    if (n.kind == Kind::StringReg) {
        std::int64_t len = registerLength(id);
        if (len < 0 || len > (1 << 24)) {
            GCTHROW(RuntimeException, "StringReg '%s' has an invalid length %lld", name(id).c_str(),
                    static_cast<long long>(len));
        }
        std::string buf(static_cast<std::size_t>(len), '\0');
        readRegister(id, reinterpret_cast<std::uint8_t*>(buf.data()), len, ignoreCache);
        buf.resize(std::strlen(buf.c_str()));
        return buf;
    }
    return toString(id, ignoreCache);
}

Id Engine::currentEntry(Id enumeration, bool ignoreCache) {
    const Node& n = node(enumeration);
    std::int64_t v = getInt(enumeration, ignoreCache);
    // When two entries share a value, the later one is current.
    for (auto it = n.entries.rbegin(); it != n.entries.rend(); ++it) {
        if (node(*it).entryValue == v) {
            return *it;
        }
    }
    GCTHROW(RuntimeException, "Enumeration '%s': no EnumEntry has value %lld",
            name(enumeration).c_str(), static_cast<long long>(v));
}

// ---------------------------------------------------------------------------------------
// Registers

std::int64_t Engine::registerLength(Id id) {
    const Node& n = node(id);
    if (!n.length.present()) {
        GCTHROW(RuntimeException, "Register '%s' has no Length", name(id).c_str());
    }
    return sourceInt(n.length, false);
}

std::int64_t Engine::registerAddress(Id id) {
    Depth d(*this, id);
    const Node& n = node(id);
    std::uint64_t address = 0;
    for (const AddressTerm& t : n.address) {
        switch (t.type) {
        case AddressTerm::Type::Literal:
            address += static_cast<std::uint64_t>(t.literal);
            break;
        case AddressTerm::Type::Ref:
            address += static_cast<std::uint64_t>(getInt(t.ref, false));
            break;
        case AddressTerm::Type::Index: {
            std::int64_t offset =
                t.offset.present() ? sourceInt(t.offset, false) : registerLength(id);
            address += static_cast<std::uint64_t>(getInt(t.ref, false)) *
                       static_cast<std::uint64_t>(offset);
            break;
        }
        case AddressTerm::Type::Formula:
            address += static_cast<std::uint64_t>(
                evalInt(static_cast<std::int32_t>(t.formula), false, nullptr));
            break;
        }
    }
    return static_cast<std::int64_t>(address);
}

void Engine::readRegister(Id id, std::uint8_t* buf, std::int64_t len, bool ignoreCache) {
    const Node& n = node(id);
    if (len < 1) {
        GCTHROW(RuntimeException, "Node '%s': a transfer of %lld bytes is not possible",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::int64_t address = registerAddress(id);
    Cache& c = m_cache[id];
    if (n.caching != NoCache && !ignoreCache && c.valid && c.address == address &&
        static_cast<std::int64_t>(c.bytes.size()) == len) {
        std::memcpy(buf, c.bytes.data(), static_cast<std::size_t>(len));
        return;
    }
    IPort* port = n.port == kNone ? nullptr : m_ports[n.port];
    if (port == nullptr) {
        GCTHROW(AccessException, "Node '%s': port '%s' is not connected", name(id).c_str(),
                n.port == kNone ? "" : name(n.port).c_str());
    }
    port->Read(buf, address, len);
    if (n.caching != NoCache) {
        c.bytes.assign(buf, buf + len);
        c.address = address;
        c.valid = true;
        c.age = 0;
    }
}

void Engine::writeRegister(Id id, const std::uint8_t* buf, std::int64_t len) {
    const Node& n = node(id);
    if (len < 1) {
        GCTHROW(RuntimeException, "Node '%s': a transfer of %lld bytes is not possible",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::int64_t address = registerAddress(id);
    IPort* port = n.port == kNone ? nullptr : m_ports[n.port];
    if (port == nullptr) {
        GCTHROW(AccessException, "Node '%s': port '%s' is not connected", name(id).c_str(),
                n.port == kNone ? "" : name(n.port).c_str());
    }
    Cache& c = m_cache[id];
    c.valid = false;
    forgetMemo();
    port->Write(buf, address, len);
    if (n.caching == WriteThrough && len == registerLength(id)) {
        c.bytes.assign(buf, buf + len);
        c.address = address;
        c.valid = true;
        c.age = 0;
    }
    invalidateClients(id);
}

std::uint64_t Engine::readRaw(Id id, bool ignoreCache) {
    const Node& n = node(id);
    std::int64_t len = registerLength(id);
    if (len < 1 || len > 8) {
        GCTHROW(RuntimeException, "Register '%s' has length %lld; integers take 1 to 8 bytes",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::uint8_t b[8] = {};
    readRegister(id, b, len, ignoreCache);
    std::uint64_t raw = 0;
    for (std::int64_t i = 0; i < len; ++i) {
        std::uint8_t byte = n.littleEndian ? b[len - 1 - i] : b[i];
        raw = raw << 8 | byte;
    }
    return raw;
}

void Engine::writeRaw(Id id, std::uint64_t raw) {
    const Node& n = node(id);
    std::int64_t len = registerLength(id);
    if (len < 1 || len > 8) {
        GCTHROW(RuntimeException, "Register '%s' has length %lld; integers take 1 to 8 bytes",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::uint8_t b[8] = {};
    for (std::int64_t i = 0; i < len; ++i) {
        std::uint8_t byte = static_cast<std::uint8_t>(raw >> (8 * i));
        b[n.littleEndian ? i : len - 1 - i] = byte;
    }
    writeRegister(id, b, len);
}

namespace {

struct BitField {
    int lo = 0;
    int width = 64;
};

BitField fieldOf(const Node& n, std::int64_t len) {
    const int bits = static_cast<int>(len * 8);
    BitField f;
    if (n.kind == Kind::IntReg || (n.lsb < 0 && n.msb < 0)) {
        f.width = bits;
        return f;
    }
    int l = n.lsb >= 0 ? n.lsb : n.msb;
    int m = n.msb >= 0 ? n.msb : n.lsb;
    if (!n.littleEndian) {
        // Big-endian registers number bit 0 as the most significant bit.
        l = bits - 1 - l;
        m = bits - 1 - m;
    }
    if (l > m) {
        std::swap(l, m);
    }
    f.lo = l;
    f.width = m - l + 1;
    return f;
}

std::uint64_t maskOf(int width) {
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

} // namespace

std::int64_t Engine::decodeInt(Id id, bool ignoreCache) {
    const Node& n = node(id);
    std::int64_t len = registerLength(id);
    std::uint64_t raw = readRaw(id, ignoreCache);
    BitField f = fieldOf(n, len);
    if (f.lo < 0 || f.lo + f.width > len * 8) {
        GCTHROW(RuntimeException, "Node '%s': bit field lies outside its %lld-byte register",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::uint64_t v = (raw >> f.lo) & maskOf(f.width);
    if (n.isSigned && f.width < 64 && (v >> (f.width - 1)) & 1) {
        v |= ~maskOf(f.width);
    }
    return static_cast<std::int64_t>(v);
}

void Engine::encodeInt(Id id, std::int64_t v) {
    const Node& n = node(id);
    std::int64_t len = registerLength(id);
    BitField f = fieldOf(n, len);
    if (f.lo < 0 || f.lo + f.width > len * 8) {
        GCTHROW(RuntimeException, "Node '%s': bit field lies outside its %lld-byte register",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::uint64_t mask = maskOf(f.width);
    if (n.kind == Kind::IntReg) {
        writeRaw(id, static_cast<std::uint64_t>(v) & maskOf(static_cast<int>(len * 8)));
        return;
    }
    std::uint64_t raw = readRaw(id, false);
    raw = (raw & ~(mask << f.lo)) | ((static_cast<std::uint64_t>(v) & mask) << f.lo);
    writeRaw(id, raw);
}

// ---------------------------------------------------------------------------------------
// Limits

std::int64_t Engine::intMin(Id id) {
    Depth d(*this, id);
    const Node& n = node(id);
    switch (n.kind) {
    case Kind::Integer:
        if (n.min.present()) {
            return sourceInt(n.min, false);
        }
        if (n.representation == IPV4Address || n.representation == MACAddress) {
            return 0;
        }
        if (n.value.isRef() && n.pIndex == kNone) {
            return intMin(n.value.ref);
        }
        return kInt64Min;
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry: {
        BitField f = fieldOf(n, registerLength(id));
        if (!n.isSigned) {
            return 0;
        }
        return f.width >= 64 ? kInt64Min : -(std::int64_t{1} << (f.width - 1));
    }
    case Kind::Boolean:
        return 0;
    case Kind::Float:
    case Kind::FloatReg:
    case Kind::SwissKnife:
    case Kind::Converter:
        return RoundToInt64(floatMin(id));
    default:
        return kInt64Min;
    }
}

std::int64_t Engine::intMax(Id id) {
    Depth d(*this, id);
    const Node& n = node(id);
    switch (n.kind) {
    case Kind::Integer:
        if (n.max.present()) {
            return sourceInt(n.max, false);
        }
        if (n.representation == IPV4Address) {
            return 0xFFFFFFFFll;
        }
        if (n.representation == MACAddress) {
            return 0xFFFFFFFFFFFFll;
        }
        if (n.value.isRef() && n.pIndex == kNone) {
            return intMax(n.value.ref);
        }
        return kInt64Max;
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry: {
        BitField f = fieldOf(n, registerLength(id));
        int width = n.isSigned ? f.width - 1 : f.width;
        return width >= 63 ? kInt64Max : (std::int64_t{1} << width) - 1;
    }
    case Kind::Boolean:
        return 1;
    case Kind::Float:
    case Kind::FloatReg:
    case Kind::SwissKnife:
    case Kind::Converter:
        return RoundToInt64(floatMax(id));
    default:
        return kInt64Max;
    }
}

std::int64_t Engine::intInc(Id id) {
    Depth d(*this, id);
    const Node& n = node(id);
    if (n.kind == Kind::Integer) {
        if (n.inc.present()) {
            std::int64_t inc = sourceInt(n.inc, false);
            return inc < 1 ? 1 : inc;
        }
        if (n.value.isRef() && n.pIndex == kNone) {
            return intInc(n.value.ref);
        }
    }
    return 1;
}

double Engine::floatMin(Id id) {
    Depth d(*this, id);
    const Node& n = node(id);
    if (!IsFloatKind(n.kind)) {
        return static_cast<double>(intMin(id));
    }
    if (n.kind == Kind::Float) {
        if (n.min.present()) {
            return sourceFloat(n.min, false);
        }
        if (n.value.isRef() && n.pIndex == kNone) {
            return floatMin(n.value.ref);
        }
    }
    return -DBL_MAX;
}

double Engine::floatMax(Id id) {
    Depth d(*this, id);
    const Node& n = node(id);
    if (!IsFloatKind(n.kind)) {
        return static_cast<double>(intMax(id));
    }
    if (n.kind == Kind::Float) {
        if (n.max.present()) {
            return sourceFloat(n.max, false);
        }
        if (n.value.isRef() && n.pIndex == kNone) {
            return floatMax(n.value.ref);
        }
    }
    return DBL_MAX;
}

bool Engine::floatHasInc(Id id) {
    return node(id).kind == Kind::Float && node(id).inc.present();
}

double Engine::floatInc(Id id) {
    const Node& n = node(id);
    if (!IsFloatKind(n.kind)) {
        return static_cast<double>(intInc(id));
    }
    return floatHasInc(id) ? sourceFloat(n.inc, false) : 0.0;
}

void Engine::checkIntRange(Id id, std::int64_t v) {
    std::int64_t mn = intMin(id), mx = intMax(id), inc = intInc(id);
    if (v < mn) {
        GCTHROW(OutOfRangeException, "Node '%s': value %lld is below the minimum %lld",
                name(id).c_str(), static_cast<long long>(v), static_cast<long long>(mn));
    }
    if (v > mx) {
        GCTHROW(OutOfRangeException, "Node '%s': value %lld is above the maximum %lld",
                name(id).c_str(), static_cast<long long>(v), static_cast<long long>(mx));
    }
    if (inc > 1 && (static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(mn)) %
                           static_cast<std::uint64_t>(inc) !=
                       0) {
        GCTHROW(OutOfRangeException,
                "Node '%s': value %lld is not the minimum %lld plus a multiple of the "
                "increment %lld",
                name(id).c_str(), static_cast<long long>(v), static_cast<long long>(mn),
                static_cast<long long>(inc));
    }
}

void Engine::checkFloatRange(Id id, double v) {
    double mn = floatMin(id), mx = floatMax(id);
    if (!(v >= mn)) {
        GCTHROW(OutOfRangeException, "Node '%s': value %s is below the minimum %s",
                name(id).c_str(), FormatDouble(v).c_str(), FormatDouble(mn).c_str());
    }
    if (!(v <= mx)) {
        GCTHROW(OutOfRangeException, "Node '%s': value %s is above the maximum %s",
                name(id).c_str(), FormatDouble(v).c_str(), FormatDouble(mx).c_str());
    }
}

// ---------------------------------------------------------------------------------------
// Writes

void Engine::setInt(Id id, std::int64_t v, bool verify) {
    Depth d(*this, id);
    Node& n = m_s.nodes[id];
    switch (n.kind) {
    case Kind::Integer: {
        if (verify) {
            checkIntRange(id, v);
        }
        writeSourceInt(id, selectedSource(id, false), v, verify);
        std::vector<Id> copies = n.valueCopies;
        for (Id c : copies) {
            setInt(c, v, false);
        }
        break;
    }
    case Kind::Enumeration:
        setEntry(id, v, verify);
        break;
    case Kind::Boolean:
        setBool(id, v != 0, verify);
        break;
    case Kind::Command:
        writeSourceInt(id, n.value, v, verify);
        break;
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry:
        if (verify) {
            checkIntRange(id, v);
        }
        encodeInt(id, v);
        break;
    case Kind::IntConverter: {
        std::int64_t raw = evalInt(n.formulaTo, false, &v);
        setInt(n.value.ref, raw, verify);
        break;
    }
    case Kind::Float:
    case Kind::FloatReg:
    case Kind::Converter:
        setFloat(id, static_cast<double>(v), verify);
        break;
    case Kind::IntSwissKnife:
    case Kind::SwissKnife:
        GCTHROW(AccessException, "Node '%s' is computed and cannot be written", name(id).c_str());
    default:
        notSupported(id, "writable integer value");
    }
}

void Engine::setFloat(Id id, double v, bool verify) {
    Depth d(*this, id);
    Node& n = m_s.nodes[id];
    switch (n.kind) {
    case Kind::Float: {
        if (verify) {
            checkFloatRange(id, v);
        }
        Source& s = selectedSource(id, false);
        if (s.isRef()) {
            setFloat(s.ref, v, verify);
        } else {
            s.setFloat(v);
            forgetMemo();
            invalidateClients(id);
        }
        break;
    }
    case Kind::FloatReg: {
        std::int64_t len = registerLength(id);
        std::uint64_t raw = 0;
        if (len == 4) {
            float f = static_cast<float>(v);
            std::uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            raw = bits;
        } else if (len == 8) {
            std::memcpy(&raw, &v, sizeof raw);
        } else {
            GCTHROW(RuntimeException, "FloatReg '%s' has length %lld; only 4 and 8 are valid",
                    name(id).c_str(), static_cast<long long>(len));
        }
        writeRaw(id, raw);
        break;
    }
    case Kind::Converter: {
        double raw = evalFloat(n.formulaTo, false, &v);
        setFloat(n.value.ref, raw, verify);
        break;
    }
    case Kind::SwissKnife:
    case Kind::IntSwissKnife:
        GCTHROW(AccessException, "Node '%s' is computed and cannot be written", name(id).c_str());
    default:
        setInt(id, RoundToInt64(v), verify);
        break;
    }
}

void Engine::setBool(Id id, bool v, bool verify) {
    Node& n = m_s.nodes[id];
    if (n.kind != Kind::Boolean) {
        setInt(id, v ? 1 : 0, verify);
        return;
    }
    std::int64_t raw = v ? (n.onValue.present() ? n.onValue.literalInt() : 1)
                         : (n.offValue.present() ? n.offValue.literalInt() : 0);
    writeSourceInt(id, n.value, raw, verify);
}

void Engine::setString(Id id, const std::string& v, bool verify) {
    Depth d(*this, id);
    Node& n = m_s.nodes[id];
    if (n.kind == Kind::String) {
        Source& s = selectedSource(id, false);
        if (s.isRef()) {
            setString(s.ref, v, verify);
            return;
        }
        m_s.strings.push_back(v);
        s.type = Source::Type::Literal;
        s.text = static_cast<std::uint32_t>(m_s.strings.size() - 1);
        forgetMemo();
        invalidateClients(id);
        return;
    }
    if (n.kind == Kind::StringReg) {
        std::int64_t len = registerLength(id);
        if (static_cast<std::int64_t>(v.size()) > len) {
            GCTHROW(OutOfRangeException, "StringReg '%s': the text of %zu bytes exceeds %lld",
                    name(id).c_str(), v.size(), static_cast<long long>(len));
        }
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(len), 0);
        std::copy(v.begin(), v.end(), buf.begin());
        writeRegister(id, buf.data(), len);
        return;
    }
    fromString(id, v, verify);
}

void Engine::setEntry(Id enumeration, std::int64_t v, bool verify) {
    Node& n = m_s.nodes[enumeration];
    Id entry = kNone;
    for (auto it = n.entries.rbegin(); it != n.entries.rend(); ++it) {
        if (node(*it).entryValue == v) {
            entry = *it;
            break;
        }
    }
    if (entry == kNone) {
        GCTHROW(InvalidArgumentException, "Enumeration '%s': %lld is not the value of an entry",
                name(enumeration).c_str(), static_cast<long long>(v));
    }
    if (verify && !IsAvailable(access(entry))) {
        GCTHROW(AccessException, "Enumeration '%s': entry '%s' is not available",
                name(enumeration).c_str(), m_s.str(node(entry).symbolic).c_str());
    }
    writeSourceInt(enumeration, n.value, v, verify);
    if (node(entry).selfClearing) {
        forgetDown(enumeration);
    }
}

void Engine::execute(Id command, bool verify) {
    Node& n = m_s.nodes[command];
    std::int64_t v = n.commandValue.present() ? sourceInt(n.commandValue, false) : 1;
    writeSourceInt(command, n.value, v, verify);
    // The device clears the register by itself: the written value must not be kept.
    forgetDown(command);
}

bool Engine::isDone(Id command) {
    const Node& n = node(command);
    if (!n.value.isRef()) {
        return true;
    }
    if (!IsReadable(access(n.value.ref))) {
        return true; // a write-only command register: the device may already be gone
    }
    std::int64_t v = n.commandValue.present() ? sourceInt(n.commandValue, false) : 1;
    return getInt(n.value.ref, true) != v;
}

// ---------------------------------------------------------------------------------------
// Invalidation

void Engine::forgetDown(Id id) {
    Depth d(*this, id);
    const Node& n = node(id);
    m_cache[id].valid = false;
    if (n.value.isRef()) {
        forgetDown(n.value.ref);
    }
    for (const IndexedSource& is : n.indexed) {
        if (is.value.isRef()) {
            forgetDown(is.value.ref);
        }
    }
    if (n.valueDefault.isRef()) {
        forgetDown(n.valueDefault.ref);
    }
    invalidateClients(id);
}

void Engine::invalidateClients(Id start) {
    if (++m_epoch == 0) {
        std::fill(m_mark.begin(), m_mark.end(), 0);
        m_epoch = 1;
    }
    std::vector<Id> stack{start};
    m_mark[start] = m_epoch;
    while (!stack.empty()) {
        Id id = stack.back();
        stack.pop_back();
        for (Id c : node(id).clients) {
            if (m_mark[c] != m_epoch) {
                m_mark[c] = m_epoch;
                m_cache[c].valid = false;
                stack.push_back(c);
            }
        }
    }
}

void Engine::invalidate(Id id) {
    forgetDown(id);
}

void Engine::invalidateAll() {
    for (Cache& c : m_cache) {
        c.valid = false;
    }
}

void Engine::poll(std::int64_t elapsed) {
    for (Id id = 0; id < m_s.nodes.size(); ++id) {
        std::int64_t pt = m_s.nodes[id].pollingTime;
        if (pt < 0) {
            continue;
        }
        Cache& c = m_cache[id];
        c.age += elapsed;
        if (c.age >= pt) {
            c.age = 0;
            invalidate(id);
        }
    }
}

// ---------------------------------------------------------------------------------------
// String forms

std::string Engine::toString(Id id, bool ignoreCache) {
    const Node& n = node(id);
    switch (PrincipalInterface(n.kind)) {
    case intfIInteger:
        return std::to_string(getInt(id, ignoreCache));
    case intfIFloat:
        return FormatDouble(getFloat(id, ignoreCache));
    case intfIBoolean:
        return getBool(id, ignoreCache) ? "1" : "0";
    case intfIEnumeration:
        return m_s.str(node(currentEntry(id, ignoreCache)).symbolic);
    case intfICommand:
        return "0";
    case intfICategory:
        return name(id);
    case intfIString:
        return getString(id, ignoreCache);
    case intfIEnumEntry:
        return m_s.str(n.symbolic);
    case intfIRegister: {
        std::int64_t len = registerLength(id);
        if (len < 0 || len > (1 << 24)) {
            GCTHROW(RuntimeException, "Register '%s' has an invalid length %lld", name(id).c_str(),
                    static_cast<long long>(len));
        }
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(len));
        readRegister(id, buf.data(), len, ignoreCache);
        static const char digits[] = "0123456789abcdef";
        std::string out = "0x";
        for (std::uint8_t b : buf) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    default:
        notSupported(id, "string form");
    }
}

void Engine::fromString(Id id, const std::string& text, bool verify) {
    const Node& n = node(id);
    auto invalid = [&]() {
        GCTHROW(InvalidArgumentException,
                "Feature '%s' : cannot convert value '%s', the value is invalid.", name(id).c_str(),
                text.c_str());
    };
    std::string_view t = Trim(text);
    switch (PrincipalInterface(n.kind)) {
    case intfIInteger: {
        std::int64_t v = 0;
        if (!ParseInt64(t, v)) {
            invalid();
        }
        setInt(id, v, verify);
        return;
    }
    case intfIFloat: {
        double v = 0;
        if (!ParseDouble(t, v)) {
            invalid();
        }
        setFloat(id, v, verify);
        return;
    }
    case intfIBoolean: {
        std::string lower(t);
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (lower == "true" || lower == "1") {
            setBool(id, true, verify);
        } else if (lower == "false" || lower == "0") {
            setBool(id, false, verify);
        } else {
            invalid();
        }
        return;
    }
    case intfIEnumeration:
        for (Id e : n.entries) {
            if (m_s.str(node(e).symbolic) == text) {
                setEntry(id, node(e).entryValue, verify);
                return;
            }
        }
        invalid();
        return;
    case intfICommand:
        if (t == "1" || t == "true") {
            execute(id, verify);
        } else if (t != "0" && t != "false") {
            invalid();
        }
        return;
    case intfIString:
        setString(id, text, verify);
        return;
    case intfIRegister: {
        if (t.size() < 2 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X') || t.size() % 2 != 0) {
            invalid();
        }
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
            std::int64_t b = 0;
            if (!ParseInt64(std::string("0x") + std::string(t.substr(i, 2)), b)) {
                invalid();
            }
            bytes.push_back(static_cast<std::uint8_t>(b));
        }
        if (static_cast<std::int64_t>(bytes.size()) > registerLength(id)) {
            invalid();
        }
        writeRegister(id, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        return;
    }
    default:
        GCTHROW(AccessException, "Node '%s' cannot be written from a string", name(id).c_str());
    }
}

} // namespace detail
} // namespace GenApi_3_2

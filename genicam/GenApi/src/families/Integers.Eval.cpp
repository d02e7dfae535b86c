// The integer family: an Integer's value and limits, IntReg, MaskedIntReg and StructEntry
// (a register's bytes, or a bit field of them, as a signed or unsigned integer), and the
// integer limits every kind answers. IntSwissKnife and IntConverter values come from their
// formulas (Engine.cpp, Formulas.Eval.cpp).
#include "Engine.h"

#include "Text.h"

#include <GCBase/Exception.h>

#include <limits>
#include <utility>

namespace GenApi_3_2 {
namespace detail {
namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// lo is the index of the field's least significant bit, counted from bit 0 of the raw value, and
// width is its number of bits. The defaults describe a whole 64-bit value.
struct BitField {
    int lo = 0;
    int width = 64;
};

// An IntReg, or a register with both lsb and msb negative (neither given), takes every bit of its
// len bytes. A single given bound stands for both, so a lone Bit gives a one-bit field. Example: a
// 4-byte big-endian MaskedIntReg with LSB 31 and MSB 24 maps to l = 0 and m = 7, giving lo 0 and
// width 8. No bounds check is done here; decodeInt and encodeInt do it.
BitField fieldOf(Kind kind, const RegisterRecord& r, std::int64_t len) {
    const int bits = static_cast<int>(len * 8);
    BitField f;
    if (kind == Kind::IntReg || (r.lsb < 0 && r.msb < 0)) {
        f.width = bits;
        return f;
    }
    int l = r.lsb >= 0 ? r.lsb : r.msb;
    int m = r.msb >= 0 ? r.msb : r.lsb;
    if (!r.littleEndian) {
        // Big-endian registers number bit 0 as the most significant bit.
        l = bits - 1 - l;
        m = bits - 1 - m;
    }
    // Bounds may be given in either order, or be reversed by the big-endian mapping, so they are
    // sorted low first to keep width positive.
    if (l > m) {
        std::swap(l, m);
    }
    f.lo = l;
    f.width = m - l + 1;
    return f;
}

// Widths of 64 or more are special-cased because shifting a 64-bit 1 by 64 is undefined in C++.
// Example: width 8 gives 0xFF.
std::uint64_t maskOf(int width) {
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

bool isIntRegKind(Kind kind) {
    return kind == Kind::IntReg || kind == Kind::MaskedIntReg || kind == Kind::StructEntry;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Integer registers

std::int64_t Engine::decodeInt(Id id, bool ignoreCache) {
    const Node& n = node(id);
    const RegisterRecord& r = m_s.registerOf(n);
    std::int64_t len = registerLength(id);
    // The whole register is read once, already in value order (readRaw), and the field is then cut
    // out of it.
    std::uint64_t raw = readRaw(id, ignoreCache);
    BitField f = fieldOf(n.kind, r, len);
    // A field falls outside when a bit number exceeds the register's size. Example: a 2-byte
    // big-endian register with Bit 20 maps to l = 15 - 20 = -5. Rejecting it here keeps the shift
    // below in range.
    if (f.lo < 0 || f.lo + f.width > len * 8) {
        GCTHROW(RuntimeException, "Node '%s': bit field lies outside its %lld-byte register",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::uint64_t v = (raw >> f.lo) & maskOf(f.width);
    // Sign extension: when the field is signed and its top bit is set, every bit above the field
    // is set too. Example: a 4-bit field holding 0xE becomes -2. A 64-bit field needs no extension
    // because the cast already reinterprets it.
    if (r.isSigned && f.width < 64 && (v >> (f.width - 1)) & 1) {
        v |= ~maskOf(f.width);
    }
    return static_cast<std::int64_t>(v);
}

// An IntReg writes the whole register; a bit field is read, changed and written back.
void Engine::encodeInt(Id id, std::int64_t v) {
    const Node& n = node(id);
    std::int64_t len = registerLength(id);
    BitField f = fieldOf(n.kind, m_s.registerOf(n), len);
    // This is the same bounds check as in decodeInt, made before any transfer so a bad field reads
    // and writes nothing.
    if (f.lo < 0 || f.lo + f.width > len * 8) {
        GCTHROW(RuntimeException, "Node '%s': bit field lies outside its %lld-byte register",
                name(id).c_str(), static_cast<long long>(len));
    }
    std::uint64_t mask = maskOf(f.width);
    if (n.kind == Kind::IntReg) {
        // Every bit is replaced, so no read is needed, and v is cut to the register's size.
        // Example: v = -1 into a 2-byte register writes 0xFFFF.
        writeRaw(id, static_cast<std::uint64_t>(v) & maskOf(static_cast<int>(len * 8)));
        return;
    }
    std::uint64_t raw = readRaw(id, false);
    // The field's bits are cleared and the low width bits of v are shifted in, so the bits outside
    // the field keep the values just read. Example: lo 4, width 4, raw 0x1234, v 0xA gives 0x1204
    // | 0xA0 = 0x12A4. Bits of v above the field are dropped.
    raw = (raw & ~(mask << f.lo)) | ((static_cast<std::uint64_t>(v) & mask) << f.lo);
    writeRaw(id, raw);
}

// The field's range by its width and sign.
std::int64_t Engine::integerRegisterMin(Id id) {
    const Node& n = node(id);
    const RegisterRecord& r = m_s.registerOf(n);
    BitField f = fieldOf(n.kind, r, registerLength(id));
    if (!r.isSigned) {
        return 0;
    }
    // An unsigned field starts at 0, and a signed one at -2^(width-1). Example: width 12 gives
    // -2048. Width 64 uses the int64 minimum because the shift would overflow.
    return f.width >= 64 ? kInt64Min : -(std::int64_t{1} << (f.width - 1));
}

std::int64_t Engine::integerRegisterMax(Id id) {
    const Node& n = node(id);
    const RegisterRecord& r = m_s.registerOf(n);
    BitField f = fieldOf(n.kind, r, registerLength(id));
    // A signed field gives one bit to its sign. Example: 8 bits give 127 when signed and 255 when
    // unsigned. Widths of 63 or more return the int64 maximum, so an unsigned 64-bit register is
    // capped there.
    int width = r.isSigned ? f.width - 1 : f.width;
    return width >= 63 ? kInt64Max : (std::int64_t{1} << width) - 1;
}

// ---------------------------------------------------------------------------------------
// Integer

// Written to the selected source, then copied to every pValueCopy target.
void Engine::setInteger(Id id, std::int64_t v, bool verify) {
    // The check comes before any write, so a rejected value changes neither the source nor any
    // copy.
    if (verify) {
        checkIntRange(id, v);
    }
    writeSourceInt(id, selectedSource(id, false), v, verify);
    // Each pValueCopy target gets the same v with verify off, so the targets' own limits are not
    // checked.
    std::vector<Id> copies = m_s.valueOf(node(id)).copies;
    for (Id c : copies) {
        setInt(c, v, false);
    }
}

// ---------------------------------------------------------------------------------------
// Limits: an Integer's own, else its target's (when it forwards without an index), else
// the full range (IPV4Address and MACAddress: their own).

std::int64_t Engine::intMin(Id id) {
    Depth d(*this, id, Step::IntMin);
    const Node& n = node(id);
    if (n.kind == Kind::Integer) {
        const ValueRecord& v = m_s.valueOf(n);
        // An explicit Min, whether a literal or a reference, wins over the representation and over
        // forwarding.
        if (v.min.present()) {
            return sourceInt(v.min, false);
        }
        ERepresentation rep = m_s.numberOf(n).representation;
        // The address representations start at 0; intMax gives IPV4Address 0xFFFFFFFF (32 bits)
        // and MACAddress 0xFFFFFFFFFFFF (48 bits).
        if (rep == IPV4Address || rep == MACAddress) {
            return 0;
        }
        // The target's limits are borrowed only for a plain pValue. With a pIndex, selectedSource
        // may use a different source per index, so the full range is returned instead.
        if (v.value.isRef() && v.pIndex == kNone) {
            return intMin(v.value.ref);
        }
        return kInt64Min;
    }
    if (isIntRegKind(n.kind)) {
        return integerRegisterMin(id);
    }
    if (n.kind == Kind::Boolean) {
        return 0;
    }
    if (n.kind == Kind::IntConverter) {
        return converterLimits<std::int64_t>(id, {kInt64Min, kInt64Max}).first;
    }
    // Float kinds round their float minimum to an integer, and any other kind gets the full int64
    // range.
    return IsFloatKind(n.kind) ? RoundToInt64(floatMin(id)) : kInt64Min;
}

std::int64_t Engine::intMax(Id id) {
    Depth d(*this, id, Step::IntMax);
    const Node& n = node(id);
    if (n.kind == Kind::Integer) {
        const ValueRecord& v = m_s.valueOf(n);
        if (v.max.present()) {
            return sourceInt(v.max, false);
        }
        ERepresentation rep = m_s.numberOf(n).representation;
        if (rep == IPV4Address) {
            return 0xFFFFFFFFll;
        }
        if (rep == MACAddress) {
            return 0xFFFFFFFFFFFFll;
        }
        if (v.value.isRef() && v.pIndex == kNone) {
            return intMax(v.value.ref);
        }
        return kInt64Max;
    }
    if (isIntRegKind(n.kind)) {
        return integerRegisterMax(id);
    }
    if (n.kind == Kind::Boolean) {
        return 1;
    }
    if (n.kind == Kind::IntConverter) {
        return converterLimits<std::int64_t>(id, {kInt64Min, kInt64Max}).second;
    }
    return IsFloatKind(n.kind) ? RoundToInt64(floatMax(id)) : kInt64Max;
}

std::int64_t Engine::intInc(Id id) {
    Depth d(*this, id, Step::IntInc);
    const Node& n = node(id);
    if (n.kind == Kind::Integer) {
        const ValueRecord& v = m_s.valueOf(n);
        if (v.inc.present()) {
            std::int64_t inc = sourceInt(v.inc, false);
            // An Inc of zero or below is raised to 1, so every caller sees an increment of at
            // least 1.
            return inc < 1 ? 1 : inc;
        }
        if (v.value.isRef() && v.pIndex == kNone) {
            return intInc(v.value.ref);
        }
    }
    // Every kind other than Integer, and an Integer with neither Inc nor a plain pValue, steps by
    // 1.
    return 1;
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
    // The distance from the minimum is taken in unsigned arithmetic so that it cannot overflow.
    // Since v >= mn here, the result equals the true distance. Example: mn 0 and inc 4 reject v 10
    // (remainder 2) and accept v 12.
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

} // namespace detail
} // namespace GenApi_3_2

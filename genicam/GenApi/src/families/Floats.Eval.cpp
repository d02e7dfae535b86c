// The float family: a Float's value and limits, FloatReg (an IEEE-754 single or double in a
// register), and the float limits every kind answers. SwissKnife and Converter values come
// from their formulas (Engine.cpp, Formulas.Eval.cpp).
#include "Engine.h"

#include "Text.h"

#include <GCBase/Exception.h>

#include <cfloat>
#include <cstring>

namespace GenApi_3_2 {
namespace detail {
namespace {

// Marked [[noreturn]] so that callers can treat the call as the end of their path. It throws a
// RuntimeException that names the register and the length it found.
[[noreturn]] void badFloatLength(const std::string& name, std::int64_t len) {
    GCTHROW(RuntimeException, "FloatReg '%s' has length %lld; only 4 and 8 are valid", name.c_str(),
            static_cast<long long>(len));
}

} // namespace

// ---------------------------------------------------------------------------------------
// FloatReg

double Engine::readFloatReg(Id id, bool ignoreCache) {
    // The length is checked before any read, so a register of another size, such as 2 bytes, is
    // never taken apart as a float.
    std::int64_t len = registerLength(id);
    if (len != 4 && len != 8) {
        badFloatLength(name(id), len);
    }
    // readRaw gives up to 64 bits. For a 4-byte register, the cast below keeps only the low 32
    // bits, and those hold the float's bit pattern.
    std::uint64_t raw = readRaw(id, ignoreCache);
    if (len == 4) {
        std::uint32_t bits = static_cast<std::uint32_t>(raw);
        float f;
        // memcpy copies the bit pattern instead of converting the number. For example, bits
        // 0x3F800000 read as 1.0f, not as 1065353216.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double v;
    std::memcpy(&v, &raw, sizeof v);
    return v;
}

// This mirrors readFloatReg. With length 4 the double is first narrowed to float, so precision is
// lost: 0.1 is written as the nearest single-precision value.
void Engine::writeFloatReg(Id id, double v) {
    std::int64_t len = registerLength(id);
    std::uint64_t raw = 0;
    if (len == 4) {
        float f = static_cast<float>(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        // The 32-bit pattern fills the low half of raw, and the high half stays zero.
        raw = bits;
    } else if (len == 8) {
        std::memcpy(&raw, &v, sizeof raw);
    } else {
        badFloatLength(name(id), len);
    }
    // Only lengths 4 and 8 reach this line, because badFloatLength does not return.
    writeRaw(id, raw);
}

// ---------------------------------------------------------------------------------------
// Float

void Engine::setFloatValue(Id id, double v, bool verify) {
    // The range is checked only with verify, and before anything is written. A value that fails
    // the check leaves the node untouched.
    if (verify) {
        checkFloatRange(id, v);
    }
    Source& s = selectedSource(id, false);
    // When the chosen source refers to another node, the write goes on to that node with the same
    // verify. Otherwise the literal is stored here in place.
    if (s.isRef()) {
        setFloat(s.ref, v, verify);
    } else {
        s.setFloat(v);
        // After a literal changes, memoized results and the clients that depend on this node are
        // invalidated, so later reads see the new value.
        forgetMemo();
        invalidateClients(id);
    }
}

// ---------------------------------------------------------------------------------------
// Limits: a Float's own, else its target's (when it forwards without an index), else the
// full double range; integer kinds answer with their integer limits.

double Engine::floatMin(Id id) {
    // The Depth object lives for the whole call, so it also covers the recursive floatMin on the
    // target below.
    Depth d(*this, id, Step::FloatMin);
    const Node& n = node(id);
    // Integer kinds answer with their integer minimum as a double, so intMin -5 gives -5.0.
    if (!IsFloatKind(n.kind)) {
        return static_cast<double>(intMin(id));
    }
    if (n.kind == Kind::Float) {
        const ValueRecord& v = m_s.valueOf(n);
        if (v.min.present()) {
            return sourceFloat(v.min, false);
        }
        // A Float takes its target's minimum only when it forwards without pIndex. With pIndex and
        // no Min, the code falls through to -DBL_MAX.
        if (v.value.isRef() && v.pIndex == kNone) {
            return floatMin(v.value.ref);
        }
    }
    // A converter derives its limits from its target's limits. The full double range is the
    // fallback when they cannot be worked out.
    if (n.kind == Kind::Converter) {
        return converterLimits<double>(id, {-DBL_MAX, DBL_MAX}).first;
    }
    return -DBL_MAX;
}

double Engine::floatMax(Id id) {
    Depth d(*this, id, Step::FloatMax);
    const Node& n = node(id);
    if (!IsFloatKind(n.kind)) {
        return static_cast<double>(intMax(id));
    }
    if (n.kind == Kind::Float) {
        const ValueRecord& v = m_s.valueOf(n);
        if (v.max.present()) {
            return sourceFloat(v.max, false);
        }
        if (v.value.isRef() && v.pIndex == kNone) {
            return floatMax(v.value.ref);
        }
    }
    if (n.kind == Kind::Converter) {
        return converterLimits<double>(id, {-DBL_MAX, DBL_MAX}).second;
    }
    return DBL_MAX;
}

// Only a Float with an Inc element has an increment. Converters and SwissKnives report none.
bool Engine::floatHasInc(Id id) {
    const Node& n = node(id);
    return n.kind == Kind::Float && m_s.valueOf(n).inc.present();
}

// Integer kinds give their integer increment. Float kinds without an Inc give 0.0.
double Engine::floatInc(Id id) {
    const Node& n = node(id);
    if (!IsFloatKind(n.kind)) {
        return static_cast<double>(intInc(id));
    }
    return floatHasInc(id) ? sourceFloat(m_s.valueOf(n).inc, false) : 0.0;
}

void Engine::checkFloatRange(Id id, double v) {
    double mn = floatMin(id), mx = floatMax(id);
    // The test is written as !(v >= mn) rather than v < mn so that NaN fails it and is rejected as
    // below the minimum.
    if (!(v >= mn)) {
        GCTHROW(OutOfRangeException, "Node '%s': value %s is below the minimum %s",
                name(id).c_str(), FormatDouble(v).c_str(), FormatDouble(mn).c_str());
    }
    if (!(v <= mx)) {
        GCTHROW(OutOfRangeException, "Node '%s': value %s is above the maximum %s",
                name(id).c_str(), FormatDouble(v).c_str(), FormatDouble(mx).c_str());
    }
}

} // namespace detail
} // namespace GenApi_3_2

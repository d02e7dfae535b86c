// Access modes. A node's mode combines its own predicates (pIsImplemented, pIsAvailable,
// pIsLocked) and ImposedAccessMode with the modes of everything it reads: its value chain,
// formula variables, address terms, limits and finally the port. NI dominates NA.
#include "Engine.h"

#include <GCBase/Exception.h>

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
namespace {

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

} // namespace

// A node must be able to read what it depends on: a readable dependency leaves the mode as
// it is, a write-only one makes it NA, NI and NA pass through.
void Engine::readDependency(Id dep, EAccessMode& m) {
    if (dep == kNone) {
        return;
    }
    EAccessMode a = access(dep);
    m = Combine(m, IsReadable(a) ? RW : (a == WO ? NA : a));
}

// The variables a formula reads, except the converter's own target.
void Engine::formulaDependencies(Id id, std::int32_t fi, EAccessMode& m) {
    if (fi < 0) {
        return;
    }
    const Node& n = node(id);
    const Id target =
        n.value != kNone && m_s.valueOf(n).value.isRef() ? m_s.valueOf(n).value.ref : kNone;
    const CompiledFormula& cf = m_s.formulas[static_cast<std::size_t>(fi)];
    // A formula that did not compile reads nothing known: what it declares stands for it, so
    // that a predicate over not-implemented nodes is NI before its formula is ever run.
    const bool failed = !cf.error.empty();
    const std::size_t count = failed ? cf.variables.size() : cf.formula.UsedVariables().size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = failed ? k : cf.formula.UsedVariables()[k];
        if (i >= cf.variables.size()) {
            continue;
        }
        const Variable& v = cf.variables[i];
        if (v.node == kNone || (target != kNone && v.node == target)) {
            continue;
        }
        if (v.property == Property::Value || v.property == Property::Min ||
            v.property == Property::Max || v.property == Property::Inc) {
            readDependency(v.node, m);
        }
    }
}

// Integer, Float, String, Boolean, Enumeration, Command: the mode of the value they forward
// to (RW for a value held in the node map), after what selects it and their limits.
EAccessMode Engine::valueBaseAccess(Id id, EAccessMode& m) {
    const Node& n = node(id);
    const ValueRecord& vr = m_s.valueOf(n);
    EAccessMode base = RW;
    if (n.kind == Kind::Enumeration && !m_s.enumerationOf(n).entries.empty()) {
        // Without a legal value: NI when no entry is implemented, NA when none is available.
        bool anyImplemented = false, anyAvailable = false;
        for (Id e : m_s.enumerationOf(n).entries) {
            EAccessMode a = access(e);
            anyImplemented = anyImplemented || a != NI;
            anyAvailable = anyAvailable || IsAvailable(a);
        }
        if (!anyImplemented) {
            return NI; // before the value is read: it may not be readable at all
        } else if (!anyAvailable) {
            base = Combine(base, NA);
        }
    }
    const Source* src = &vr.value;
    if (vr.pIndex != kNone) {
        readDependency(vr.pIndex, m);
        if (IsReadable(access(vr.pIndex))) {
            src = &selectedSource(id, false);
        }
    }
    if (src->isRef()) {
        base = Combine(base, access(src->ref));
    }
    if (n.kind != Kind::Command) {
        for (const Source* limit : {&vr.min, &vr.max, &vr.inc}) {
            readDependency(limit->isRef() ? limit->ref : kNone, m);
        }
    } else {
        const Source& cv = m_s.commandOf(n).commandValue;
        readDependency(cv.isRef() ? cv.ref : kNone, m);
    }
    return base;
}

// Register kinds: their AccessMode, after what their address and length read, capped by
// the port's mode (NA without a port).
EAccessMode Engine::registerBaseAccess(Id id, EAccessMode& m) {
    const RegisterRecord& r = m_s.registerOf(node(id));
    for (const AddressTerm& t : r.address) {
        if (t.type == AddressTerm::Type::Ref || t.type == AddressTerm::Type::Index) {
            readDependency(t.ref, m);
        }
        if (t.offset.isRef()) {
            readDependency(t.offset.ref, m);
        }
        if (t.type == AddressTerm::Type::Formula) {
            formulaDependencies(id, static_cast<std::int32_t>(t.formula), m);
        }
    }
    readDependency(r.length.isRef() ? r.length.ref : kNone, m);
    return Combine(r.accessMode, r.port == kNone ? NA : access(r.port));
}

EAccessMode Engine::computeAccess(Id id) {
    const Node& n = node(id);
    if (IsLegacyKind(n.kind)) {
        return NI;
    }
    EAccessMode m = RW;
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
    EAccessMode base = NI;
    switch (n.kind) {
    case Kind::Node:
    case Kind::Category:
    case Kind::EnumEntry:
        base = RO;
        break;
    case Kind::Port:
        base = m_ports[id] ? m_ports[id]->GetAccessMode() : NA;
        break;
    case Kind::SwissKnife:
    case Kind::IntSwissKnife:
        formulaDependencies(id, m_s.calculationOf(n).formula, m);
        base = RO;
        break;
    case Kind::Converter:
    case Kind::IntConverter:
        formulaDependencies(id, m_s.calculationOf(n).formulaFrom, m);
        formulaDependencies(id, m_s.calculationOf(n).formulaTo, m);
        base = access(m_s.valueOf(n).value.ref);
        break;
    default:
        if (IsRegisterKind(n.kind)) {
            base = registerBaseAccess(id, m);
        } else if (Info(n.kind).hasValuePart) {
            base = valueBaseAccess(id, m);
        }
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

} // namespace detail
} // namespace GenApi_3_2

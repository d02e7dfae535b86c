// The engine's entry points: each reads, writes or converts a node by handing it to its
// family (families/<Family>.Eval.cpp); the evaluation guard and invalidation.
#include "Engine.h"

#include "Text.h"

#include <GCBase/Exception.h>

#include <algorithm>

namespace GenApi_3_2 {
namespace detail {

// Raised when a Depth guard finds nesting beyond kMaxDepth; the message names the node at which
// the limit was met.
void Engine::Depth::tooDeep(const Engine& e, Id id) {
    GCTHROW(RuntimeException, "Node '%s': evaluation nested deeper than %d levels",
            e.name(id).c_str(), kMaxDepth);
}

// Example: the path is (A,Int),(B,Int),(C,Float),(C,Int) and A's Int step is asked again. The scan
// stops with start=1, and the output is "A -> B -> C -> A", where C appears once because rows of
// the same node are collapsed.
void Engine::Depth::cycle(const Engine& e, Id id, std::uint16_t bit) {
    // The steps from the one now asked again to the innermost, each node named once in a row.
    std::size_t start = e.m_path.size();
    // This scans back for the same node and the same step bit, so the same node under a different
    // step does not count as the repeat. When no match is found, start is 0 and the whole path is
    // printed.
    while (start > 0 && e.m_path[start - 1] != std::pair<Id, std::uint16_t>{id, bit}) {
        --start;
    }
    std::string path;
    Id last = kNone;
    for (std::size_t i = start == 0 ? 0 : start - 1; i < e.m_path.size(); ++i) {
        if (e.m_path[i].first != last) {
            last = e.m_path[i].first;
            path += e.name(last) + " -> ";
        }
    }
    // The repeated node is appended last, which closes the loop in the message.
    path += e.name(id);
    GCTHROW(LogicalErrorException, "Node '%s': reference cycle: %s", e.name(id).c_str(),
            path.c_str());
}

// Every per-node table is indexed by Id and sized to the store's node count. Marks and active
// flags start at 0, and ports start null.
Engine::Engine(Store& store)
    : m_s(store), m_memo(store.nodes.size()), m_ports(store.nodes.size(), nullptr),
      m_cache(store.nodes.size()), m_mark(store.nodes.size(), 0), m_active(store.nodes.size(), 0) {}

void Engine::notSupported(Id id, const char* what) const {
    GCTHROW(LogicalErrorException, "Node '%s' (%s) has no %s", m_s.nameOf(id).c_str(),
            KindName(node(id).kind), what);
}

void Engine::invalidText(Id id, const std::string& text) const {
    GCTHROW(InvalidArgumentException,
            "Feature '%s' : cannot convert value '%s', the value is invalid.", name(id).c_str(),
            text.c_str());
}

// ---------------------------------------------------------------------------------------
// Access modes (computed in Access.Eval.cpp)

EAccessMode Engine::access(Id id) {
    if (Depth::Active(*this, id, Step::Access)) {
        // Met again while its own mode is being computed: a cycle through predicates or
        // limits, which descriptions may have (an entry's pIsImplemented reading its
        // selector). What the node reads is being combined already; it adds nothing here.
        return RW;
    }
    // The guard is created only after the Active check, so a re-entry returns before pushing a
    // second step for this node.
    Depth d(*this, id, Step::Access);
    Memo& m = m_memo[id];
    // A memoized mode counts only while m_evalEpoch is unchanged; once the epoch moves on, the
    // mode is recomputed.
    if (m.accessEpoch == m_evalEpoch) {
        return m.access;
    }
    EAccessMode a = computeAccess(id);
    m.access = a;
    m.accessEpoch = m_evalEpoch;
    return a;
}

// ---------------------------------------------------------------------------------------
// Reads

std::int64_t Engine::getInt(Id id, bool ignoreCache) {
    Depth d(*this, id, Step::Int);
    Memo& m = m_memo[id];
    // ignoreCache is not part of the memo key. A value already memoized in this epoch is returned
    // even when ignoreCache is true, and ignoreCache reaches computeInt only on a miss.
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
        // These kinds read the source that the selection picks, which is Value, pValue or an
        // indexed entry.
        return sourceInt(selectedSource(id, ignoreCache), ignoreCache);
    case Kind::Boolean:
        // A Boolean is read as an integer: true gives 1 and false gives 0.
        return getBool(id, ignoreCache) ? 1 : 0;
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry:
        return decodeInt(id, ignoreCache);
    case Kind::IntSwissKnife:
        return evalInt(m_s.calculationOf(n).formula, ignoreCache, nullptr);
    case Kind::IntConverter:
        // An IntConverter is read through FormulaFrom; FormulaTo is used only when it is written.
        return evalInt(m_s.calculationOf(n).formulaFrom, ignoreCache, nullptr);
    case Kind::EnumEntry:
        return m_s.entryOf(n).value;
    default:
        // Float kinds are rounded by RoundToInt64, so a float value of 2.6 reads as an integer
        // through this rounding. Any other kind throws through notSupported.
        if (IsFloatKind(n.kind)) {
            return RoundToInt64(getFloat(id, ignoreCache));
        }
        notSupported(id, "integer value");
    }
}

double Engine::getFloat(Id id, bool ignoreCache) {
    Depth d(*this, id, Step::Float);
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
    case Kind::FloatReg:
        return readFloatReg(id, ignoreCache);
    case Kind::SwissKnife:
        return evalFloat(m_s.calculationOf(n).formula, ignoreCache, nullptr);
    case Kind::Converter:
        return evalFloat(m_s.calculationOf(n).formulaFrom, ignoreCache, nullptr);
    case Kind::EnumEntry: {
        const EntryRecord& e = m_s.entryOf(n);
        // Example: an entry with value 3 and no NumericValue reads as 3.0.
        return e.hasNumeric ? e.numericValue : static_cast<double>(e.value);
    }
    default:
        // Kinds not listed go through the integer path; a kind with no integer value throws there.
        return static_cast<double>(getInt(id, ignoreCache));
    }
}

// ---------------------------------------------------------------------------------------
// Writes

void Engine::setInt(Id id, std::int64_t v, bool verify) {
    Depth d(*this, id, Step::SetInt);
    const Node& n = node(id);
    switch (n.kind) {
    case Kind::Integer:
        setInteger(id, v, verify);
        break;
    case Kind::Enumeration:
        setEntry(id, v, verify);
        break;
    case Kind::Boolean:
        setBool(id, v != 0, verify);
        break;
    case Kind::Command:
        // A Command writes straight to its Value or pValue source and does not go through
        // setInteger's handling.
        writeSourceInt(id, m_s.valueOf(n).value, v, verify);
        break;
    case Kind::IntReg:
    case Kind::MaskedIntReg:
    case Kind::StructEntry:
        // The range is checked only when verify is set; without it, encodeInt receives v as given.
        if (verify) {
            checkIntRange(id, v);
        }
        encodeInt(id, v);
        break;
    case Kind::IntConverter: {
        // FormulaTo runs with v as its input, and the raw result is written to the converter's
        // pValue target with the same verify flag.
        std::int64_t raw = evalInt(m_s.calculationOf(n).formulaTo, false, &v);
        setInt(m_s.valueOf(n).value.ref, raw, verify);
        break;
    }
    case Kind::Float:
    case Kind::FloatReg:
    case Kind::Converter:
        // Float-valued kinds take the integer as a double and continue through setFloat.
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
    Depth d(*this, id, Step::SetFloat);
    const Node& n = node(id);
    switch (n.kind) {
    case Kind::Float:
        setFloatValue(id, v, verify);
        break;
    case Kind::FloatReg:
        writeFloatReg(id, v);
        break;
    case Kind::Converter: {
        double raw = evalFloat(m_s.calculationOf(n).formulaTo, false, &v);
        setFloat(m_s.valueOf(n).value.ref, raw, verify);
        break;
    }
    case Kind::SwissKnife:
    case Kind::IntSwissKnife:
        GCTHROW(AccessException, "Node '%s' is computed and cannot be written", name(id).c_str());
    default:
        // Kinds that are not float-valued get the rounded value, so writing 2.6 to an Integer
        // writes the value RoundToInt64 gives.
        setInt(id, RoundToInt64(v), verify);
        break;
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
        return m_s.str(m_s.entryOf(currentEntry(id, ignoreCache)).symbolic);
    case intfICommand:
        // A Command always reads as "0"; only fromString can execute it.
        return "0";
    case intfICategory:
        return name(id);
    case intfIString:
        return getString(id, ignoreCache);
    case intfIEnumEntry:
        return m_s.str(m_s.entryOf(n).symbolic);
    case intfIRegister:
        return registerText(id, ignoreCache);
    default:
        notSupported(id, "string form");
    }
}

void Engine::fromString(Id id, const std::string& text, bool verify) {
    // Parsing uses the trimmed text, but the error message, setString and registerFromText also
    // receive the untrimmed original.
    std::string_view t = Trim(text);
    switch (PrincipalInterface(node(id).kind)) {
    case intfIInteger: {
        std::int64_t v = 0;
        if (!ParseInt64(t, v)) {
            invalidText(id, text);
        }
        setInt(id, v, verify);
        return;
    }
    case intfIFloat: {
        double v = 0;
        if (!ParseDouble(t, v)) {
            invalidText(id, text);
        }
        setFloat(id, v, verify);
        return;
    }
    case intfIBoolean: {
        std::string lower(t);
        for (char& c : lower) {
            // This is an ASCII-only lowercase, so " TRUE " and "1" both set true, while any other
            // word is rejected.
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (lower == "true" || lower == "1") {
            setBool(id, true, verify);
        } else if (lower == "false" || lower == "0") {
            setBool(id, false, verify);
        } else {
            invalidText(id, text);
        }
        return;
    }
    case intfIEnumeration:
        enumerationFromText(id, text, verify);
        return;
    case intfICommand:
        // Unlike Booleans, this match is case-sensitive: "TRUE" is rejected. "0" and "false" are
        // accepted and do nothing.
        if (t == "1" || t == "true") {
            execute(id, verify);
        } else if (t != "0" && t != "false") {
            invalidText(id, text);
        }
        return;
    case intfIString:
        setString(id, text, verify);
        return;
    case intfIRegister:
        registerFromText(id, t, text);
        return;
    default:
        GCTHROW(AccessException, "Node '%s' cannot be written from a string", name(id).c_str());
    }
}

// ---------------------------------------------------------------------------------------
// Invalidation

void Engine::forgetDown(Id id) {
    // The Untracked step still passes through the guard, so a value chain that loops, or one
    // deeper than the limit, throws instead of recursing without end.
    Depth d(*this, id, Step::Untracked);
    m_cache[id].valid = false;
    // Down the value chain: what the node forwards to holds the value the device changed.
    if (node(id).value != kNone) {
        const ValueRecord& v = m_s.valueOf(node(id));
        if (v.value.isRef()) {
            forgetDown(v.value.ref);
        }
        for (const IndexedSource& is : v.indexed) {
            if (is.value.isRef()) {
                forgetDown(is.value.ref);
            }
        }
        if (v.valueDefault.isRef()) {
            forgetDown(v.valueDefault.ref);
        }
    }
    // Clients are invalidated after the downward pass, so each target's own clients were already
    // handled during its recursion.
    invalidateClients(id);
}

void Engine::invalidateClients(Id start) {
    // When the epoch wraps to 0, all marks are cleared and counting restarts at 1, so old marks
    // cannot equal the new epoch.
    if (++m_epoch == 0) {
        std::fill(m_mark.begin(), m_mark.end(), 0);
        m_epoch = 1;
    }
    std::vector<Id> stack{start};
    // The start node is only marked; its own cache flag is cleared by the caller, and here only
    // its clients are cleared.
    m_mark[start] = m_epoch;
    while (!stack.empty()) {
        Id id = stack.back();
        stack.pop_back();
        // An explicit stack replaces recursion, and each node is visited at most once per epoch
        // even when it is reachable along several client paths.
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

void Engine::invalidateEvent(const std::string& eventID) {
    // An empty event ID matches nothing and returns at once. Nodes whose eventID is 0 are skipped
    // in the loop below.
    if (eventID.empty()) {
        return;
    }
    std::vector<Id> ports;
    for (Id id = 0; id < m_s.nodes.size(); ++id) {
        const Node& n = m_s.nodes[id];
        if (n.eventID != 0 && m_s.str(n.eventID) == eventID) {
            invalidate(id);
            if (n.kind == Kind::Port) {
                ports.push_back(id);
            }
        }
    }
    // The second pass runs only when a matching Port was found. It invalidates every node whose
    // register record names one of those ports.
    for (Id id = 0; !ports.empty() && id < m_s.nodes.size(); ++id) {
        const Node& n = m_s.nodes[id];
        if (n.reg != kNone &&
            std::find(ports.begin(), ports.end(), m_s.registerOf(n).port) != ports.end()) {
            invalidate(id);
        }
    }
}

// Only cache flags are cleared. Memos, which follow m_evalEpoch, and polling ages are unchanged.
void Engine::invalidateAll() {
    for (Cache& c : m_cache) {
        c.valid = false;
    }
}

void Engine::poll(std::int64_t elapsed) {
    for (Id id = 0; id < m_s.nodes.size(); ++id) {
        std::int64_t pt = m_s.nodes[id].pollingTime;
        // A negative PollingTime means the node is never polled; 0 invalidates it on every call.
        if (pt < 0) {
            continue;
        }
        Cache& c = m_cache[id];
        c.age += elapsed;
        // Example: with a PollingTime of 100 and calls of 40, the ages are 40, 80 and 120. The
        // third call invalidates the node and resets its age to 0, and any extra time past 100 is
        // dropped.
        if (c.age >= pt) {
            c.age = 0;
            invalidate(id);
        }
    }
}

} // namespace detail
} // namespace GenApi_3_2

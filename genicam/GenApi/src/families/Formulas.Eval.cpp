// Formulas of SwissKnife, IntSwissKnife, Converter, IntConverter and address formulas,
// evaluated with their variables read from the engine on demand (only the branch taken is
// read). A formula that did not compile raises its reason when evaluated.
#include "Engine.h"

#include "Text.h"

#include <GCBase/Exception.h>

#include <algorithm>
#include <type_traits>

namespace GenApi_3_2 {
namespace detail {
namespace {

// Variables of one formula evaluation; the converter's FROM (node kNone) is the value being
// written.
class FormulaVariables : public formula::IVariables {
public:
    // fromF and fromI point at the value being written; evalFloat sets only the first and evalInt
    // only the second. Both are null for plain formulas and limits. Only the pointers are kept, so
    // the values must outlive this object.
    FormulaVariables(Engine& e, const CompiledFormula& cf, bool ignoreCache, const double* fromF,
                     const std::int64_t* fromI)
        : m_e(e), m_cf(cf), m_ignoreCache(ignoreCache), m_fromF(fromF), m_fromI(fromI) {}

    // Reads the value of one node (a converter's target) as the given one instead.
    void assume(Id node, double value) {
        // Only one node can be assumed at a time, and a second call replaces the first. Integer
        // reads of an assumed float get the value rounded by RoundToInt64.
        m_assumed = node;
        m_assumedFloat = value;
        m_assumedInt = RoundToInt64(value);
    }
    void assume(Id node, std::int64_t value) {
        m_assumed = node;
        m_assumedFloat = static_cast<double>(value);
        m_assumedInt = value;
    }

    // .at() throws std::out_of_range for an index beyond the compiled variables.
    double GetFloat(std::size_t index) override {
        const Variable& v = m_cf.variables.at(index);
        if (v.node == kNone) {
            // FROM prefers the float value, then the integer value converted, then 0 when neither
            // was given.
            return m_fromF ? *m_fromF : static_cast<double>(m_fromI ? *m_fromI : 0);
        }
        // Only the Value property of the assumed node is replaced. Its Min, Max and the rest are
        // still read from the engine.
        if (v.node == m_assumed && v.property == Property::Value) {
            return m_assumedFloat;
        }
        // Every other variable is read from the engine when the formula asks for it, so a branch
        // that is not taken costs no read.
        return m_e.variableFloat(v, m_ignoreCache, nullptr);
    }
    std::int64_t GetInteger(std::size_t index) override {
        const Variable& v = m_cf.variables.at(index);
        if (v.node == kNone) {
            return m_fromI ? *m_fromI : RoundToInt64(m_fromF ? *m_fromF : 0);
        }
        if (v.node == m_assumed && v.property == Property::Value) {
            return m_assumedInt;
        }
        return m_e.variableInt(v, m_ignoreCache, nullptr);
    }

private:
    Engine& m_e;
    const CompiledFormula& m_cf;
    bool m_ignoreCache;
    const double* m_fromF;
    const std::int64_t* m_fromI;
    Id m_assumed = kNone;
    double m_assumedFloat = 0;
    std::int64_t m_assumedInt = 0;
};

} // namespace

// fi indexes the store's formulas. A formula that failed to compile throws its stored reason on
// every evaluation.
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

// A converter's limits: its target's limits through FormulaFrom, ordered by the Slope
// (Automatic finds the order out). A Varying converter, or one whose formula fails at a
// limit of its target (1 / TO where TO may be 0), has no known limits: the full range.
template <class T>
std::pair<T, T> Engine::converterLimits(Id id, std::pair<T, T> fullRange) {
    const Node& n = node(id);
    const CalculationRecord& calc = m_s.calculationOf(n);
    const Id target = m_s.valueOf(n).value.ref;
    // A Varying slope, or a converter with no pValue target, gives the full range at once.
    if (calc.slope == Slope::Varying || target == kNone) {
        return fullRange;
    }
    // FormulaFrom was compiled with TO bound to the target. Assuming the target's limit as TO maps
    // that limit into the converter's own range.
    const CompiledFormula& cf = m_s.formulas.at(static_cast<std::size_t>(calc.formulaFrom));
    if (!cf.error.empty()) {
        return fullRange;
    }
    const bool targetFloat = IsFloatKind(node(target).kind);
    auto convert = [&](bool max) -> T {
        // The cache is not bypassed, and FROM is absent; FormulaFrom has none.
        FormulaVariables vars(*this, cf, false, nullptr, nullptr);
        if (targetFloat) {
            // For example, with a target range of 0..100 and FormulaFrom TO*2, the minimum gives a
            // = 0 and the maximum gives b = 200.
            vars.assume(target, max ? floatMax(target) : floatMin(target));
        } else {
            vars.assume(target, max ? intMax(target) : intMin(target));
        }
        if constexpr (std::is_same_v<T, double>) {
            return cf.formula.EvaluateFloat(vars);
        } else {
            return cf.formula.EvaluateInteger(vars);
        }
    };
    T a{}, b{};
    // If either evaluation throws a GenericException, the limits are unknown and the full range is
    // returned.
    try {
        a = convert(false);
        b = convert(true);
    } catch (const GenICam::GenericException&) {
        return fullRange;
    }
    switch (calc.slope) {
    case Slope::Increasing:
        return {a, b};
    case Slope::Decreasing:
        return {b, a};
    default:
        // Automatic, and any other slope, orders the two results by value. With FormulaFrom 100-TO
        // and a target of 0..100, a is 100 and b is 0, giving {0, 100}.
        return {std::min(a, b), std::max(a, b)};
    }
}

// Explicit instantiations for the two range types, since the template is defined only in this
// file.
template std::pair<double, double> Engine::converterLimits(Id, std::pair<double, double>);
template std::pair<std::int64_t, std::int64_t>
    Engine::converterLimits(Id, std::pair<std::int64_t, std::int64_t>);

// Value is read through getFloat for any kind. Limits and Inc use the float or integer accessors
// according to the node's kind. Every other property goes through variableInt and is converted.
double Engine::variableFloat(const Variable& v, bool ignoreCache, const double*) {
    const bool isFloat = IsFloatKind(node(v.node).kind);
    switch (v.property) {
    case Property::Value:
        return getFloat(v.node, ignoreCache);
    case Property::Min:
        return isFloat ? floatMin(v.node) : static_cast<double>(intMin(v.node));
    case Property::Max:
        return isFloat ? floatMax(v.node) : static_cast<double>(intMax(v.node));
    case Property::Inc:
        return isFloat ? floatInc(v.node) : static_cast<double>(intInc(v.node));
    default:
        return static_cast<double>(variableInt(v, ignoreCache, nullptr));
    }
}

// For float nodes, limits and Inc are rounded with RoundToInt64. AccessMode, Visibility and
// CachingMode return their enum values as integers.
std::int64_t Engine::variableInt(const Variable& v, bool ignoreCache, const std::int64_t*) {
    const Node& n = node(v.node);
    const bool isFloat = IsFloatKind(n.kind);
    switch (v.property) {
    case Property::Value:
        return getInt(v.node, ignoreCache);
    case Property::Min:
        return isFloat ? RoundToInt64(floatMin(v.node)) : intMin(v.node);
    case Property::Max:
        return isFloat ? RoundToInt64(floatMax(v.node)) : intMax(v.node);
    case Property::Inc:
        return isFloat ? RoundToInt64(floatInc(v.node)) : intInc(v.node);
    case Property::AccessMode:
        return access(v.node);
    case Property::Visibility:
        return n.visibility;
    case Property::CachingMode:
        return n.caching;
    case Property::Entry:
        // Entry gives the value of the linked entry, or 0 while no entry is linked.
        return v.entry == kNone ? 0 : m_s.entryOf(v.entry).value;
    }
    // This is reached only for a property value outside the listed cases.
    return 0;
}

} // namespace detail
} // namespace GenApi_3_2

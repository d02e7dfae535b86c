// Formulas of SwissKnife, IntSwissKnife, Converter, IntConverter and address formulas,
// evaluated with their variables read from the engine on demand (only the branch taken is
// read). A formula that did not compile raises its reason when evaluated.
#include "Engine.h"

#include "Text.h"

#include <GCBase/Exception.h>

namespace GenApi_3_2 {
namespace detail {
namespace {

// Variables of one formula evaluation; the converter's FROM (node kNone) is the value being
// written.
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
        return v.entry == kNone ? 0 : m_s.entryOf(v.entry).value;
    }
    return 0;
}

} // namespace detail
} // namespace GenApi_3_2

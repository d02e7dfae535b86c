// Loading formulas: the parts a SwissKnife, IntSwissKnife, Converter or IntConverter (and
// an address formula) gathers from its children (pVariable, Constant, Expression, Formula,
// FormulaTo, FormulaFrom), compiled once the node's children are read. Variables are
// linked with the rest of the store.
#include "Builder.h"
#include "Logging.h"
#include "Text.h"

#include <GCBase/Exception.h>

#include <algorithm>

namespace GenApi_3_2 {
namespace detail {
namespace {

// Maps the text after the variable's first dot. Any unknown suffix, like "Value" itself, reads as
// Value: "Gain.Max" gives Max, and "Gain.Foo" gives Value.
Property propertyOf(std::string_view suffix) {
    return suffix == "Min"           ? Property::Min
           : suffix == "Max"         ? Property::Max
           : suffix == "Inc"         ? Property::Inc
           : suffix == "AccessMode"  ? Property::AccessMode
           : suffix == "Visibility"  ? Property::Visibility
           : suffix == "CachingMode" ? Property::CachingMode
                                     : Property::Value;
}

} // namespace

// Only gathers text into the draft's parts. Compiling waits for FinishFormulas, once all children
// are read, because every pVariable must be known first.
void LoadFormulaElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    std::string_view text = Trim(b.elementText(c));
    FormulaParts& parts = d.parts;
    switch (el) {
    case Elem::pVariable:
        // Stores the pair (Name attribute, node name). The node name is resolved to an Id later,
        // in CompileFormula.
        parts.variables.emplace_back(std::string(Trim(c.attribute("Name").value())), text);
        break;
    case Elem::Constant:
        // Constant and Expression names are kept as written; only the pVariable's Name is trimmed.
        parts.symbols.constants.emplace_back(c.attribute("Name").value(), std::string(text));
        break;
    case Elem::Expression:
        parts.symbols.expressions.emplace_back(c.attribute("Name").value(), std::string(text));
        break;
    case Elem::Formula:
        parts.formula = std::string(text);
        parts.hasFormula = true;
        break;
    case Elem::FormulaTo:
        parts.formulaTo = std::string(text);
        parts.hasTo = true;
        break;
    case Elem::FormulaFrom:
        parts.formulaFrom = std::string(text);
        parts.hasFrom = true;
        break;
    case Elem::Slope:
        // Any text other than the three known slopes gives Automatic, which orders converter
        // limits by comparing them.
        parts.slope = text == "Increasing"   ? Slope::Increasing
                      : text == "Decreasing" ? Slope::Decreasing
                      : text == "Varying"    ? Slope::Varying
                                             : Slope::Automatic;
        break;
    default:
        break;
    }
}

// special selects the extra variables. 0 (a SwissKnife formula) adds none, 1 (FormulaFrom) adds
// TO, and 2 (FormulaTo) adds FROM and then TO. The result indexes store.formulas and is valid even
// when compiling fails.
std::int32_t CompileFormula(Builder& b, Id owner, const std::string& text,
                            const FormulaParts& parts, formula::EvalMode mode, int special,
                            Id target) {
    Store& s = b.store();
    CompiledFormula cf;
    formula::Symbols symbols = parts.symbols;
    // The i-th pVariable becomes cf.variables[i]. The alias loop below relies on this order.
    for (const auto& [name, node] : parts.variables) {
        Variable v;
        v.node = b.pending(node, "pVariable", owner);
        std::string_view nm = name;
        std::size_t dot = nm.find('.');
        if (dot != std::string_view::npos) {
            std::string_view suffix = nm.substr(dot + 1);
            // An "Entry." or "Enum." suffix names an enum entry, which is resolved later by name.
            // For example, "E.Entry.On" records "On". s.formulas.size() is the index this formula
            // gets when it is pushed at the end.
            if (suffix.substr(0, 6) == "Entry." || suffix.substr(0, 5) == "Enum.") {
                v.property = Property::Entry;
                b.pendingEntry(static_cast<std::uint32_t>(s.formulas.size()), cf.variables.size(),
                               std::string(suffix.substr(suffix.find('.') + 1)), owner);
            } else {
                v.property = propertyOf(suffix);
            }
        }
        cf.variables.push_back(v);
        symbols.variables.push_back(name);
    }
    // FROM comes before TO. Its node kNone is what FormulaVariables answers from the value being
    // written.
    if (special == 2) {
        Variable from;
        from.property = Property::Value;
        from.node = kNone; // the value being written
        cf.variables.push_back(from);
        symbols.variables.push_back("FROM");
        cf.hasSelf = true;
    }
    if (special != 0) {
        Variable to;
        // TO is bound to the converter's pValue target. converterLimits later assumes that
        // target's limits in place of its value.
        to.node = target;
        cf.variables.push_back(to);
        symbols.variables.push_back("TO");
    }
    // A plain variable "W" also offers "W.Max" and the other properties, as descriptions
    // write them either way.
    static const std::pair<const char*, Property> kSuffixes[] = {
        {".Value", Property::Value},
        {".Min", Property::Min},
        {".Max", Property::Max},
        {".Inc", Property::Inc},
        {".AccessMode", Property::AccessMode},
        {".Visibility", Property::Visibility},
        {".CachingMode", Property::CachingMode}};
    // Only the pVariable entries get aliases; FROM and TO do not. Index i still matches
    // cf.variables[i] because FROM and TO were appended after them.
    const std::size_t explicitCount = parts.variables.size();
    for (std::size_t i = 0; i < explicitCount; ++i) {
        const std::string& name = parts.variables[i].first;
        // A name that already contains a dot, such as "W.Max", gets no aliases.
        if (name.find('.') != std::string::npos) {
            continue;
        }
        for (const auto& [suffix, property] : kSuffixes) {
            std::string alias = name + suffix;
            // An alias is skipped when a symbol of that name already exists, so an explicit
            // pVariable "W.Max" keeps its own node. Otherwise "W" gains the seven aliases from
            // W.Value to W.CachingMode.
            if (std::find(symbols.variables.begin(), symbols.variables.end(), alias) !=
                symbols.variables.end()) {
                continue;
            }
            Variable v = cf.variables[i];
            v.property = property;
            cf.variables.push_back(v);
            symbols.variables.push_back(alias);
        }
    }
    // A failed compile does not stop loading. The reason, prefixed with the node's label, is
    // logged and kept for evaluation to raise.
    try {
        cf.formula = formula::Formula::Compile(text, symbols, mode);
    } catch (const GenICam_3_2::GenericException& e) {
        cf.error = b.nodeLabel(owner) + ": " + e.GetDescription();
        GENAPI_LOG_WARN("%s", cf.error.c_str());
    }
    // The formula is appended even on error, so the returned index is always valid.
    s.formulas.push_back(std::move(cf));
    return static_cast<std::int32_t>(s.formulas.size() - 1);
}

void FinishFormulas(Builder& b, Draft& d) {
    const Kind kind = d.n.kind;
    const bool swissKnife = kind == Kind::SwissKnife || kind == Kind::IntSwissKnife;
    const bool converter = kind == Kind::Converter || kind == Kind::IntConverter;
    if (!swissKnife && !converter) {
        return;
    }
    // Kinds whose principal interface is IInteger compile in integer mode; the rest compile in
    // float mode.
    const formula::EvalMode mode = PrincipalInterface(kind) == intfIInteger
                                       ? formula::EvalMode::Integer
                                       : formula::EvalMode::Float;
    const FormulaParts& parts = d.parts;
    const Id id = d.id;
    CalculationRecord calc;
    calc.slope = parts.slope;
    if (swissKnife) {
        // A missing Formula is reported through b.fail.
        if (!parts.hasFormula) {
            b.fail(id, "the node has no Formula element");
        }
        calc.formula = CompileFormula(b, id, parts.formula, parts, mode, 0, kNone);
    } else {
        if (!parts.hasTo || !parts.hasFrom) {
            b.fail(id, "the converter needs both FormulaTo and FormulaFrom");
        }
        // The target comes from the value record that the value part has already loaded from
        // pValue.
        const Source& target = b.store().valueOf(d.n).value;
        if (!target.isRef()) {
            b.fail(id, "the converter has no pValue");
        }
        const Id ref = target.ref;
        // FormulaFrom gets TO only, and FormulaTo gets FROM and TO. Both are bound to the same
        // pValue target.
        calc.formulaFrom = CompileFormula(b, id, parts.formulaFrom, parts, mode, 1, ref);
        calc.formulaTo = CompileFormula(b, id, parts.formulaTo, parts, mode, 2, ref);
    }
    // The finished record replaces whatever was in the node's calculation slot.
    RecordOf(d.records->calculations, d.n.calc) = calc;
}

} // namespace detail
} // namespace GenApi_3_2

/*
 * Builds a Formula by evaluating the node's constants, compiling its named expressions in order,
 * and then compiling the formula itself, all against one shared Scope. It then evaluates the
 * stored stack code in the mode it was compiled for. Compile fills the Scope with pointers into
 * the Symbols, which it reads only during the call, and with the constant values and expression
 * programs it produces. Every constant is therefore evaluated before any expression is compiled.
 * Errors from the compiler and the machine arrive as SyntaxError and EvaluationError and leave as
 * GenICam exceptions that quote the text.
 */
#include "Formula.h"

#include "Compiler.h"
#include "Machine.h"

#include <GCBase/Exception.h>

#include <algorithm>

namespace GenApi_3_2 {
namespace formula {

namespace {

// Formula text as quoted in messages: long texts are cut short.
std::string Quote(const std::string& text) {
    // Texts of up to 80 characters appear whole; a 100-character text shows its first 80, then
    // ...' (100 characters).
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown) {
        return "'" + text + "'";
    }
    return "'" + text.substr(0, kShown) + "...' (" + std::to_string(text.size()) + " characters)";
}

// Compiles one text of a formula node; `what` names it in messages ("formula", "expression
// 'E'", "constant 'C'").
Program CompilePart(const std::string& what, const std::string& text, const Scope& scope,
                    EvalMode mode) {
    try {
        return CompileText(text, scope, mode);
    } catch (const SyntaxError& e) {
        // The compiler's offset counts from zero; adding one reports the first character as
        // position 1.
        GCTHROW(InvalidArgumentException, "Error in %s %s: %s at position %zu", what.c_str(),
                Quote(text).c_str(), e.message.c_str(), e.offset + 1);
    }
}

// Constants use no names but PI and E; their values are fixed at compile time.
class NoVariables : public IVariables {
public:
    double GetFloat(std::size_t) override { return 0.0; }
    std::int64_t GetInteger(std::size_t) override { return 0; }
};

Number EvaluateConstant(const std::string& name, const std::string& text, EvalMode mode) {
    // An empty Scope holds no variables, constants or expressions, so a constant's text cannot
    // refer to any of the node's names.
    const Program program = CompilePart("constant '" + name + "'", text, Scope{}, mode);
    NoVariables none;
    try {
        // In integer mode the result may still be a float, for example from a float literal, and
        // it stays a float in the returned Number.
        if (mode == EvalMode::Integer) {
            return RunInteger(program.code, none);
        }
        Number n;
        n.isFloat = true;
        n.f = RunFloat(program.code, none);
        return n;
    } catch (const EvaluationError& e) {
        GCTHROW(RuntimeException, "Error in constant '%s' %s: %s", name.c_str(),
                Quote(text).c_str(), e.message);
    }
}

// Every PushVariable counts, including those in branches a given evaluation skips; sorting and
// then dropping adjacent duplicates turns reads of 3, 1, 3 into 1, 3.
std::vector<std::size_t> VariablesRead(const std::vector<Instruction>& code) {
    std::vector<std::size_t> used;
    for (const Instruction& ins : code) {
        if (ins.op == Op::PushVariable) {
            used.push_back(static_cast<std::size_t>(ins.arg));
        }
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

} // namespace

Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(const Formula&) = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(const Formula&) = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

Formula Formula::Compile(const std::string& text, const Symbols& symbols, EvalMode mode) {
    Scope scope;
    scope.variables = &symbols.variables;
    scope.constantNames = &symbols.constants;
    scope.expressionNames = &symbols.expressions;
    scope.constantValues.reserve(symbols.constants.size());
    // All constants are evaluated before the expressions are compiled, so that the expressions
    // compiled below can use their values.
    for (const auto& [name, value] : symbols.constants) {
        scope.constantValues.push_back(EvaluateConstant(name, value, mode));
    }
    // Each expression sees the expressions before it, so none can reach itself.
    scope.expressionPrograms.reserve(symbols.expressions.size());
    for (const auto& [name, value] : symbols.expressions) {
        scope.expressionPrograms.push_back(
            CompilePart("expression '" + name + "'", value, scope, mode));
    }
    // The formula is compiled last, so it sees every expression, since expressionPrograms is
    // complete by now.
    Program program = CompilePart("formula", text, scope, mode);

    Formula formula;
    formula.m_mode = mode;
    formula.m_text = text;
    formula.m_code = std::move(program.code);
    formula.m_maxStack = program.maxStack;
    formula.m_used = VariablesRead(formula.m_code);
    return formula;
}

double Formula::EvaluateFloat(IVariables& vars) const {
    // A default-constructed Formula has empty code, so Compile must produce it first.
    if (m_code.empty()) {
        GCTHROW(LogicalErrorException, "Formula evaluated before it was compiled");
    }
    try {
        if (m_mode == EvalMode::Float) {
            return RunFloat(m_code, vars);
        }
        const Number n = RunInteger(m_code, vars);
        // An integer formula whose result is a float is truncated toward zero before conversion,
        // so 7 / 2.0 gives 3.5 and returns 3.0; a NaN or out-of-range float throws.
        return n.isFloat ? static_cast<double>(TruncateToInt64(n.f)) : static_cast<double>(n.i);
    } catch (const EvaluationError& e) {
        GCTHROW(RuntimeException, "Error evaluating formula %s: %s", Quote(m_text).c_str(),
                e.message);
    }
}

std::int64_t Formula::EvaluateInteger(IVariables& vars) const {
    if (m_code.empty()) {
        GCTHROW(LogicalErrorException, "Formula evaluated before it was compiled");
    }
    try {
        if (m_mode == EvalMode::Float) {
            // The result is rounded to nearest with halves away from zero, so 2.5 gives 3 and -2.5
            // gives -3; NaN or out-of-range values throw.
            return RoundToInt64(RunFloat(m_code, vars));
        }
        const Number n = RunInteger(m_code, vars);
        return n.isFloat ? TruncateToInt64(n.f) : n.i;
    } catch (const EvaluationError& e) {
        GCTHROW(RuntimeException, "Error evaluating formula %s: %s", Quote(m_text).c_str(),
                e.message);
    }
}

} // namespace formula
} // namespace GenApi_3_2

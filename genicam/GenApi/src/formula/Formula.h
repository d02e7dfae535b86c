// Formulas of SwissKnife, IntSwissKnife, Converter and IntConverter nodes: compiled once when
// the node map is built, evaluated on every read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace GenApi_3_2 {
namespace formula {

struct Instruction;

// Float: SwissKnife and Converter, evaluated in double precision (bitwise operators and
// shifts on 32-bit signed integers). Integer: IntSwissKnife and IntConverter, evaluated in
// 64-bit integers (float literals and float functions give float intermediate values).
enum class EvalMode { Float, Integer };

struct Symbols {
    // Names the formula may use, including suffixes ("W.Max", "FROM", "TO"); the position in
    // this list is the index passed to IVariables.
    std::vector<std::string> variables;
    // <Constant Name=...>text: a literal, possibly signed.
    std::vector<std::pair<std::string, std::string>> constants;
    // <Expression Name=...>text in document order; each may use the variables, the constants
    // and the expressions before it.
    std::vector<std::pair<std::string, std::string>> expressions;
};

// Supplies variable values at evaluation time, read only when the evaluated branch needs them.
class IVariables {
public:
    virtual ~IVariables() = default;
    virtual double GetFloat(std::size_t index) = 0;
    virtual std::int64_t GetInteger(std::size_t index) = 0;
};

class Formula {
public:
    // Throws GenICam_3_2::InvalidArgumentException naming the text and the position on a
    // syntax error, an unknown identifier or a formula nested too deeply or too large, and
    // GenICam_3_2::RuntimeException when a constant cannot be evaluated.
    static Formula Compile(const std::string& text, const Symbols& symbols, EvalMode mode);

    // Evaluate in the compiled mode and convert the result: an integer formula's result to
    // double, a float formula's result to int64 rounded to nearest, halves away from zero.
    // Throw GenICam_3_2::RuntimeException on division or modulo by zero and on a value that
    // has no integer form where one is needed (NaN, infinite, beyond int64); exceptions of
    // IVariables pass through. Allocate nothing.
    double EvaluateFloat(IVariables& vars) const;
    std::int64_t EvaluateInteger(IVariables& vars) const;

    // Indices of the variables the formula may read, ascending, each once.
    const std::vector<std::size_t>& UsedVariables() const { return m_used; }

    EvalMode Mode() const { return m_mode; }
    const std::string& Text() const { return m_text; }

    Formula();
    ~Formula();
    Formula(const Formula&);
    Formula(Formula&&) noexcept;
    Formula& operator=(const Formula&);
    Formula& operator=(Formula&&) noexcept;

private:
    EvalMode m_mode = EvalMode::Float;
    std::string m_text;
    std::vector<Instruction> m_code;
    std::size_t m_maxStack = 0;
    std::vector<std::size_t> m_used;
};

} // namespace formula
} // namespace GenApi_3_2

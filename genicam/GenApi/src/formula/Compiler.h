// Turns formula text into stack-machine code in one pass (precedence climbing).
#pragma once

#include "Formula.h"
#include "Lexer.h"
#include "Program.h"

#include <string_view>
#include <vector>

namespace GenApi_3_2 {
namespace formula {

// What identifiers mean while one text is compiled.
struct Scope {
    const std::vector<std::string>* variables = nullptr;
    const std::vector<std::pair<std::string, std::string>>* constantNames = nullptr;
    std::vector<Number> constantValues; // parallel to constantNames
    const std::vector<std::pair<std::string, std::string>>* expressionNames = nullptr;
    std::vector<Program> expressionPrograms; // the expressions compiled so far, in order
};

// Limits that keep hostile or broken input from exhausting the stack or memory.
constexpr int kMaxNesting = 128;                  // brackets, operands of ?:, unary chains
constexpr std::size_t kMaxInstructions = 1 << 18; // after named expressions are inlined

// Compiles `text`; throws SyntaxError (with the offset in `text`) on any problem.
Program CompileText(std::string_view text, const Scope& scope, EvalMode mode);

} // namespace formula
} // namespace GenApi_3_2

// Runs compiled formula code on a fixed-size stack; allocates nothing.
#pragma once

#include "Formula.h"
#include "Program.h"

#include <string>

namespace GenApi_3_2 {
namespace formula {

// A formula that cannot be evaluated (division by zero, no integer form); the caller adds
// the formula's text.
struct EvaluationError {
    const char* message;
};

// Float formulas: every value is a double.
double RunFloat(const std::vector<Instruction>& code, IVariables& vars);

// Integer formulas: values are int64 unless a float literal or a float function made them
// floats. Returns the last value as it is, integer or float.
Number RunInteger(const std::vector<Instruction>& code, IVariables& vars);

// Conversions to int64 for results; throw EvaluationError when there is no such value.
std::int64_t TruncateToInt64(double value);
std::int64_t RoundToInt64(double value); // nearest, halves away from zero

} // namespace formula
} // namespace GenApi_3_2

// The compiled form of a formula: code for a small stack machine. Jumps are relative, so the
// code of a named expression can be copied into every formula that uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GenApi_3_2 {
namespace formula {

enum class Op : std::uint8_t {
    PushNumber,   // push the literal
    PushVariable, // push variable `arg`
    Negate,
    BitNot,
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Power,
    ShiftLeft,
    ShiftRight,
    BitAnd,
    BitOr,
    BitXor,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    ToBool,     // replace the top by 1 or 0
    Call,       // apply one-argument function `arg` (a Function) to the top
    Round2,     // ROUND(x, n): pop n, round x to n decimals
    JumpIfZero, // pop; if it was zero, jump by `arg`
    Jump,       // jump by `arg`
    AndJump,    // if the top is zero, make it 0 and jump by `arg`; else pop
    OrJump,     // if the top is non-zero, make it 1 and jump by `arg`; else pop
};

// One-argument functions, the operand of Op::Call.
enum class Function : std::uint8_t {
    Sgn,
    Neg,
    Abs,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Exp,
    Ln,
    Lg,
    Sqrt,
    Trunc,
    Floor,
    Ceil,
    Round,
};

// A literal: a float, or (in integer formulas) an integer.
struct Number {
    bool isFloat = false;
    std::int64_t i = 0;
    double f = 0.0;
};

struct Instruction {
    Op op;
    std::int32_t arg = 0; // variable index, Function, or jump distance from the next instruction
    Number number;        // PushNumber only
};

// Code and what the evaluator needs to know about it.
struct Program {
    std::vector<Instruction> code;
    std::size_t maxStack = 0; // deepest the value stack gets
};

// The evaluator's fixed stack; compilation refuses code that would need more.
constexpr std::size_t kStackCapacity = 256;

} // namespace formula
} // namespace GenApi_3_2

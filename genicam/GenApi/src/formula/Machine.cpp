/*
 * Executes compiled instruction lists on a fixed-size value stack, with double arithmetic for
 * float formulas and with a mixed int64-or-double value for integer formulas. Run is a template
 * over an arithmetic struct that supplies variable reads, truth, conversion from literals and
 * booleans, unary calls and binary operators. This way both modes share one dispatch loop and the
 * same jump handling. Runtime failures such as division by zero, or a value with no integer form,
 * leave as EvaluationError through Fail. TruncateToInt64 and RoundToInt64 are also the conversions
 * the formula layer applies to results.
 */
#include "Machine.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace GenApi_3_2 {
namespace formula {

namespace {

// 2^63 is exactly representable as a double and is the first value beyond the int64 range.
constexpr double kTwoPow63 = 9223372036854775808.0;

[[noreturn]] void Fail(const char* message) {
    throw EvaluationError{message};
}

// Two's-complement wrap-around, as the hardware does, without undefined behaviour.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
    // Unsigned arithmetic wraps modulo 2^64, and converting back gives the two's-complement
    // result, so INT64_MAX + 1 yields INT64_MIN.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t WrapSub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
std::int64_t WrapNeg(std::int64_t a) {
    return WrapSub(0, a);
}

std::int64_t IntDivide(std::int64_t a, std::int64_t b) {
    if (b == 0) {
        Fail("division by zero");
    }
    if (b == -1) {
        return WrapNeg(a); // INT64_MIN / -1 wraps to INT64_MIN instead of trapping
    }
    // C++ division truncates toward zero, so -7 / 2 is -3.
    return a / b;
}

std::int64_t IntModulo(std::int64_t a, std::int64_t b) {
    if (b == 0) {
        Fail("modulo by zero");
    }
    if (b == -1) {
        // Any value modulo -1 is 0, and answering directly also covers INT64_MIN % -1. Otherwise
        // the result takes the dividend's sign, so -7 % 2 is -1.
        return 0;
    }
    return a % b;
}

std::int64_t IntPower(std::int64_t base, std::int64_t exponent) {
    if (exponent < 0) {
        // 1 / base**n, truncated as integer division does.
        if (base == 0) {
            Fail("division by zero (0 raised to a negative power)");
        }
        if (base == 1) {
            return 1;
        }
        if (base == -1) {
            // (-1)**-3 is -1 and (-1)**-2 is 1; every other base has a magnitude of at least 2, so
            // its reciprocal truncates to 0.
            return (exponent & 1) ? -1 : 1;
        }
        return 0;
    }
    // A power never wraps: past the 64-bit range it saturates at the bound of its sign, so
    // that 100 / (2**70) is 0, as in floating point, not a division by zero.
    const bool negative = base < 0 && (exponent & 1);
    const std::int64_t bound = negative ? std::numeric_limits<std::int64_t>::min()
                                        : std::numeric_limits<std::int64_t>::max();
    // This is square-and-multiply: for exponent 5 (binary 101) the result takes base, then base is
    // squared twice, and the result takes base**4, giving base**5.
    std::int64_t result = 1;
    std::uint64_t e = static_cast<std::uint64_t>(exponent);
    while (e) {
        if ((e & 1) && __builtin_mul_overflow(result, base, &result)) {
            return bound;
        }
        e >>= 1;
        // Squaring is skipped once no bits remain, so an unneeded square never reports overflow.
        // If a needed square overflows, the remaining bits would multiply the result by at least
        // that much, so saturating is correct.
        if (e && __builtin_mul_overflow(base, base, &base)) {
            return bound;
        }
    }
    return result;
}

// Shifts by a count outside the operand's width shift every bit out.
template <class Int>
Int ShiftLeft(Int value, std::int64_t count) {
    using Unsigned = std::make_unsigned_t<Int>;
    // Casting to unsigned first keeps shifts of negative values defined: for int32, -1 << 31 is
    // INT32_MIN, and a count of 32 gives 0.
    if (count < 0 || count >= static_cast<std::int64_t>(sizeof(Int) * 8)) {
        return 0;
    }
    return static_cast<Int>(static_cast<Unsigned>(static_cast<Unsigned>(value) << count));
}

template <class Int>
Int ShiftRight(Int value, std::int64_t count) {
    if (count < 0 || count >= static_cast<std::int64_t>(sizeof(Int) * 8)) {
        // A negative value shifted by a count that is negative or at least the width (64 for
        // int64, 32 for int32) gives -1; a non-negative value gives 0.
        return value < 0 ? Int(-1) : Int(0);
    }
    return static_cast<Int>(value >> count); // arithmetic: the sign is kept
}

// Float formulas do bitwise work on 32-bit signed integers: the value is truncated and its
// low 32 bits taken, so that (V << 16) >> 16 sign-extends a 16-bit V.
std::int32_t ToInt32(double value) {
    // 4294967295.0 keeps its low 32 bits 0xFFFFFFFF and becomes -1; NaN and values outside the
    // int64 range throw.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateToInt64(value)));
}

double RoundToDecimals(double x, double digits) {
    if (std::isnan(digits) || std::isnan(x)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Beyond ±330 digits, pow(10, digits) would overflow or vanish. 0.0 * x gives a zero carrying
    // x's sign, or NaN for an infinite x.
    if (digits > 330) {
        return x; // finer than any double resolves
    }
    if (digits < -330) {
        return 0.0 * x;
    }
    // Digits are truncated, then x is scaled, rounded half away from zero and scaled back. With
    // digits 2, 3.14159 becomes 314.159, then 314, then 3.14. With digits -1, 1234 becomes 123.4,
    // then 123, then 1230.
    const double scale = std::pow(10.0, std::trunc(digits));
    const double scaled = x * scale;
    // A scaled value that overflows belongs to an x so large that it has no digits at that decimal
    // place, so x is returned unchanged.
    if (!std::isfinite(scaled)) {
        return x;
    }
    return std::round(scaled) / scale;
}

double FloatFunction(Function f, double x) {
    switch (f) {
    case Function::Sgn:
        // The result is -1, 0 or 1; a NaN compares false both ways and gives 0.
        return static_cast<double>((x > 0) - (x < 0));
    case Function::Neg:
        return -x;
    case Function::Abs:
        return std::fabs(x);
    case Function::Sin:
        return std::sin(x);
    case Function::Cos:
        return std::cos(x);
    case Function::Tan:
        return std::tan(x);
    case Function::Asin:
        return std::asin(x);
    case Function::Acos:
        return std::acos(x);
    case Function::Atan:
        return std::atan(x);
    case Function::Exp:
        return std::exp(x);
    case Function::Ln:
        return std::log(x);
    case Function::Lg:
        return std::log10(x);
    case Function::Sqrt:
        return std::sqrt(x);
    case Function::Trunc:
        return std::trunc(x);
    case Function::Floor:
        return std::floor(x);
    case Function::Ceil:
        return std::ceil(x);
    case Function::Round:
        return std::round(x);
    }
    return x;
}

double FloatDivide(double a, double b) {
    // A zero divisor, including -0.0, is an error here rather than producing infinity or NaN.
    if (b == 0.0) {
        Fail("division by zero");
    }
    return a / b;
}

double FloatModulo(double a, double b) {
    if (b == 0.0) {
        Fail("modulo by zero");
    }
    // fmod keeps the dividend's sign, so -7 modulo 2 is -1.
    return std::fmod(a, b);
}

// Arithmetic of float formulas.
struct FloatArithmetic {
    using Value = double;

    static Value FromNumber(const Number& n) { return n.isFloat ? n.f : static_cast<double>(n.i); }
    static Value FromBool(bool b) { return b ? 1.0 : 0.0; }
    static Value Read(IVariables& vars, std::int32_t index) {
        return vars.GetFloat(static_cast<std::size_t>(index));
    }
    static bool Truth(Value v) { return v != 0.0; }

    static Value Negate(Value a) { return -a; }
    static Value BitNot(Value a) { return static_cast<double>(~ToInt32(a)); }
    static Value Call(Function f, Value a) { return FloatFunction(f, a); }
    static Value Round2(Value x, Value digits) { return RoundToDecimals(x, digits); }

    static Value Binary(Op op, Value a, Value b) {
        switch (op) {
        case Op::Add:
            return a + b;
        case Op::Subtract:
            return a - b;
        case Op::Multiply:
            return a * b;
        case Op::Divide:
            return FloatDivide(a, b);
        case Op::Modulo:
            return FloatModulo(a, b);
        case Op::Power:
            return std::pow(a, b);
        case Op::ShiftLeft:
            // The int32 results of shifts and bitwise operators convert back to double implicitly,
            // so float formulas see integer values in the 32-bit signed range.
            return ShiftLeft(ToInt32(a), TruncateToInt64(b));
        case Op::ShiftRight:
            return ShiftRight(ToInt32(a), TruncateToInt64(b));
        case Op::BitAnd:
            return ToInt32(a) & ToInt32(b);
        case Op::BitOr:
            return ToInt32(a) | ToInt32(b);
        case Op::BitXor:
            return ToInt32(a) ^ ToInt32(b);
        case Op::Equal:
            return FromBool(a == b);
        case Op::NotEqual:
            return FromBool(a != b);
        case Op::Less:
            return FromBool(a < b);
        case Op::Greater:
            return FromBool(a > b);
        case Op::LessEqual:
            return FromBool(a <= b);
        case Op::GreaterEqual:
            return FromBool(a >= b);
        default:
            return a;
        }
    }
};

// A value of an integer formula: an int64, or a float that a float literal or function made.
struct Mixed {
    // isFloat selects which of i and f holds the value; Int and Float set the other field to 0.
    bool isFloat;
    std::int64_t i;
    double f;
};

Mixed Int(std::int64_t i) {
    return Mixed{false, i, 0.0};
}
Mixed Float(double f) {
    return Mixed{true, 0, f};
}
double AsDouble(const Mixed& v) {
    return v.isFloat ? v.f : static_cast<double>(v.i);
}
// A float operand is truncated toward zero, so 5.9 acts as 5; NaN or an out-of-range value throws.
std::int64_t AsInt64(const Mixed& v) {
    return v.isFloat ? TruncateToInt64(v.f) : v.i;
}

// Arithmetic of integer formulas: int64 while both operands are integers.
struct IntegerArithmetic {
    using Value = Mixed;

    static Value FromNumber(const Number& n) { return n.isFloat ? Float(n.f) : Int(n.i); }
    static Value FromBool(bool b) { return Int(b ? 1 : 0); }
    // Variables always enter integer formulas as int64 values, so floats arise only from literals
    // and functions.
    static Value Read(IVariables& vars, std::int32_t index) {
        return Int(vars.GetInteger(static_cast<std::size_t>(index)));
    }
    static bool Truth(const Value& v) { return v.isFloat ? v.f != 0.0 : v.i != 0; }

    static Value Negate(const Value& a) { return a.isFloat ? Float(-a.f) : Int(WrapNeg(a.i)); }
    static Value BitNot(const Value& a) { return Int(~AsInt64(a)); }

    static Value Call(Function f, const Value& a) {
        // On an integer argument, the sign and rounding functions stay exact in int64; any other
        // function, such as the square root of 2, produces a float.
        if (!a.isFloat) {
            switch (f) {
            case Function::Sgn:
                return Int((a.i > 0) - (a.i < 0));
            case Function::Neg:
                return Int(WrapNeg(a.i));
            case Function::Abs:
                return Int(a.i < 0 ? WrapNeg(a.i) : a.i);
            case Function::Trunc:
            case Function::Floor:
            case Function::Ceil:
            case Function::Round:
                return a;
            default:
                return Float(FloatFunction(f, static_cast<double>(a.i)));
            }
        }
        const double r = FloatFunction(f, a.f);
        switch (f) {
        case Function::Trunc:
        case Function::Floor:
        case Function::Ceil:
        case Function::Round:
            // The rounding functions bring a float back to integer arithmetic.
            return Int(TruncateToInt64(r));
        default:
            return Float(r);
        }
    }

    static Value Round2(const Value& x, const Value& digits) {
        // An integer rounded to zero or more decimals is unchanged. Negative digits, or a float x,
        // go through RoundToDecimals and yield a float, so 1234 with digits -2 gives 1200.0.
        if (!x.isFloat && AsDouble(digits) >= 0) {
            return x;
        }
        return Float(RoundToDecimals(AsDouble(x), AsDouble(digits)));
    }

    static Value Binary(Op op, const Value& a, const Value& b) {
        switch (op) {
        // Bitwise operators and shifts always work on int64 and truncate float operands first, so
        // 6.7 & 3 is 2.
        case Op::ShiftLeft:
            return Int(ShiftLeft(AsInt64(a), AsInt64(b)));
        case Op::ShiftRight:
            return Int(ShiftRight(AsInt64(a), AsInt64(b)));
        case Op::BitAnd:
            return Int(AsInt64(a) & AsInt64(b));
        case Op::BitOr:
            return Int(AsInt64(a) | AsInt64(b));
        case Op::BitXor:
            return Int(AsInt64(a) ^ AsInt64(b));
        default:
            break;
        }
        // One float operand moves the operation to double, so 7 / 2.0 is 3.5 while 7 / 2 stays the
        // integer 3; comparisons still come back as integer 0 or 1.
        if (a.isFloat || b.isFloat) {
            const double r = FloatArithmetic::Binary(op, AsDouble(a), AsDouble(b));
            const bool comparison = op >= Op::Equal && op <= Op::GreaterEqual;
            return comparison ? Int(r != 0.0) : Float(r);
        }
        const std::int64_t x = a.i;
        const std::int64_t y = b.i;
        switch (op) {
        case Op::Add:
            return Int(WrapAdd(x, y));
        case Op::Subtract:
            return Int(WrapSub(x, y));
        case Op::Multiply:
            return Int(WrapMul(x, y));
        case Op::Divide:
            return Int(IntDivide(x, y));
        case Op::Modulo:
            return Int(IntModulo(x, y));
        case Op::Power:
            return Int(IntPower(x, y));
        case Op::Equal:
            return FromBool(x == y);
        case Op::NotEqual:
            return FromBool(x != y);
        case Op::Less:
            return FromBool(x < y);
        case Op::Greater:
            return FromBool(x > y);
        case Op::LessEqual:
            return FromBool(x <= y);
        case Op::GreaterEqual:
            return FromBool(x >= y);
        default:
            return a;
        }
    }
};

template <class Arithmetic>
typename Arithmetic::Value Run(const std::vector<Instruction>& code, IVariables& vars) {
    using Value = typename Arithmetic::Value;
    // Slots live in a local array, so evaluation allocates nothing. The instruction list must
    // never hold more than kStackCapacity values at once and must never pop an empty stack.
    Value stack[kStackCapacity];
    std::size_t sp = 0;
    const std::size_t size = code.size();
    for (std::size_t pc = 0; pc < size; ++pc) {
        const Instruction& ins = code[pc];
        switch (ins.op) {
        case Op::PushNumber:
            stack[sp++] = Arithmetic::FromNumber(ins.number);
            break;
        case Op::PushVariable:
            stack[sp++] = Arithmetic::Read(vars, ins.arg);
            break;
        // Unary operations replace the top value in place; binary operators, in the default case,
        // pop the right operand and overwrite the left.
        case Op::Negate:
            stack[sp - 1] = Arithmetic::Negate(stack[sp - 1]);
            break;
        case Op::BitNot:
            stack[sp - 1] = Arithmetic::BitNot(stack[sp - 1]);
            break;
        case Op::ToBool:
            stack[sp - 1] = Arithmetic::FromBool(Arithmetic::Truth(stack[sp - 1]));
            break;
        case Op::Call:
            stack[sp - 1] = Arithmetic::Call(static_cast<Function>(ins.arg), stack[sp - 1]);
            break;
        case Op::Round2:
            --sp;
            stack[sp - 1] = Arithmetic::Round2(stack[sp - 1], stack[sp]);
            break;
        case Op::JumpIfZero:
            --sp;
            if (!Arithmetic::Truth(stack[sp])) {
                // Jumps are relative, and the loop's ++pc still follows, so an arg of 3 resumes 4
                // instructions after the jump.
                pc += static_cast<std::size_t>(ins.arg);
            }
            break;
        case Op::Jump:
            pc += static_cast<std::size_t>(ins.arg);
            break;
        case Op::AndJump:
            // For a short-circuit AND, a false left operand stays as the result 0 and the right
            // operand's code is skipped. A true left operand is popped so that the right operand's
            // value takes its place.
            if (!Arithmetic::Truth(stack[sp - 1])) {
                stack[sp - 1] = Arithmetic::FromBool(false);
                pc += static_cast<std::size_t>(ins.arg);
            } else {
                --sp;
            }
            break;
        case Op::OrJump:
            // This mirrors AndJump: a true left operand becomes 1 and the right operand's code is
            // skipped.
            if (Arithmetic::Truth(stack[sp - 1])) {
                stack[sp - 1] = Arithmetic::FromBool(true);
                pc += static_cast<std::size_t>(ins.arg);
            } else {
                --sp;
            }
            break;
        default:
            --sp;
            stack[sp - 1] = Arithmetic::Binary(ins.op, stack[sp - 1], stack[sp]);
            break;
        }
    }
    // The program's result is left in the bottom slot.
    return stack[0];
}

} // namespace

std::int64_t TruncateToInt64(double value) {
    // The negated range test also fails for NaN, since every comparison with NaN is false; -2^63
    // is accepted and 2^63 is rejected, matching the int64 range.
    if (!(value >= -kTwoPow63 && value < kTwoPow63)) {
        Fail(std::isnan(value) ? "not a number where an integer is needed"
                               : "value beyond the 64-bit integer range");
    }
    // The cast truncates toward zero, so -2.9 gives -2.
    return static_cast<std::int64_t>(value);
}

std::int64_t RoundToInt64(double value) {
    // std::round moves halves away from zero before truncation, so 2.5 gives 3, -2.5 gives -3, and
    // 9.3e18 throws.
    return TruncateToInt64(std::round(value));
}

double RunFloat(const std::vector<Instruction>& code, IVariables& vars) {
    return Run<FloatArithmetic>(code, vars);
}

Number RunInteger(const std::vector<Instruction>& code, IVariables& vars) {
    // All three fields are copied, so the caller reads i or f according to isFloat.
    const Mixed v = Run<IntegerArithmetic>(code, vars);
    Number n;
    n.isFloat = v.isFloat;
    n.i = v.i;
    n.f = v.f;
    return n;
}

} // namespace formula
} // namespace GenApi_3_2

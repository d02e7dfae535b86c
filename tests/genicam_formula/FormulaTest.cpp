/*
 * Tests the formula compiler and evaluator: each test compiles text against a Symbols table into a
 * Formula, then evaluates it in float or integer mode against TestVariables, which serves fixed
 * values and counts every read. Cases pin down precedence, literals, functions, bitwise and
 * overflow results, result conversions, short-circuiting, named constants and expressions, and the
 * wording of compile-time and evaluation errors. A replacement global operator new counts
 * allocations while a flag is set, so one test can check that evaluation allocates nothing.
 * Compilation and evaluation are separate steps, and a default-constructed Formula throws when
 * evaluated.
 */
#include <formula/Formula.h>

#include <GCBase/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

using GenApi_3_2::formula::EvalMode;
using GenApi_3_2::formula::Formula;
using GenApi_3_2::formula::IVariables;
using GenApi_3_2::formula::Symbols;

// Counts heap allocations while `g_countAllocations` is set, to show evaluation makes none.
// GCC flags the malloc/free pairing of these replacements where gtest's new and delete inline.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Both are atomic so that any thread allocating while counting is on updates them without a data
// race; the test sets the flag only around the calls it measures.
std::atomic<bool> g_countAllocations{false};
std::atomic<int> g_allocations{0};
} // namespace

// Replaces allocation for the whole test binary, gtest included, which is why counting is switched
// on only around evaluation. A zero size is raised to 1 because malloc(0) may return null, which
// would otherwise turn a valid request into bad_alloc.
void* operator new(std::size_t size) {
    if (g_countAllocations) {
        ++g_allocations;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// Both deletes release with std::free to match the malloc in operator new; the sized form ignores
// the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// The expected value wherever 64-bit integer arithmetic wraps past the bottom of the range.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// acos(-1) gives pi to double precision, to compare with the formula constant PI.
const double kPi = std::acos(-1.0);

// A fixed set of variables; every read is counted.
class TestVariables : public IVariables {
public:
    // Names are pushed in kVars order, so a variable's index in Symbols::variables is its index
    // into kVars and reads; for example Q is index 5, as UsedVariables later reports.
    static Symbols MakeSymbols() {
        Symbols s;
        for (const Var& v : kVars) {
            s.variables.push_back(v.name);
        }
        return s;
    }
    // Each call counts one read for its index, whichever form is asked for, so ReadsOf shows how
    // often evaluation touched a variable in either mode.
    double GetFloat(std::size_t index) override {
        ++reads[index];
        return kVars[index].f;
    }
    std::int64_t GetInteger(std::size_t index) override {
        ++reads[index];
        return kVars[index].i;
    }
    // Exact, case-sensitive name match; a name not in kVars gives -1, which no expected count
    // equals.
    int ReadsOf(const char* name) const {
        for (std::size_t k = 0; k < kCount; ++k) {
            if (std::string(kVars[k].name) == name) {
                return reads[k];
            }
        }
        return -1;
    }

private:
    // Every variable holds the same value in both forms, so a result does not depend on which form
    // the evaluator requests.
    struct Var {
        const char* name;
        double f;
        std::int64_t i;
    };
    static constexpr std::size_t kCount = 6;
    // V is 65534, 0xFFFE: moved into the top bits of a 32-bit or 64-bit value and back, it
    // sign-extends to -2, which the bitwise cases rely on. Z is 0 for the division-by-zero and
    // short-circuit cases, and W.Max shows a dot inside a name.
    static constexpr Var kVars[kCount] = {
        {"X", 3.0, 3},         {"Y", -2.0, -2},     {"Z", 0.0, 0},
        {"W.Max", 100.0, 100}, {"V", 65534, 65534}, {"Q", 5.0, 5},
    };
    // Per-instance counters start at zero, so tests build a fresh TestVariables whenever they need
    // the counts of one evaluation alone.
    int reads[kCount] = {};
};

// Compiles and evaluates in one call with fresh variables; callers pass their own Symbols to add
// constants or expressions, or an empty table to leave out the variables.
double EvalFloat(const std::string& text, const Symbols& symbols = TestVariables::MakeSymbols()) {
    TestVariables vars;
    return Formula::Compile(text, symbols, EvalMode::Float).EvaluateFloat(vars);
}

// Integer-mode counterpart; EvaluateInteger returns the 64-bit result directly, not through a
// double.
std::int64_t EvalInt(const std::string& text,
                     const Symbols& symbols = TestVariables::MakeSymbols()) {
    TestVariables vars;
    return Formula::Compile(text, symbols, EvalMode::Integer).EvaluateInteger(vars);
}

struct FloatCase {
    const char* text;
    double expected;
};

TEST(GenicamFormula, FloatFormulas) {
    // EXPECT_DOUBLE_EQ allows 4 ULPs, so results such as ASIN(1) need not match bit for bit.
    // Worked readings: '3 > 2 > 1' is (3 > 2) > 1, that is 1 > 1, giving 0; '2**3**2' groups as
    // 2**9 = 512; '1 + 2 << 1' shifts 3, giving 6; '-7%3' keeps the dividend's sign, giving -1.
    // '(V << 16) >> 16' pushes 65534 into the top of a 32-bit value and back, giving -2, while a
    // bare '0xFFFFFFFF' stays 4294967295 because no bitwise operator narrows it.
    const FloatCase cases[] = {
        // precedence and associativity, C-like
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"10-4-3", 3},
        {"7/2", 3.5},
        {"-7%3", -1},
        {"X % 2.5", 0.5},
        {"2**10", 1024},
        {"2**3**2", 512},
        {"2**-1", 0.5},
        {"(-2)**2", 4},
        {"1 < 2 = 1", 1},
        {"3 > 2 > 1", 0},
        {"1 <> 2", 1},
        {"2 <= 2 && 3 >= 4", 0},
        {"0 || 5", 1},
        {"X > 1 && X < 10", 1},
        {"1 + 2 << 1", 6},
        {"1 << 2 + 1", 8},
        {"6 & 3 | 8", 10},
        {"1 | 6 ^ 3", 5},
        {"5 & 1 = 1", 1},
        {"1 ? 2 ? 3 : 4 : 5", 3},
        {"Z ? 1 : X ? 2 : 3", 2},
        {"X ? -(10) : 1", -10},
        {"3 - -1", 4},
        {"- - 3", 3},
        {"+3", 3},
        {"-X", -3},
        {"~0", -1},
        // literals and names
        {"0xFF", 255},
        {"0X10 + .5", 16.5},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"1.", 1},
        {"1e999 > 0", 1},
        {"1e-999", 0},
        {"0x7fffffff", 2147483647},
        {"W.Max / 4", 25},
        {"PI", kPi},
        {"E", std::exp(1.0)},
        {" \t1\n+\r\n2 ", 3},
        // functions, names in any case
        {"SIN(PI/2)", 1},
        {"cos(0)", 1},
        {"TAN(0)", 0},
        {"ASIN(1)", kPi / 2},
        {"ACOS(1)", 0},
        {"Atan(1)*4", kPi},
        {"EXP(0)", 1},
        {"LN(E)", 1},
        {"LG(1000)", 3},
        {"SQRT(16)", 4},
        {"SGN(-5) + SGN(0) * 10 + SGN(7) * 100", 99},
        {"NEG(3)", -3},
        {"ABS(-2.5)", 2.5},
        {"TRUNC(-2.7)", -2},
        {"FLOOR(-2.5)", -3},
        {"CEIL(2.1)", 3},
        {"ROUND(2.5)", 3},
        {"ROUND(-2.5)", -3},
        {"Round(3.14159, 2)", 3.14},
        {"ROUND(1250, -2)", 1300},
        // bitwise work on 32-bit signed integers
        {"(V << 16) >> 16", -2},
        {"V > 32767 ? (V << 16) >> 16 : V", -2},
        {"1 << 31", -2147483648.0},
        {"0xFFFFFFFF & 0xFF", 255},
        {"0xFFFFFFFF", 4294967295.0},
        {"0x1FFFFFFFF | 0", -1},
        {"5.9 & 7", 5},
        {"-5.9 & 0xFF", 251},
        {"1 << 32", 0},
        {"-8 >> 40", -1},
        {"1 << -1", 0},
    };
    // SCOPED_TRACE attaches the formula text to any failure, so a failing row in the table can be
    // identified.
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(EvalFloat(c.text), c.expected);
    }
}

struct IntCase {
    const char* text;
    std::int64_t expected;
};

TEST(GenicamFormula, IntegerFormulas) {
    // Integer division truncates toward zero: '-7/2' is -3 and 'X / 2 * 2' is (3/2)*2 = 2. '3**40'
    // passes INT64_MAX and saturates there, while '9223372036854775807 + 1' wraps to kMin. '(V <<
    // 16) >> 16' keeps 65534 because the values are 64 bits wide; only the 48-bit shift
    // sign-extends to -2. A float literal makes the intermediates double: 'X * 1.5' is 4.5,
    // truncated to 4, and 'ROUND(2.456, 1) * 10' is 2.5 * 10 = 25.
    const IntCase cases[] = {
        {"7/2", 3},
        {"-7/2", -3},
        {"7%3", 1},
        {"-7%3", -1},
        {"X / 2 * 2", 2},
        {"2**62", std::int64_t{1} << 62},
        {"2**-1", 0},
        {"1**-5", 1},
        {"(-1)**-3", -1},
        // A power past the 64-bit range saturates, it never wraps.
        {"3**40", INT64_MAX},
        {"(-3)**41", INT64_MIN},
        {"(-3)**40", INT64_MAX},
        {"100 / (2**70)", 0},
        {"2**63", INT64_MAX},
        {"(-2)**63", INT64_MIN},
        {"-2**2", -4},
        {"1 << 40", std::int64_t{1} << 40},
        {"(V << 16) >> 16", 65534},
        {"(V << 48) >> 48", -2},
        {"-1 >> 63", -1},
        {"1 << 64", 0},
        {"0x7FFFFFFF + 1", 2147483648LL},
        {"0xFFFFFFFFFFFFFFFF", -1},
        {"-9223372036854775808", kMin},
        {"9223372036854775807 + 1", kMin},
        {"(-9223372036854775807-1) / -1", kMin},
        {"(-9223372036854775807-1) % -1", 0},
        {"(-9223372036854775807-1) * -1", kMin},
        {"ABS(-9223372036854775807-1)", kMin},
        {"W.Max - X", 97},
        {"X > 1 && X < 10", 1},
        {"~0", -1},
        {"SGN(-7)", -1},
        {"X ? -(10) : 1", -10},
        {"3 - -1", 4},
        // float literals and float functions give float intermediates; the result truncates
        {"X * 1.5", 4},
        {"X / 2.0 * 2", 3},
        {"ROUND(X * 1.5)", 5},
        {"ROUND(X * 1.5) / 2", 2},
        {"7.9", 7},
        {"-7.9", -7},
        {"SQRT(16) + 0", 4},
        {"1.5 < 2", 1},
        {"2.5 & 3", 2},
        {"ROUND(2.456, 1) * 10", 25},
        {"PI * 1000", 3141},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EvalInt(c.text), c.expected);
    }
}

// Choices where engines or readings differ, fixed here on purpose.
TEST(GenicamFormula, PinnedChoices) {
    // Every choice is checked in both modes; eval always reads through EvaluateFloat, so
    // integer-mode results are compared as doubles.
    for (EvalMode mode : {EvalMode::Float, EvalMode::Integer}) {
        SCOPED_TRACE(mode == EvalMode::Float ? "float" : "integer");
        TestVariables vars;
        auto eval = [&](const char* text) {
            // Each call compiles anew but shares one vars, whose read counts are not checked here.
            return Formula::Compile(text, TestVariables::MakeSymbols(), mode).EvaluateFloat(vars);
        };
        // Unary minus binds looser than '**', as in mathematics: -2**2 is -(2**2).
        EXPECT_EQ(eval("-2**2"), -4);
        // X is 3, so this is -(3**2) = -9, not (-3)**2 = 9.
        EXPECT_EQ(eval("-X**2"), -9);
        // '**' is right-associative and takes a signed exponent.
        EXPECT_EQ(eval("2**3**2"), 512);
        // An exponent of -0 is zero, so the result is 1 in both modes.
        EXPECT_EQ(eval("4**-0"), 1);
        // Shift counts outside the operand width shift every bit out, sign bits included.
        EXPECT_EQ(eval("1 << 64"), 0);
        EXPECT_EQ(eval("-8 >> 64"), -1);
        EXPECT_EQ(eval("8 >> -1"), 0);
        // Both readings the reference refuses are accepted.
        EXPECT_EQ(eval("X ? -(10) : 1"), -10);
        EXPECT_EQ(eval("3 - -1"), 4);
    }
    // Integer formulas wrap on overflow instead of trapping, INT64_MIN / -1 included.
    EXPECT_EQ(EvalInt("(-9223372036854775807 - 1) / -1"), kMin);
    // A float literal in an integer formula is accepted; the float result truncates, as C
    // converts.
    EXPECT_EQ(EvalInt("X * 1.5"), 4);
    // -4.5 truncates toward zero to -4; flooring would give -5.
    EXPECT_EQ(EvalInt("-X * 1.5"), -4);
}

TEST(GenicamFormula, ResultConversions) {
    // A float formula read as an integer rounds to nearest, halves away from zero.
    EXPECT_EQ(EvalInt("0", Symbols()), 0);
    TestVariables vars;
    // These conversions round: 2.5 gives 3 and -1.5 gives -2, unlike the truncation applied to
    // float intermediates in integer mode.
    for (auto [text, expected] : std::vector<std::pair<const char*, std::int64_t>>{
             {"2.5", 3}, {"-1.5", -2}, {"-627.74", -628}, {"2.4999", 2}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Formula::Compile(text, Symbols(), EvalMode::Float).EvaluateInteger(vars),
                  expected);
    }
    // In the other direction the integer result 7/2 = 3 is read as exactly 3.0.
    EXPECT_EQ(Formula::Compile("7/2", Symbols(), EvalMode::Integer).EvaluateFloat(vars), 3.0);
    // Without an integer form there is no integer result.
    EXPECT_THROW(Formula::Compile("SQRT(-1)", Symbols(), EvalMode::Float).EvaluateInteger(vars),
                 GenICam_3_2::RuntimeException);
    // The same formula read as a float yields NaN instead of throwing.
    EXPECT_TRUE(
        std::isnan(Formula::Compile("SQRT(-1)", Symbols(), EvalMode::Float).EvaluateFloat(vars)));
    // The float intermediate 1e19 lies above INT64_MAX, about 9.22e18, so there is no integer
    // result and EvaluateInteger throws.
    EXPECT_THROW(Formula::Compile("1e19", Symbols(), EvalMode::Integer).EvaluateInteger(vars),
                 GenICam_3_2::RuntimeException);
}

// Exact equality, not DOUBLE_EQ: each literal must parse to the double that the C++ compiler gives
// for the same text. 9007199254740993 is 2**53 + 1, which no double holds, and round-half-to-even
// picks 9007199254740992.
TEST(GenicamFormula, DecimalLiteralsAreCorrectlyRounded) {
    EXPECT_EQ(EvalFloat("273.15"), 273.15);
    EXPECT_EQ(EvalFloat("0.1 + 0.2"), 0.1 + 0.2);
    EXPECT_EQ(EvalFloat("2.2250738585072014e-308"), 2.2250738585072014e-308);
    EXPECT_EQ(EvalFloat("9007199254740993"), 9007199254740992.0);
}

TEST(GenicamFormula, NegatingZeroGivesNegativeZero) {
    // signbit tells -0.0 from +0.0, which == treats as equal; negating Z's 0.0 or the literal 0
    // must give -0.0, while a plain 0 stays positive.
    EXPECT_TRUE(std::signbit(EvalFloat("-Z")));
    EXPECT_TRUE(std::signbit(EvalFloat("NEG(0)")));
    EXPECT_FALSE(std::signbit(EvalFloat("0")));
}

TEST(GenicamFormula, OnlyTheChosenBranchRuns) {
    const Symbols symbols = TestVariables::MakeSymbols();
    // Division by zero in the branch not taken does not fail.
    EXPECT_EQ(EvalFloat("(Z <> 0) ? (100/Z) : 7"), 7);
    EXPECT_EQ(EvalInt("(Z <> 0) ? (100/Z) : 7"), 7);
    // && stops at a zero left side and || at a nonzero one, so 1/Z is skipped in both.
    EXPECT_EQ(EvalInt("Z && 1/Z"), 0);
    EXPECT_EQ(EvalInt("X || 1/Z"), 1);

    struct Case {
        const char* text;
        int readsOfQ;
    };
    // readsOfQ is how often Q is read: 'X || Q' reads X = 3, nonzero, so Q is skipped, while 'Z ||
    // Q' must read Q once. The check after it requires each condition to read its variable exactly
    // once.
    for (const Case& c :
         {Case{"X > 0 ? Y : Q", 0}, Case{"X < 0 ? Y : Q", 1}, Case{"Z && Q", 0}, Case{"X && Q", 1},
          Case{"X || Q", 0}, Case{"Z || Q", 1}, Case{"Z ? (Q ? 1 : 2) : 3", 0}}) {
        SCOPED_TRACE(c.text);
        for (EvalMode mode : {EvalMode::Float, EvalMode::Integer}) {
            // A fresh vars per mode keeps the counts of the two evaluations apart.
            TestVariables vars;
            Formula f = Formula::Compile(c.text, symbols, mode);
            // The result is discarded; only the read counts matter.
            f.EvaluateFloat(vars);
            EXPECT_EQ(vars.ReadsOf("Q"), c.readsOfQ);
            EXPECT_EQ(vars.ReadsOf("X") + vars.ReadsOf("Z"), 1);
        }
    }
}

TEST(GenicamFormula, ConstantsAndExpressions) {
    Symbols symbols = TestVariables::MakeSymbols();
    // ' -2.5 ' shows that spaces around a constant's text are accepted.
    symbols.constants = {{"Offset", " -2.5 "}, {"Mask", "0x10"}, {"Twice", "2 * PI"}};
    // Expressions may use variables, constants and earlier expressions: Scaled is (3 + -2) * 10 +
    // -2.5 = 7.5.
    symbols.expressions = {{"Sum", "X + Y"}, {"Scaled", "Sum * 10 + Offset"}, {"Sel", "Z ? Q : 4"}};
    EXPECT_DOUBLE_EQ(EvalFloat("Scaled", symbols), 7.5);
    EXPECT_DOUBLE_EQ(EvalFloat("Twice", symbols), 2 * kPi);
    EXPECT_EQ(EvalInt("Mask | 1", symbols), 17);
    EXPECT_EQ(EvalInt("Scaled", symbols), 7); // (1 * 10) + (-2.5) truncated
    // Z is 0, so Sel is 4, and Sum is 1, giving 4 + 1 * 1 = 5.
    EXPECT_EQ(EvalInt("Sel + Sum * Sum", symbols), 5);

    // UsedVariables: each variable read once, through expressions too, ascending.
    const Formula f = Formula::Compile("Scaled + Sel + X", symbols, EvalMode::Float);
    // Indices follow MakeSymbols order, X 0, Y 1, Z 2, Q 5: Sel contributes Z and Q although Q
    // sits in a branch, and X is listed once although reached both directly and through Sum.
    EXPECT_EQ(f.UsedVariables(), (std::vector<std::size_t>{0, 1, 2, 5}));

    // An expression sees only the expressions before it.
    Symbols forward = TestVariables::MakeSymbols();
    forward.expressions = {{"A", "B + 1"}, {"B", "2"}};
    try {
        Formula::Compile("A", forward, EvalMode::Integer);
        FAIL() << "forward reference accepted";
    } catch (const GenICam_3_2::InvalidArgumentException& e) {
        // The description names both the expression being compiled and the unknown name inside it.
        EXPECT_NE(std::string(e.GetDescription()).find("expression 'A'"), std::string::npos)
            << e.GetDescription();
        EXPECT_NE(std::string(e.GetDescription()).find("unknown name 'B'"), std::string::npos);
    }
    Symbols badConstant;
    // badConstant lists no variables, so X is an unknown name and compilation fails.
    badConstant.constants = {{"C", "X"}};
    EXPECT_THROW(Formula::Compile("C", badConstant, EvalMode::Float),
                 GenICam_3_2::InvalidArgumentException);
    // Constants are evaluated while compiling, so 1/0 throws the RuntimeException from Compile
    // itself.
    badConstant.constants = {{"C", "1/0"}};
    EXPECT_THROW(Formula::Compile("C", badConstant, EvalMode::Integer),
                 GenICam_3_2::RuntimeException);
}

struct SyntaxCase {
    const char* text;
    const char* message; // part of the description
};

TEST(GenicamFormula, SyntaxErrorsNameTheTextAndPosition) {
    // Positions count from 1: in '1 +' the end of the formula is at position 4, one past the last
    // character, and in '1 2' the second number is at position 3. 'pi' fails while 'PI' works, so
    // constant names are case-sensitive even though function names are not.
    const SyntaxCase cases[] = {
        {"", "empty formula"},
        {"   ", "empty formula"},
        {"1 +", "expected a number, a name or '(' but found end of formula at position 4"},
        {"(1", "expected ')' but found end of formula"},
        {"1 2", "expected an operator but found number '2' at position 3"},
        {"X Y", "expected an operator but found identifier 'Y'"},
        {"1 + foo", "unknown name 'foo' at position 5"},
        {"pi", "unknown name 'pi'"},
        {"X.Min", "unknown name 'X.Min'"},
        {"foo(1)", "unknown function 'foo'"},
        {"X(1)", "unknown function 'X'"},
        {"SIN(1, 2)", "SIN takes one argument"},
        {"ROUND(1, 2, 3)", "expected ')' but found ','"},
        {"SQRT()", "expected a number, a name or '(' but found ')'"},
        {"1 $ 2", "unexpected character '$' at position 3"},
        {"1 \xc3\xa9", "unexpected byte 195"},
        {"0x", "'0x' without hexadecimal digits"},
        {"0x1FFFFFFFFFFFFFFFF", "hexadecimal literal wider than 64 bits"},
        {"1 == 2", "expected a number, a name or '(' but found '='"},
        {"X ? 1", "expected ':' but found end of formula"},
        {"X : 1", "expected an operator but found ':'"},
        {"1 ** ", "expected a number"},
        {"()", "expected a number, a name or '(' but found ')'"},
        {"2 ! 3", "unexpected character '!'"},
    };
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(c.text);
        for (EvalMode mode : {EvalMode::Float, EvalMode::Integer}) {
            try {
                Formula::Compile(c.text, TestVariables::MakeSymbols(), mode);
                ADD_FAILURE() << "accepted";
            } catch (const GenICam_3_2::InvalidArgumentException& e) {
                const std::string d = e.GetDescription();
                EXPECT_NE(d.find(c.message), std::string::npos) << d;
                // Every description also quotes the whole formula as formula '...', the empty one
                // included.
                EXPECT_NE(d.find(std::string("formula '") + c.text + "'"), std::string::npos) << d;
            }
        }
    }
}

TEST(GenicamFormula, EvaluationErrorsAreRuntimeExceptions) {
    // Each text compiles but fails when evaluated: Z is 0 and X - 3 is 0. '1 / -Z' divides by
    // -0.0, which also counts as zero in float mode, where IEEE arithmetic would give minus
    // infinity.
    const SyntaxCase cases[] = {
        {"1/Z", "division by zero"},
        {"X % Z", "modulo by zero"},
        {"X / (X - 3)", "division by zero"},
        {"1 / -Z", "division by zero"},
    };
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(c.text);
        for (EvalMode mode : {EvalMode::Float, EvalMode::Integer}) {
            TestVariables vars;
            const Formula f = Formula::Compile(c.text, TestVariables::MakeSymbols(), mode);
            try {
                f.EvaluateFloat(vars);
                ADD_FAILURE() << "no error";
            } catch (const GenICam_3_2::RuntimeException& e) {
                const std::string d = e.GetDescription();
                EXPECT_NE(d.find(c.message), std::string::npos) << d;
                EXPECT_NE(d.find(c.text), std::string::npos) << d;
            }
        }
    }
    TestVariables vars;
    // In integer mode zero to a negative power has no result, so evaluation throws.
    EXPECT_THROW(Formula::Compile("0 ** -1", Symbols(), EvalMode::Integer).EvaluateInteger(vars),
                 GenICam_3_2::RuntimeException);
    // 0 - 1e300*1e300 is minus infinity, and the bitwise operator needs an integer operand it
    // cannot have, so float mode throws too.
    EXPECT_THROW(Formula::Compile("(0/0.5 - 1e300*1e300) & 1", Symbols(), EvalMode::Float)
                     .EvaluateFloat(vars),
                 GenICam_3_2::RuntimeException);
    // A default-constructed Formula has nothing compiled, which is a logic error and not a runtime
    // one.
    EXPECT_THROW(Formula().EvaluateFloat(vars), GenICam_3_2::LogicalErrorException);
}

TEST(GenicamFormula, VariableErrorsPassThroughUnchanged) {
    // Every read fails with AccessException, standing in for a node that cannot be read.
    class Unreadable : public IVariables {
    public:
        double GetFloat(std::size_t) override { GCTHROW(AccessException, "Node is not readable"); }
        std::int64_t GetInteger(std::size_t) override {
            GCTHROW(AccessException, "Node is not readable");
        }
    };
    Unreadable vars;
    for (EvalMode mode : {EvalMode::Float, EvalMode::Integer}) {
        // The first read is Z for the condition; the exception must reach the caller with its own
        // type, not turned into RuntimeException.
        const Formula f = Formula::Compile("Z ? 1 : X + 1", TestVariables::MakeSymbols(), mode);
        EXPECT_THROW(f.EvaluateInteger(vars), GenICam_3_2::AccessException);
        EXPECT_THROW(f.EvaluateFloat(vars), GenICam_3_2::AccessException);
    }
}

TEST(GenicamFormula, HugeInputsFailCleanly) {
    const Symbols symbols = TestVariables::MakeSymbols();
    struct Case {
        std::string text;
        const char* message;
    };
    // Each input targets one limit: 100000 brackets, unary operators or right-associative '**'
    // links exceed the nesting limit; '1' followed by '?' fails at the first missing operand;
    // 300001 terms exceed the size limit.
    const Case cases[] = {
        {std::string(100000, '(') + "1" + std::string(100000, ')'), "nested more than"},
        {std::string(100000, '-') + "1", "nested more than"},
        {std::string(100000, '~') + "1", "nested more than"},
        {"1" + std::string(100000, '?'), "expected a number"},
        {[] {
             std::string s = "1";
             for (int i = 0; i < 100000; ++i) {
                 s += "**1";
             }
             return s;
         }(),
         "nested more than"},
        {[] {
             std::string s = "X";
             for (int i = 0; i < 300000; ++i) {
                 s += "+X";
             }
             return s;
         }(),
         "formula too large"},
        {[] {
             // Pending operands pile up without brackets: 1|(1^(1&(1=(1<(...)))))
             std::string s;
             for (int i = 0; i < 100; ++i) {
                 // Each piece leaves eight operators waiting at rising precedence before its '(',
                 // so 100 bracket levels leave 800 pending operators, caught as 'nested too
                 // deeply' and not as bracket depth.
                 s += "1|1^1&1=1<1<<1+1*(";
             }
             return s + "1" + std::string(100, ')');
         }(),
         "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        try {
            Formula::Compile(c.text, symbols, EvalMode::Float);
            ADD_FAILURE() << "accepted";
        } catch (const GenICam_3_2::InvalidArgumentException& e) {
            EXPECT_NE(std::string(e.GetDescription()).find(c.message), std::string::npos)
                << e.GetDescription();
            // Descriptions stay under 400 characters, so a huge formula is never quoted whole.
            EXPECT_LT(std::string(e.GetDescription()).size(), 400u);
        }
    }
    // Named expressions that double at each step stop at the size limit.
    Symbols doubling = symbols;
    doubling.expressions.push_back({"E0", "X"});
    for (int i = 1; i <= 40; ++i) {
        const std::string prev = "E" + std::to_string(i - 1);
        // E_i is E_(i-1) + E_(i-1), so E40 stands for 2**40 reads of X; the size limit counts that
        // expanded size, and compilation fails although each text is short.
        doubling.expressions.push_back({"E" + std::to_string(i), prev + "+" + prev});
    }
    EXPECT_THROW(Formula::Compile("E40", doubling, EvalMode::Integer),
                 GenICam_3_2::InvalidArgumentException);

    // Within the limits, long and nested formulas work.
    std::string sum = "X";
    for (int i = 0; i < 10000; ++i) {
        sum += "+X";
    }
    // 10001 terms of X = 3 give 30003, well under the 300001 terms that exceed the size limit.
    EXPECT_EQ(EvalInt(sum), 3 * 10001);
    EXPECT_EQ(EvalInt(std::string(100, '(') + "X" + std::string(100, ')')), 3);
}

TEST(GenicamFormula, EvaluationAllocatesNothing) {
    Symbols symbols = TestVariables::MakeSymbols();
    symbols.expressions = {{"S", "X * 2 + Y"}};
    const Formula f = Formula::Compile(
        "S > 0 && W.Max > 50 ? SQRT(ABS(Y)) + ROUND(PI, 2) + (V << 16 >> 16) : 1/Z", symbols,
        EvalMode::Float);
    const Formula g = Formula::Compile("(V << 48 >> 48) * 1.5 + X / 2", symbols, EvalMode::Integer);
    TestVariables vars;
    // Counting is on only around the two evaluations, leaving out what compilation, gtest and the
    // EXPECT macros allocate.
    g_allocations = 0;
    g_countAllocations = true;
    const double a = f.EvaluateFloat(vars);
    const std::int64_t b = g.EvaluateInteger(vars);
    g_countAllocations = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // S is 3*2 + -2 = 4 and W.Max is 100, so f takes the first branch, SQRT(2) + 3.14 + -2, never
    // reaching 1/Z. For g, -2 * 1.5 is -3.0, and X / 2 is integer division giving 1, so the result
    // is -2.
    EXPECT_DOUBLE_EQ(a, std::sqrt(2.0) + 3.14 - 2);
    EXPECT_EQ(b, -2);
}

} // namespace

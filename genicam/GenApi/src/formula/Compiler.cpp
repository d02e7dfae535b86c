/*
 * Compiles formula text into a stack program in one recursive-descent pass. Each parse method
 * handles one precedence level and emits its instructions straight into m_program, while m_depth
 * tracks how many values the evaluation stack holds at that point. Names are resolved against the
 * Scope at compile time: variables become PushVariable, constants and PI or E become pushed
 * numbers, and named expressions have their compiled code inlined. Conditionals and the && and ||
 * operators emit forward jumps, whose distances are patched once the skipped code is known.
 * Nesting depth, instruction count and stack depth are all capped, and every failure throws
 * SyntaxError with an offset into the text.
 */
#include "Compiler.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace GenApi_3_2 {
namespace formula {

namespace {

// PI and E are used only when no variable, constant or expression has that name (see Name).
constexpr double kPi = 3.14159265358979323846;
constexpr double kE = 2.71828182845904523536;

struct BinaryOperator {
    int level = 0; // 0: not a binary operator; 1 (||) binds loosest ... 10 (* / %) tightest
    Op op = Op::Add;
};

// Operators on one level associate left, and a higher level binds tighter. Example: in 1+2*3, *
// (10) binds before + (9). The && and || operators map to jump operations rather than value
// operations.
BinaryOperator BinaryOperatorOf(Token token) {
    switch (token) {
    case Token::OrOr:
        return {1, Op::OrJump};
    case Token::AndAnd:
        return {2, Op::AndJump};
    case Token::Or:
        return {3, Op::BitOr};
    case Token::Xor:
        return {4, Op::BitXor};
    case Token::And:
        return {5, Op::BitAnd};
    case Token::Equal:
        return {6, Op::Equal};
    case Token::NotEqual:
        return {6, Op::NotEqual};
    case Token::Less:
        return {7, Op::Less};
    case Token::Greater:
        return {7, Op::Greater};
    case Token::LessEqual:
        return {7, Op::LessEqual};
    case Token::GreaterEqual:
        return {7, Op::GreaterEqual};
    case Token::ShiftLeft:
        return {8, Op::ShiftLeft};
    case Token::ShiftRight:
        return {8, Op::ShiftRight};
    case Token::Plus:
        return {9, Op::Add};
    case Token::Minus:
        return {9, Op::Subtract};
    case Token::Star:
        return {10, Op::Multiply};
    case Token::Slash:
        return {10, Op::Divide};
    case Token::Percent:
        return {10, Op::Modulo};
    default:
        return {};
    }
}

struct FunctionName {
    const char* name;
    Function function;
};

// Lookup is case-insensitive over this table. Only ROUND also accepts a second argument (see
// Call).
constexpr FunctionName kFunctions[] = {
    {"SGN", Function::Sgn},   {"NEG", Function::Neg},     {"ABS", Function::Abs},
    {"SIN", Function::Sin},   {"COS", Function::Cos},     {"TAN", Function::Tan},
    {"ASIN", Function::Asin}, {"ACOS", Function::Acos},   {"ATAN", Function::Atan},
    {"EXP", Function::Exp},   {"LN", Function::Ln},       {"LG", Function::Lg},
    {"SQRT", Function::Sqrt}, {"TRUNC", Function::Trunc}, {"FLOOR", Function::Floor},
    {"CEIL", Function::Ceil}, {"ROUND", Function::Round},
};

// Only a is upper-cased, so b must already be upper case. Equal length is required: "sin" matches
// "SIN", but "sinh" does not.
bool SameIgnoringCase(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) {
            return false;
        }
    }
    return i == a.size() && !b[i];
}

const FunctionName* FindFunction(std::string_view name) {
    for (const FunctionName& f : kFunctions) {
        if (SameIgnoringCase(name, f.name)) {
            return &f;
        }
    }
    return nullptr;
}

// Returns the first matching index among the first limit entries, or size_t(-1) when there is no
// list or no match. Strings compare directly, and pairs by their first member.
template <class Named>
std::size_t FindName(const std::vector<Named>* list, std::string_view name,
                     std::size_t limit = static_cast<std::size_t>(-1)) {
    if (!list) {
        return static_cast<std::size_t>(-1);
    }
    // Expression names are searched only up to the count of compiled programs, so a name that has
    // no program yet is not found.
    const std::size_t count = std::min(list->size(), limit);
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<Named, std::string>) {
            if ((*list)[i] == name) {
                return i;
            }
        } else {
            if ((*list)[i].first == name) {
                return i;
            }
        }
    }
    return static_cast<std::size_t>(-1);
}

class Compiler {
public:
    Compiler(std::string_view text, const Scope& scope, EvalMode mode)
        : m_lexer(text, mode == EvalMode::Integer), m_scope(scope) {}

    // Empty text is rejected up front. After one whole Conditional, any leftover token fails at
    // its offset; example: "1 2".
    Program Run() {
        if (m_lexer.Peek().token == Token::End) {
            throw SyntaxError{0, "empty formula"};
        }
        Conditional();
        const Lexeme& rest = m_lexer.Peek();
        if (rest.token != Token::End) {
            throw SyntaxError{rest.offset,
                              std::string("expected an operator but found ") + Found(rest)};
        }
        return std::move(m_program);
    }

private:
    // Counts recursive descents, so that input like 100,000 '(' fails cleanly.
    class NestingGuard {
    public:
        // The counter rises on entry and the destructor lowers it, so a thrown SyntaxError unwinds
        // it as well.
        NestingGuard(Compiler& compiler, std::size_t offset) : m_compiler(compiler) {
            if (++m_compiler.m_nesting > kMaxNesting) {
                throw SyntaxError{offset, "formula nested more than " +
                                              std::to_string(kMaxNesting) + " levels deep"};
            }
        }
        ~NestingGuard() { --m_compiler.m_nesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        Compiler& m_compiler;
    };

    // Identifiers and numbers quote their text in messages, for example "... 'x'"; other tokens
    // give only their description.
    static std::string Found(const Lexeme& lex) {
        if (lex.token == Token::Identifier || lex.token == Token::Number) {
            return std::string(Describe(lex.token)) + " '" + std::string(lex.text) + "'";
        }
        return Describe(lex.token);
    }

    void Expect(Token token) {
        const Lexeme& lex = m_lexer.Peek();
        if (lex.token != token) {
            throw SyntaxError{lex.offset, std::string("expected ") + Describe(token) +
                                              " but found " + Found(lex)};
        }
        m_lexer.Next();
    }

    // c ? a : b, right-associative; only the chosen branch runs.
    void Conditional() {
        NestingGuard guard(*this, m_lexer.Peek().offset);
        Binary(1);
        if (m_lexer.Peek().token != Token::Question) {
            return;
        }
        m_lexer.Next();
        // The conditional jump consumes the condition (effect -1). It is patched after the
        // then-branch and its Jump, so a zero condition lands on the else branch.
        const std::size_t skipThen = Emit(Op::JumpIfZero, 0, -1);
        Conditional();
        Expect(Token::Colon);
        const std::size_t skipElse = Emit(Op::Jump, 0, 0);
        PatchJump(skipThen);
        // Depth trace: D before c, D+1 after c, D after JumpIfZero, D+1 after the then-branch, D
        // again after this decrement, and D+1 after the else-branch. So the whole conditional
        // leaves one value, like any expression.
        m_depth -= 1; // the 'then' value is not on the stack on the 'else' path
        // Parsing the else-branch as a full Conditional makes ?: right-associative: a ? b : c ? d
        // : e is a ? b : (c ? d : e).
        Conditional();
        PatchJump(skipElse);
    }

    // Left-associative binary operators of `minLevel` and tighter.
    void Binary(int minLevel) {
        Unary();
        for (;;) {
            const BinaryOperator op = BinaryOperatorOf(m_lexer.Peek().token);
            // The right operand is parsed at level + 1, so further operators of the same level
            // return to this loop. This gives left associativity: 1-2-3 emits Subtract after 2 and
            // again after 3, which is (1-2)-3.
            if (op.level == 0 || op.level < minLevel) {
                return;
            }
            m_lexer.Next();
            if (op.op == Op::AndJump || op.op == Op::OrJump) {
                // The right operand runs only when the left one does not decide.
                const std::size_t shortCut = Emit(op.op, 0, -1);
                Binary(op.level + 1);
                Emit(Op::ToBool, 0, 0);
                PatchJump(shortCut);
            } else {
                Binary(op.level + 1);
                Emit(op.op, 0, -1);
            }
        }
    }

    // Unary minus binds looser than '**': -2**2 is -(2**2).
    void Unary() {
        const Lexeme& lex = m_lexer.Peek();
        // Unary plus emits nothing. Each sign recurses, so long chains such as "----x" are counted
        // by the guard.
        if (lex.token == Token::Minus || lex.token == Token::Plus || lex.token == Token::Tilde) {
            const Token token = lex.token;
            NestingGuard guard(*this, lex.offset);
            m_lexer.Next();
            Unary();
            if (token == Token::Minus) {
                Emit(Op::Negate, 0, 0);
            } else if (token == Token::Tilde) {
                Emit(Op::BitNot, 0, 0);
            }
            return;
        }
        Power();
    }

    // a ** b, right-associative; the exponent may carry a sign (2 ** -1).
    void Power() {
        Primary();
        if (m_lexer.Peek().token == Token::Power) {
            NestingGuard guard(*this, m_lexer.Peek().offset);
            m_lexer.Next();
            // The exponent is parsed by Unary, which reaches Power again, so 2**3**2 is 2**(3**2)
            // and a signed exponent is accepted.
            Unary();
            Emit(Op::Power, 0, -1);
        }
    }

    void Primary() {
        const Lexeme lex = m_lexer.Next();
        switch (lex.token) {
        case Token::Number:
            EmitNumber(lex.number);
            return;
        case Token::LeftParen:
            Conditional();
            Expect(Token::RightParen);
            return;
        case Token::Identifier:
            // An identifier followed by '(' is always treated as a function call, so variables and
            // constants cannot be called.
            if (m_lexer.Peek().token == Token::LeftParen) {
                Call(lex);
            } else {
                Name(lex);
            }
            return;
        default:
            throw SyntaxError{lex.offset,
                              "expected a number, a name or '(' but found " + Found(lex)};
        }
    }

    void Call(const Lexeme& name) {
        const FunctionName* f = FindFunction(name.text);
        if (!f) {
            throw SyntaxError{name.offset, "unknown function '" + std::string(name.text) + "'"};
        }
        m_lexer.Next(); // '('
        Conditional();
        // ROUND with two arguments emits Round2, which turns two values into one (effect -1).
        // Every other function, and ROUND with one argument, takes exactly one argument and
        // becomes a Call carrying the function's enumerator, with one value in and one out.
        if (f->function == Function::Round && m_lexer.Peek().token == Token::Comma) {
            m_lexer.Next();
            Conditional();
            Expect(Token::RightParen);
            Emit(Op::Round2, 0, -1);
            return;
        }
        if (m_lexer.Peek().token == Token::Comma) {
            throw SyntaxError{m_lexer.Peek().offset, std::string(f->name) + " takes one argument"};
        }
        Expect(Token::RightParen);
        Emit(Op::Call, static_cast<std::int32_t>(f->function), 0);
    }

    // Variables first, then constants, expressions, and the built-in PI and E.
    void Name(const Lexeme& lex) {
        const std::string_view name = lex.text;
        const std::size_t none = static_cast<std::size_t>(-1);
        // This order means a variable hides a constant, an expression or PI/E of the same name.
        if (std::size_t i = FindName(m_scope.variables, name); i != none) {
            Emit(Op::PushVariable, static_cast<std::int32_t>(i), 1);
            return;
        }
        if (std::size_t i = FindName(m_scope.constantNames, name); i != none) {
            EmitNumber(m_scope.constantValues[i]);
            return;
        }
        if (std::size_t i =
                FindName(m_scope.expressionNames, name, m_scope.expressionPrograms.size());
            i != none) {
            Inline(m_scope.expressionPrograms[i], lex.offset);
            return;
        }
        if (name == "PI" || name == "E") {
            Number n;
            n.isFloat = true;
            n.f = name == "PI" ? kPi : kE;
            EmitNumber(n);
            return;
        }
        throw SyntaxError{lex.offset, "unknown name '" + std::string(name) + "'"};
    }

    // The expression's compiled code is appended as is. It needs up to its maxStack above the
    // current depth and then leaves one value, so Grow is checked first and the depth is then
    // raised by 1. PatchJump stores jumps as distances, so jumps in code compiled this way stay
    // valid at any position.
    void Inline(const Program& expression, std::size_t offset) {
        CheckSize(expression.code.size(), offset);
        m_program.code.insert(m_program.code.end(), expression.code.begin(), expression.code.end());
        Grow(m_depth + expression.maxStack, offset);
        m_depth += 1;
    }

    void EmitNumber(const Number& number) {
        Instruction ins{Op::PushNumber, 0, number};
        Append(ins, 1);
    }

    // Appends an instruction that changes the stack depth by `effect`; returns its index.
    std::size_t Emit(Op op, std::int32_t arg, int effect) {
        Instruction ins{op, arg, Number{}};
        return Append(ins, effect);
    }

    // The depth is updated in signed arithmetic so that negative effects are applied, and Grow
    // records the high-water mark in maxStack. Errors are reported at the next token's offset.
    std::size_t Append(const Instruction& ins, int effect) {
        CheckSize(1, m_lexer.Peek().offset);
        m_program.code.push_back(ins);
        m_depth = static_cast<std::size_t>(static_cast<long>(m_depth) + effect);
        Grow(m_depth, m_lexer.Peek().offset);
        return m_program.code.size() - 1;
    }

    // Points the jump at `index` to the next instruction to be emitted.
    void PatchJump(std::size_t index) {
        // The stored value is the number of instructions to skip. Example: a jump at index 3
        // patched when the code holds 7 instructions gets 3, skipping indices 4 to 6.
        m_program.code[index].arg = static_cast<std::int32_t>(m_program.code.size() - (index + 1));
    }

    // The cap counts the whole program, including every inlined named expression.
    void CheckSize(std::size_t more, std::size_t offset) {
        if (m_program.code.size() + more > kMaxInstructions) {
            throw SyntaxError{offset, "formula too large (more than " +
                                          std::to_string(kMaxInstructions) +
                                          " operations once named expressions are expanded)"};
        }
    }

    void Grow(std::size_t depth, std::size_t offset) {
        if (depth > kStackCapacity) {
            throw SyntaxError{offset, "formula nested too deeply (needs more than " +
                                          std::to_string(kStackCapacity) + " pending values)"};
        }
        m_program.maxStack = std::max(m_program.maxStack, depth);
    }

    Lexer m_lexer;
    const Scope& m_scope;
    Program m_program;
    // The number of values on the evaluation stack at the current point of the emitted code.
    std::size_t m_depth = 0;
    int m_nesting = 0;
};

} // namespace

// A fresh Compiler is built for each call, so no state carries over between formulas.
Program CompileText(std::string_view text, const Scope& scope, EvalMode mode) {
    return Compiler(text, scope, mode).Run();
}

} // namespace formula
} // namespace GenApi_3_2

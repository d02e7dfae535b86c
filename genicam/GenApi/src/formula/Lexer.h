// Splits formula text into tokens.
#pragma once

#include "Program.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace GenApi_3_2 {
namespace formula {

enum class Token : std::uint8_t {
    End,
    Number,
    Identifier,
    LeftParen,
    RightParen,
    Comma,
    Question,
    Colon,
    OrOr,
    AndAnd,
    Or,
    Xor,
    And,
    Equal,    // =
    NotEqual, // <>
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    ShiftLeft,
    ShiftRight,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Power, // **
    Tilde,
};

struct Lexeme {
    Token token = Token::End;
    std::size_t offset = 0; // where it starts in the text
    std::string_view text;  // identifiers and numbers
    Number number;          // numbers
};

// A problem found in the text, at an offset; the compiler turns it into an exception that
// names the formula.
struct SyntaxError {
    std::size_t offset;
    std::string message;
};

class Lexer {
public:
    // `integerLiterals`: whether literals without a point or exponent are integers (integer
    // formulas) or floats.
    Lexer(std::string_view text, bool integerLiterals);

    const Lexeme& Peek() const { return m_current; }
    // Returns the current lexeme and moves to the next one. Throws SyntaxError.
    Lexeme Next();

private:
    Lexeme Scan();
    Lexeme ScanNumber(std::size_t start);

    std::string_view m_text;
    bool m_integerLiterals;
    std::size_t m_pos = 0;
    Lexeme m_current;
};

// A readable name for a token, for error messages.
const char* Describe(Token token);

} // namespace formula
} // namespace GenApi_3_2

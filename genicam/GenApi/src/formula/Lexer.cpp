/*
 * Splits formula text into lexemes while looking one token ahead. The constructor scans the first
 * lexeme, Peek shows it, and Next returns it while scanning the following one, so a SyntaxError
 * can arise in the constructor as well as in Next. Scan skips white space and chooses a number, an
 * identifier or an operator by the first character, taking the longest operator that matches.
 * ScanNumber reads hexadecimal and decimal literals as int64 or double according to the mode the
 * Lexer was built with. Lexeme text is a view into the original text, which must outlive the
 * lexemes.
 */
#include "Lexer.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace GenApi_3_2 {
namespace formula {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    // Setting bit 0x20 turns 'A'..'F' into 'a'..'f', so 'C' and 'c' both give 12; this is called
    // only on characters that IsHexDigit accepted.
    return (c | 0x20) - 'a' + 10;
}

// The power of ten of the leading significant digit of a decimal literal, saturated; used only
// to tell overflow from underflow.
long DecimalMagnitude(const char* first, const char* last) {
    // Each count is capped at 100000, so very long digit strings or exponents cannot overflow a
    // long; only the sign of the result matters to the caller.
    long integerDigits = 0;
    long leadingFractionZeros = 0;
    bool significant = false;
    const char* p = first;
    for (; p < last && IsDigit(*p); ++p) {
        // Leading zeros of the integer part are not counted, so "007" has one significant integer
        // digit.
        significant = significant || *p != '0';
        if (significant && integerDigits < 100000) {
            ++integerDigits;
        }
    }
    if (p < last && *p == '.') {
        for (++p; p < last && IsDigit(*p); ++p) {
            if (!significant && *p == '0') {
                if (leadingFractionZeros < 100000) {
                    ++leadingFractionZeros;
                }
            } else {
                significant = true;
            }
        }
    }
    long exponent = 0;
    if (p < last && (*p | 0x20) == 'e') {
        ++p;
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+')) {
            ++p;
        }
        for (; p < last && IsDigit(*p); ++p) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (*p - '0');
            }
        }
        exponent = negative ? -exponent : exponent;
    }
    // In "123.4e5" there are three integer digits, so lead is 2 and the result is 7. In
    // "0.00012e-400" there is no significant integer digit and there are three leading fraction
    // zeros, so lead is -4 and the result is -404.
    const long lead = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    return lead + exponent;
}

} // namespace

Lexer::Lexer(std::string_view text, bool integerLiterals)
    : m_text(text), m_integerLiterals(integerLiterals) {
    // Scanning the first lexeme here means that a bad first character already throws from the
    // constructor.
    m_current = Scan();
}

Lexeme Lexer::Next() {
    Lexeme result = m_current;
    // Once End is reached the position stops moving, so further calls keep returning End.
    if (result.token != Token::End) {
        m_current = Scan();
    }
    return result;
}

Lexeme Lexer::Scan() {
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
        ++m_pos;
    }
    Lexeme lex;
    lex.offset = m_pos;
    // At the end of the text the default lexeme is End, with the offset equal to the text's
    // length.
    if (m_pos >= m_text.size()) {
        return lex;
    }
    const char c = m_text[m_pos];
    const char next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0';
    // A number may start with a point when a digit follows, so ".5" is a number, while a lone "."
    // falls through to the error below.
    if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        return ScanNumber(m_pos);
    }
    if (IsLetter(c)) {
        // After the first character, identifiers may contain digits and points, so "W.Max" is a
        // single identifier.
        std::size_t end = m_pos + 1;
        while (end < m_text.size() &&
               (IsLetter(m_text[end]) || IsDigit(m_text[end]) || m_text[end] == '.')) {
            ++end;
        }
        lex.token = Token::Identifier;
        lex.text = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        return lex;
    }
    auto take = [&](Token token, std::size_t length) {
        lex.token = token;
        m_pos += length;
        return lex;
    };
    switch (c) {
    case '(':
        return take(Token::LeftParen, 1);
    case ')':
        return take(Token::RightParen, 1);
    case ',':
        return take(Token::Comma, 1);
    case '?':
        return take(Token::Question, 1);
    case ':':
        return take(Token::Colon, 1);
    case '|':
        return next == '|' ? take(Token::OrOr, 2) : take(Token::Or, 1);
    case '&':
        return next == '&' ? take(Token::AndAnd, 2) : take(Token::And, 1);
    case '^':
        return take(Token::Xor, 1);
    case '=':
        return take(Token::Equal, 1);
    case '<':
        // '<' has three two-character forms: "<>" is NotEqual, "<=" is LessEqual and "<<" is
        // ShiftLeft; otherwise it is Less.
        if (next == '>') {
            return take(Token::NotEqual, 2);
        }
        if (next == '=') {
            return take(Token::LessEqual, 2);
        }
        return next == '<' ? take(Token::ShiftLeft, 2) : take(Token::Less, 1);
    case '>':
        if (next == '=') {
            return take(Token::GreaterEqual, 2);
        }
        return next == '>' ? take(Token::ShiftRight, 2) : take(Token::Greater, 1);
    case '+':
        return take(Token::Plus, 1);
    case '-':
        return take(Token::Minus, 1);
    case '*':
        return next == '*' ? take(Token::Power, 2) : take(Token::Star, 1);
    case '/':
        return take(Token::Slash, 1);
    case '%':
        return take(Token::Percent, 1);
    case '~':
        return take(Token::Tilde, 1);
    default:
        break;
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    // Printable ASCII is quoted in the message, and any other byte is shown as its decimal value,
    // for example "unexpected byte 195".
    if (byte >= 0x20 && byte < 0x7f) {
        throw SyntaxError{m_pos, std::string("unexpected character '") + c + "'"};
    }
    throw SyntaxError{m_pos, "unexpected byte " + std::to_string(byte)};
}

Lexeme Lexer::ScanNumber(std::size_t start) {
    Lexeme lex;
    lex.token = Token::Number;
    lex.offset = start;
    std::size_t end = start;
    const std::size_t size = m_text.size();

    // Only a literal that starts with '0' directly followed by 'x' or 'X' is hexadecimal.
    if (m_text[start] == '0' && start + 1 < size && (m_text[start + 1] | 0x20) == 'x') {
        end = start + 2;
        std::uint64_t value = 0;
        while (end < size && IsHexDigit(m_text[end])) {
            // If the top four bits are already set, one more digit would push bits out of the
            // 64-bit value. Sixteen significant digits such as 0xFFFFFFFFFFFFFFFF fit; a
            // seventeenth throws.
            if (value >> 60) {
                throw SyntaxError{start, "hexadecimal literal wider than 64 bits"};
            }
            value = (value << 4) | static_cast<std::uint64_t>(HexValue(m_text[end]));
            ++end;
        }
        if (end == start + 2) {
            throw SyntaxError{start, "'0x' without hexadecimal digits"};
        }
        if (m_integerLiterals) {
            // 64-bit patterns such as 0xFFFFFFFFFFFFFFFF are two's-complement values.
            lex.number.i = static_cast<std::int64_t>(value);
        } else {
            lex.number.isFloat = true;
            // In float mode a hexadecimal literal becomes a double, which rounds above 2^53:
            // 0xFFFFFFFFFFFFFFFF becomes 18446744073709551616.0.
            lex.number.f = static_cast<double>(value);
        }
    } else {
        bool isFloat = false;
        while (end < size && IsDigit(m_text[end])) {
            ++end;
        }
        if (end < size && m_text[end] == '.') {
            isFloat = true;
            ++end;
            while (end < size && IsDigit(m_text[end])) {
                ++end;
            }
        }
        // An exponent only when digits follow; otherwise the letter starts the next token.
        if (end < size && (m_text[end] | 0x20) == 'e') {
            std::size_t digits = end + 1;
            if (digits < size && (m_text[digits] == '+' || m_text[digits] == '-')) {
                ++digits;
            }
            // If no digit follows the 'e' or its sign, end stays before the 'e', so "1e" lexes as
            // the number 1 followed by the identifier e.
            if (digits < size && IsDigit(m_text[digits])) {
                isFloat = true;
                end = digits;
                while (end < size && IsDigit(m_text[end])) {
                    ++end;
                }
            }
        }
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + end;
        // A point or an exponent makes the literal a float even in integer mode, so "2.0" and
        // "1e3" are floats.
        bool asInteger = m_integerLiterals && !isFloat;
        if (asInteger) {
            std::int64_t value = 0;
            auto [ptr, ec] = std::from_chars(first, last, value);
            if (ec == std::errc() && ptr == last) {
                lex.number.i = value;
            } else {
                // Too large for int64 (e.g. the magnitude of INT64_MIN): taken as a float.
                asInteger = false;
            }
        }
        if (!asInteger) {
            double value = 0.0;
            // from_chars does not take a leading '.'; it rounds correctly and ignores locale.
            auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
            // from_chars reports out of range without telling which way, so DecimalMagnitude
            // decides: "1e400" gives infinity and "1e-400" gives 0.0.
            if (ec == std::errc::result_out_of_range && ptr == last) {
                value = DecimalMagnitude(first, last) < 0 ? 0.0
                                                          : std::numeric_limits<double>::infinity();
            } else if (ec != std::errc() || ptr != last) {
                throw SyntaxError{start, "malformed number"};
            }
            lex.number.isFloat = true;
            lex.number.f = value;
        }
    }
    // The lexeme's text views the source span, including any hexadecimal prefix or exponent.
    lex.text = m_text.substr(start, end - start);
    m_pos = end;
    return lex;
}

const char* Describe(Token token) {
    switch (token) {
    case Token::End:
        return "end of formula";
    case Token::Number:
        return "number";
    case Token::Identifier:
        return "identifier";
    case Token::LeftParen:
        return "'('";
    case Token::RightParen:
        return "')'";
    case Token::Comma:
        return "','";
    case Token::Question:
        return "'?'";
    case Token::Colon:
        return "':'";
    case Token::OrOr:
        return "'||'";
    case Token::AndAnd:
        return "'&&'";
    case Token::Or:
        return "'|'";
    case Token::Xor:
        return "'^'";
    case Token::And:
        return "'&'";
    case Token::Equal:
        return "'='";
    case Token::NotEqual:
        return "'<>'";
    case Token::Less:
        return "'<'";
    case Token::Greater:
        return "'>'";
    case Token::LessEqual:
        return "'<='";
    case Token::GreaterEqual:
        return "'>='";
    case Token::ShiftLeft:
        return "'<<'";
    case Token::ShiftRight:
        return "'>>'";
    case Token::Plus:
        return "'+'";
    case Token::Minus:
        return "'-'";
    case Token::Star:
        return "'*'";
    case Token::Slash:
        return "'/'";
    case Token::Percent:
        return "'%'";
    case Token::Power:
        return "'**'";
    case Token::Tilde:
        return "'~'";
    }
    // Reached only for a value outside the listed enumerators.
    return "token";
}

} // namespace formula
} // namespace GenApi_3_2

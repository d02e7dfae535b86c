/*
 * Turns description text into numbers and back: blank trimming, whole-text integer and
 * floating-point parsing, shortest round-trip formatting of doubles, event ID normalization and
 * saturating rounding. The parsers write out only on success and return false otherwise, so a
 * caller's previous value survives a failed parse.
 */
#include "Text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace GenApi_3_2 {
namespace detail {

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool ParseInt64(std::string_view text, std::int64_t& out) {
    if (text.empty()) {
        return false;
    }
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    std::uint64_t value = 0;
    if (text.size() > i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        // Sixteen hex digits fill all 64 bits, so shifting cannot lose digits; the bits are read
        // as two's complement, making 0xFFFFFFFFFFFFFFFF come out as -1.
        if (text.size() - i > 16) {
            return false;
        }
        for (; i < text.size(); ++i) {
            char c = text[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) {
                return false;
            }
            value = value << 4 | static_cast<std::uint64_t>(d);
        }
        out = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
        return true;
    }
    if (i == text.size()) {
        return false;
    }
    // A negative number may reach 2^63, one past INT64_MAX, so -9223372036854775808 parses; the
    // test before each digit refuses any value that would pass the limit.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX);
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (value > (limit - d) / 10) {
            return false;
        }
        value = value * 10 + d;
    }
    out = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    return true;
}

bool ParseDouble(std::string_view text, double& out) {
    if (text.empty() || text.size() > 400) {
        return false;
    }
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(copy.c_str(), &end);
    // strtod skips leading blanks, but any trailing character leaves end short of the terminator,
    // so " 1.5" parses and "1.5 " fails.
    if (end == copy.c_str() || *end != '\0') {
        return false;
    }
    out = v;
    return true;
}

std::string NormalizeEventID(std::string_view text) {
    text = Trim(text);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // Keeps a single zero, so "0x0" and "000" both become "0".
    while (text.size() > 1 && text[0] == '0') {
        text.remove_prefix(1);
    }
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return out;
}

std::string FormatDouble(double v) {
    if (std::isnan(v)) {
        return "nan";
    }
    if (std::isinf(v)) {
        return v < 0 ? "-inf" : "inf";
    }
    if (v == 0) {
        return std::signbit(v) ? "-0" : "0";
    }
    char buf[64];
    // Tries 1 to 17 significant digits and keeps the first that reads back equal; 17 always
    // suffices for a double.
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*e", prec - 1, v);
        if (std::strtod(buf, nullptr) == v) {
            break;
        }
    }
    std::string out;
    const char* p = buf;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    std::string digits;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits += *p;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    int exponent = std::atoi(p + 1);
    const int n = static_cast<int>(digits.size());
    // For 1.5e-5 (digits "15", exponent -5) this gives "1.5e-05"; 0.00123 has exponent -3 and
    // takes the next branch as "0." plus two zeros plus "123".
    if (exponent < -4 || exponent >= 16) {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += e;
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (n <= exponent + 1) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return out;
}

std::int64_t RoundToInt64(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    double r = std::round(v); // halves away from zero
    // The int64 maximum is not a double; the literal becomes 2^63, which is out of range, so this
    // test must run before the cast. -2^63 is exact and maps to the minimum.
    if (r >= 9223372036854775807.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (r <= -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(r);
}

} // namespace detail
} // namespace GenApi_3_2

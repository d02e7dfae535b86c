// Small text helpers shared by the loader, the string forms and the dump tool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace GenApi_3_2 {
namespace detail {

std::string_view Trim(std::string_view text);
// Decimal (optionally signed) or 0x/0X hexadecimal; the whole text must be the number.
bool ParseInt64(std::string_view text, std::int64_t& out);
// A floating-point number (strtod syntax, INF/NaN included); the whole text must be it.
bool ParseDouble(std::string_view text, double& out);
// Shortest decimal form that reads back as the same double: positional for exponents in
// [-4, 16), d.ddde+XX otherwise; "nan", "inf", "-inf", "-0".
std::string FormatDouble(double value);
// An event ID in the one form it is compared in: hex digits in upper case, without a 0x
// prefix or leading zeros ("0x00a1" and "A1" are the same event).
std::string NormalizeEventID(std::string_view text);
// Round half away from zero, saturating at the int64 range.
std::int64_t RoundToInt64(double value);

} // namespace detail
} // namespace GenApi_3_2

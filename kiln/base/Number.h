#pragma once
// Invariant number parsing and printing (never the C locale): what .NET's
// int.Parse / double.ToString() do with the invariant culture.
//
// Parsing accepts leading and trailing ASCII whitespace (tab, LF, VT, FF, CR,
// space) and one leading '+' or '-'; no thousands separators, no hex. Out of
// range values fail rather than wrap or saturate. Doubles also accept "NaN",
// "Infinity" and "\u221E" (any letter case, signed), and underflow reads as 0.
//
// ToString(double) prints the shortest text that reads back as the same
// double, like .NET Core: fixed notation unless the decimal exponent of the
// first digit is below -4 or at least max(15, digit count), then "1E+15",
// "1E-05" style (at least two exponent digits). -0.0 prints "-0"; NaN and
// infinities print "NaN", "Infinity", "-Infinity". Floats use 7 instead of 15.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace System {

std::optional<int32_t> TryParseInt32(std::string_view text);
std::optional<int64_t> TryParseInt64(std::string_view text);
std::optional<uint64_t> TryParseUInt64(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);
std::optional<float> TryParseFloat(std::string_view text);
// "True" / "False" in any letter case, surrounding whitespace allowed.
std::optional<bool> TryParseBool(std::string_view text);

// As TryParse, but throw System::FormatException quoting the text.
int32_t ParseInt32(std::string_view text);
int64_t ParseInt64(std::string_view text);
uint64_t ParseUInt64(std::string_view text);
double ParseDouble(std::string_view text);
float ParseFloat(std::string_view text);
bool ParseBool(std::string_view text);

std::string ToString(double value);
std::string ToString(float value);
std::string ToString(bool value); // "True" / "False"
std::string Int64ToString(int64_t value);
std::string UInt64ToString(uint64_t value);

// Character types are left out on purpose: ToString('a') printing "97" would surprise.
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
             !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
std::string ToString(T value) {
    if constexpr (std::signed_integral<T>) {
        return Int64ToString(static_cast<int64_t>(value));
    } else {
        return UInt64ToString(static_cast<uint64_t>(value));
    }
}

} // namespace System

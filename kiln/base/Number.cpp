/*
 * Parses and prints integers, floating-point numbers and booleans. The parsers share one shape:
 * trim ASCII whitespace, check the whole text, and return a ParseStatus, writing the out parameter
 * only on Ok. TryOrNull and ParseOrThrow turn that status into an empty optional or a
 * FormatException, and the public functions just pick the type, the parser and the type name.
 * Integers are printed by std::to_chars, floating values from their shortest decimal digits. No
 * state is kept between calls.
 */
#include "kiln/base/Number.h"

#include "kiln/base/DecimalDigits.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/StringUtil.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace System {

namespace {

// Longer inputs are cut in error messages so a huge bad payload cannot flood the log.
constexpr size_t kMaxQuotedLength = 64;
// Plain notation while the first digit's exponent is below this (doubles / floats).
constexpr int32_t kDoubleFixedDigits = 15;
constexpr int32_t kFloatFixedDigits = 7;
constexpr const char* kInfinitySign = "\xE2\x88\x9E"; // U+221E

// Overflow and BadFormat differ only in the message ParseOrThrow builds; TryOrNull treats them
// alike.
enum class ParseStatus { Ok, BadFormat, Overflow };

bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimAscii(std::string_view s) {
    while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The sign is taken off by hand and a digit must follow at once, so "+-5", "- 5", a lone sign and
// blank text are all BadFormat.
template <class T>
ParseStatus ParseInteger(std::string_view text, T& out) {
    std::string_view s = TrimAscii(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !IsDigit(s.front())) return ParseStatus::BadFormat;
    if constexpr (std::is_unsigned_v<T>) {
        // A negative unsigned value never reaches from_chars: "-00" gives 0, "-12" is Overflow and
        // "-1x" is BadFormat.
        if (negative) {
            // "-0" is zero; any other negative number is out of range.
            if (s.find_first_not_of('0') == std::string_view::npos) {
                out = 0;
                return ParseStatus::Ok;
            }
            return s.find_first_not_of("0123456789") == std::string_view::npos ? ParseStatus::Overflow
                                                                               : ParseStatus::BadFormat;
        }
    }
    // Parse the magnitude unsigned so the minimum value's magnitude fits.
    uint64_t magnitude = 0;
    // On overflow from_chars still moves ptr past the whole run of digits, so a pointer short of
    // the end means another character follows.
    const auto result = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (result.ptr != s.data() + s.size()) {
        // Non-digits after an overflowing run are still a format error.
        for (const char* p = result.ptr; p != s.data() + s.size(); ++p) {
            if (!IsDigit(*p)) return ParseStatus::BadFormat;
        }
    }
    if (result.ec == std::errc::result_out_of_range) return ParseStatus::Overflow;
    if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return ParseStatus::BadFormat;
    if constexpr (std::is_signed_v<T>) {
        // For int32_t the limit is 2147483647, or 2147483648 after a minus sign, so "-2147483648"
        // passes while "2147483648" is Overflow.
        const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
        if (magnitude > limit) return ParseStatus::Overflow;
        // Unsigned negation then a modular conversion: exact even for the minimum.
        out = negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
    } else {
        if (magnitude > std::numeric_limits<T>::max()) return ParseStatus::Overflow;
        out = static_cast<T>(magnitude);
    }
    return ParseStatus::Ok;
}

// Scale of a decimal literal (value = 0.ddd * 10^scale), used to tell
// overflow (positive) from underflow (negative) when from_chars gives up.
int64_t DecimalScale(std::string_view s) {
    constexpr int64_t kExponentCap = 1000000000; // far beyond any double, and no int64 overflow
    size_t i = 0;
    int64_t scale = 0;
    bool nonZeroInteger = false;
    // Leading zeros do not count: "0012" has scale 2.
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        nonZeroInteger = nonZeroInteger || s[i] != '0';
        if (nonZeroInteger) ++scale;
    }
    if (i < s.size() && s[i] == '.') {
        int64_t leadingZeros = 0;
        bool nonZero = false;
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            nonZero = nonZero || s[i] != '0';
            if (!nonZero) ++leadingZeros;
        }
        // With a zero integer part, zeros after the point lower the scale: "0.001" is 0.1 * 10^-2,
        // so the scale is -2.
        if (!nonZeroInteger) scale = -leadingZeros;
    }
    int64_t exp10 = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        bool negativeExp = false;
        if (++i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExp = s[i++] == '-';
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            if (exp10 < kExponentCap) exp10 = exp10 * 10 + (s[i] - '0');
        }
        if (negativeExp) exp10 = -exp10;
    }
    // "1e400" gives 1 + 400 = 401, an overflow; "1e-400" gives 1 - 400 = -399, an underflow.
    return scale + exp10;
}

// Special names are matched once the sign is off; other text must be used up by from_chars to its
// last character, so "1e" and "1.5x" are BadFormat.
template <class T>
ParseStatus ParseFloating(std::string_view text, T& out) {
    std::string_view s = TrimAscii(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (StringUtil::EqualsIgnoreCase(s, "NaN")) {
        // A sign before NaN is accepted and dropped.
        out = std::numeric_limits<T>::quiet_NaN();
        return ParseStatus::Ok;
    }
    if (StringUtil::EqualsIgnoreCase(s, "Infinity") || s == kInfinitySign) {
        out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return ParseStatus::Ok;
    }
    // from_chars would also take "inf", "nan(...)" and a second sign: only digits or '.' may start.
    if (s.empty() || !(IsDigit(s.front()) || s.front() == '.')) return ParseStatus::BadFormat;
    T value{};
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // Tested before the range error, so stray text after a huge number is BadFormat rather than
    // Overflow.
    if (result.ptr != s.data() + s.size()) return ParseStatus::BadFormat;
    if (result.ec == std::errc::result_out_of_range) {
        if (DecimalScale(s) > 0) return ParseStatus::Overflow;
        value = 0; // below the smallest subnormal: reads as zero, as .NET does
    } else if (result.ec != std::errc()) {
        return ParseStatus::BadFormat;
    }
    // The sign goes on last, so "-0" and an underflowing "-1e-400" both give -0.0.
    out = negative ? -value : value;
    return ParseStatus::Ok;
}

ParseStatus ParseBoolean(std::string_view text, bool& out) {
    std::string_view s = TrimAscii(text);
    if (StringUtil::EqualsIgnoreCase(s, "True")) {
        out = true;
        return ParseStatus::Ok;
    }
    if (StringUtil::EqualsIgnoreCase(s, "False")) {
        out = false;
        return ParseStatus::Ok;
    }
    return ParseStatus::BadFormat;
}

std::string Quote(std::string_view text) {
    std::string out = "'";
    // The limit counts bytes of the input; the quotes and dots come on top.
    if (text.size() > kMaxQuotedLength) {
        out.append(text.substr(0, kMaxQuotedLength));
        out.append("...");
    } else {
        out.append(text);
    }
    out.push_back('\'');
    return out;
}

// The caller names T explicitly, which also selects the matching instantiation of the parser
// template. Both failures throw the same exception type, so callers can tell them apart only by
// the message.
template <class T>
T ParseOrThrow(std::string_view text, const char* typeName, ParseStatus (*parse)(std::string_view, T&)) {
    T value{};
    switch (parse(text, value)) {
    case ParseStatus::Ok:
        return value;
    case ParseStatus::Overflow:
        throw FormatException(std::string("Value was either too large or too small for ") + typeName + ": " +
                              Quote(text));
    case ParseStatus::BadFormat:
        break;
    }
    throw FormatException(std::string("Input string was not in a correct format for ") + typeName + ": " +
                          Quote(text));
}

template <class T>
std::optional<T> TryOrNull(std::string_view text, ParseStatus (*parse)(std::string_view, T&)) {
    T value{};
    if (parse(text, value) != ParseStatus::Ok) return std::nullopt;
    return value;
}

template <class T>
std::string FloatingToString(T value, int32_t fixedDigits) {
    // NaN, infinities and zero are answered here and never reach the digit generator. value == 0
    // also holds for -0.0, so signbit is needed to keep its sign.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    return Detail::FormatGeneral(Detail::DecimalDigits::Shortest(value), fixedDigits, 'E');
}

} // namespace

std::optional<int32_t> TryParseInt32(std::string_view text) { return TryOrNull<int32_t>(text, ParseInteger); }
std::optional<int64_t> TryParseInt64(std::string_view text) { return TryOrNull<int64_t>(text, ParseInteger); }
std::optional<uint64_t> TryParseUInt64(std::string_view text) { return TryOrNull<uint64_t>(text, ParseInteger); }
std::optional<double> TryParseDouble(std::string_view text) { return TryOrNull<double>(text, ParseFloating); }
std::optional<float> TryParseFloat(std::string_view text) { return TryOrNull<float>(text, ParseFloating); }
std::optional<bool> TryParseBool(std::string_view text) { return TryOrNull<bool>(text, ParseBoolean); }

int32_t ParseInt32(std::string_view text) { return ParseOrThrow<int32_t>(text, "Int32", ParseInteger); }
int64_t ParseInt64(std::string_view text) { return ParseOrThrow<int64_t>(text, "Int64", ParseInteger); }
uint64_t ParseUInt64(std::string_view text) { return ParseOrThrow<uint64_t>(text, "UInt64", ParseInteger); }
double ParseDouble(std::string_view text) { return ParseOrThrow<double>(text, "Double", ParseFloating); }
float ParseFloat(std::string_view text) { return ParseOrThrow<float>(text, "Single", ParseFloating); }
bool ParseBool(std::string_view text) { return ParseOrThrow<bool>(text, "Boolean", ParseBoolean); }

std::string ToString(double value) { return FloatingToString(value, kDoubleFixedDigits); }
std::string ToString(float value) { return FloatingToString(value, kFloatFixedDigits); }
std::string ToString(bool value) { return value ? "True" : "False"; }

std::string Int64ToString(int64_t value) {
    // The longest int64_t text, "-9223372036854775808", has 20 characters, so to_chars cannot run
    // out of room and its error code needs no check. It writes no terminator, hence the explicit
    // end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string UInt64ToString(uint64_t value) {
    // The largest value, 18446744073709551615, has 20 digits and fits too.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

} // namespace System

/*
 * Holds decimal numbers as a digit string and an exponent, read as 0.digits times 10^exponent:
 * 123.45 is "12345" with exponent 3. The factories print a finite number with std::to_chars, parse
 * that text into digits and call Normalize, which strips outer zeros and leaves zero as an empty
 * string with exponent 0. Rounding works on the decimal digits and keeps the same form, so
 * FormatGeneral can rely on a non-zero first digit when it chooses between plain and scientific
 * layout.
 */
#include "kiln/base/DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace System::Detail {

namespace {

// The longest fixed expansion of a double: 2^-1074 has 1074 fraction digits,
// and values that large in magnitude have no fraction at all.
constexpr size_t kExactBufferSize = 1200;
constexpr int kDoubleMantissaBits = 53;
constexpr int32_t kSmallestPlainExponent = -4;
constexpr size_t kMinGeneralExponentDigits = 2;

// Fills digits/exponent from to_chars output "[-]ddd[.ddd]".
DecimalDigits FromFixedText(const char* begin, const char* end) {
    DecimalDigits d;
    if (begin != end && *begin == '-') {
        d.negative = true;
        ++begin;
    }
    int32_t integerDigits = 0;
    bool inFraction = false;
    for (const char* p = begin; p != end; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        d.digits.push_back(*p);
        if (!inFraction) ++integerDigits;
    }
    d.exponent = integerDigits;
    return d;
}

// Fills digits/exponent from shortest scientific text "[-]d[.ddd]e[+-]xx".
DecimalDigits FromScientificText(const char* begin, const char* end) {
    DecimalDigits d;
    if (begin != end && *begin == '-') {
        d.negative = true;
        ++begin;
    }
    const char* p = begin;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') d.digits.push_back(*p);
    }
    int exp10 = 0;
    // std::from_chars takes no leading '+', so it is skipped along with the 'e'; a '-' is kept as
    // the sign.
    if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exp10);
    // Scientific text has one digit before the point, while the stored form has none: 5e-2 becomes
    // "5" with exponent -1.
    d.exponent = exp10 + 1;
    return d;
}

} // namespace

void DecimalDigits::Normalize() {
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    // Each leading zero dropped moves the point: "005" with exponent 1 becomes "5" with exponent
    // -1, still 0.05. Trailing zeros need no such change.
    exponent -= static_cast<int32_t>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) exponent = 0;
}

void DecimalDigits::RoundAt(int64_t keep) {
    if (keep >= static_cast<int64_t>(digits.size())) return;
    // The value is less than a tenth of the rounding unit, so it becomes zero. A keep of 0 goes
    // on, since 0.6 still rounds up to 1.
    if (keep < 0) {
        digits.clear();
        exponent = 0;
        return;
    }
    // The stored digits are exact, so a first dropped digit >= 5 means the
    // rest is at least half a unit: round up (away from zero).
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        // The carry ran through every kept digit: 9.96 at keep 2 goes from "99" to "00", then
        // "100" with exponent 2, which is 10.
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
    Normalize();
}

void DecimalDigits::RoundToFraction(int32_t fractionDigits) {
    // A positive exponent counts the integer digits, so 1.25 at one fraction digit keeps 1 + 1 = 2
    // digits and gives 1.3. The 64-bit sum cannot overflow.
    RoundAt(static_cast<int64_t>(exponent) + fractionDigits);
}

void DecimalDigits::RoundToSignificant(int32_t count) { RoundAt(count < 1 ? 1 : count); }

char DecimalDigits::DigitAt(int64_t index) const {
    return index >= 0 && index < static_cast<int64_t>(digits.size()) ? digits[static_cast<size_t>(index)] : '0';
}

DecimalDigits DecimalDigits::Exact(double value) {
    if (!std::isfinite(value)) return {};
    // value = m * 2^e with m odd: exactly -e fraction digits when e < 0.
    int exp2 = 0;
    const double fraction = std::frexp(value, &exp2);
    int64_t mantissa = static_cast<int64_t>(std::ldexp(fraction, kDoubleMantissaBits));
    int e = exp2 - kDoubleMantissaBits;
    // Removing factors of two leaves the fewest fraction digits: 0.75 becomes 3 * 2^-2, so two.
    // The zero check keeps the loop finite.
    while (mantissa != 0 && mantissa % 2 == 0) {
        mantissa /= 2;
        ++e;
    }
    const int precision = e < 0 ? -e : 0;
    char buffer[kExactBufferSize];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
    DecimalDigits d = FromFixedText(buffer, result.ptr);
    d.negative = std::signbit(value);
    d.Normalize();
    return d;
}

DecimalDigits DecimalDigits::Shortest(double value) {
    if (!std::isfinite(value)) return {};
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    DecimalDigits d = FromScientificText(buffer, result.ptr);
    d.negative = std::signbit(value);
    d.Normalize();
    return d;
}

// A separate overload because widening would change the result: 0.1f gives "1" here, but as a
// double needs 0.10000000149011612.
DecimalDigits DecimalDigits::Shortest(float value) {
    if (!std::isfinite(value)) return {};
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    DecimalDigits d = FromScientificText(buffer, result.ptr);
    d.negative = std::signbit(value);
    d.Normalize();
    return d;
}

DecimalDigits DecimalDigits::FromInteger(uint64_t magnitude, bool negative) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
    DecimalDigits d = FromFixedText(buffer, result.ptr);
    d.negative = negative;
    d.Normalize();
    return d;
}

std::string FormatGeneral(const DecimalDigits& d, int32_t precision, char exponentChar) {
    std::string out;
    if (d.negative) out.push_back('-');
    if (d.IsZero()) {
        out.push_back('0');
        return out;
    }
    const int32_t count = static_cast<int32_t>(d.digits.size());
    const int32_t leading = d.exponent - 1;
    // Large values turn scientific once the leading exponent reaches both the digit count and
    // precision; precision does not round. At 15, 1e14 stays plain and 1e15 does not; 0.0001 is
    // plain, 0.00001 is not.
    if (leading >= (count > precision ? count : precision) || leading < kSmallestPlainExponent) {
        out.push_back(d.digits[0]);
        if (count > 1) {
            out.push_back('.');
            out.append(d.digits, 1);
        }
        out.push_back(exponentChar);
        out.push_back(leading < 0 ? '-' : '+');
        std::string exp = std::to_string(leading < 0 ? -static_cast<int64_t>(leading) : leading);
        if (exp.size() < kMinGeneralExponentDigits) exp.insert(0, kMinGeneralExponentDigits - exp.size(), '0');
        out.append(exp);
    } else if (d.exponent <= 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-d.exponent), '0');
        out.append(d.digits);
    } else if (d.exponent >= count) {
        out.append(d.digits);
        out.append(static_cast<size_t>(d.exponent - count), '0');
    } else {
        out.append(d.digits, 0, static_cast<size_t>(d.exponent));
        out.push_back('.');
        out.append(d.digits, static_cast<size_t>(d.exponent));
    }
    return out;
}

} // namespace System::Detail

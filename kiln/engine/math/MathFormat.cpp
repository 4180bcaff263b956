#include "kiln/engine/math/MathFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace KilnEngine::MathFormat {

namespace {

// Every float is a dyadic fraction with at most 149 binary places, so 149
// decimal places print it exactly and rounding the text is not a double rounding.
constexpr int kExactDecimals = 149;
// Sign, up to 39 integer digits, the point and the exact fraction.
constexpr int kExactBufferSize = 1 + 39 + 1 + kExactDecimals + 8;

} // namespace

std::string Fixed(float value, int decimals) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    decimals = std::clamp(decimals, 0, kMaxDecimals);

    char exact[kExactBufferSize];
    auto [end, ec] = std::to_chars(exact, exact + sizeof exact, std::fabs(value), std::chars_format::fixed,
                                   kExactDecimals);
    if (ec != std::errc{})
        return "NaN"; // cannot happen with the buffer sized for any float

    const char* point = std::find(exact, end, '.');
    std::string digits(static_cast<const char*>(exact), point); // integer part
    const char* fraction = point + 1;
    digits.append(fraction, fraction + decimals);
    const bool roundUp = fraction + decimals < end && fraction[decimals] >= '5';
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.insert(digits.begin(), '1');
    }

    const bool allZero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    std::string text;
    text.reserve(digits.size() + 2);
    if (value < 0 && !allZero)
        text.push_back('-');
    const size_t integerDigits = digits.size() - static_cast<size_t>(decimals);
    text.append(digits, 0, integerDigits);
    if (decimals > 0) {
        text.push_back('.');
        text.append(digits, integerDigits, std::string::npos);
    }
    return text;
}

std::string Tuple(const float* values, int count, int decimals) {
    std::string text = "(";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ", ";
        text += Fixed(values[i], decimals);
    }
    text += ')';
    return text;
}

} // namespace KilnEngine::MathFormat

#pragma once
// Number text for the math values' ToString(): fixed decimals, '.' whatever the
// process locale, halves rounded away from zero, NaN/Infinity spelled as the
// scripting side prints them, and no "-0.00" for values that round to zero.

#include <string>

namespace KilnEngine::MathFormat {

// Decimals beyond this are clamped; floats carry no meaningful digits past it.
inline constexpr int kMaxDecimals = 9;

std::string Fixed(float value, int decimals);

// "(a, b, c)" built from the values, each with the given decimals.
std::string Tuple(const float* values, int count, int decimals);

} // namespace KilnEngine::MathFormat

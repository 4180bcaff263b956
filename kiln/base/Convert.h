#pragma once
// Floating-point to integer conversions that are defined for every input.
// A plain static_cast of NaN or an out-of-range value is undefined behaviour;
// these truncate or round, send NaN to 0 and clamp everything else (including
// the infinities) to the integer type's limits. They work in the argument's
// own type (float, double, long double), so nothing is rounded on the way.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace System {

namespace Detail {

// Converts an already integral value, clamping to I's range.
template <std::signed_integral I, std::floating_point F>
I ClampIntegral(F integral) {
    // -2^(N-1) is exact in every floating type; 2^(N-1) is the first value too large.
    constexpr F kMin = static_cast<F>(std::numeric_limits<I>::min());
    constexpr F kLimit = -kMin;
    if (std::isnan(integral)) return 0;
    if (integral >= kLimit) return std::numeric_limits<I>::max();
    if (integral <= kMin) return std::numeric_limits<I>::min();
    return static_cast<I>(integral);
}

// Half to even (banker's rounding), independent of the FPU rounding mode.
template <std::floating_point F>
F RoundHalfEven(F value) {
    // value - trunc(value) is exact, so a true half is recognised; only then
    // does the result differ from round(), and value / 2 is exact too.
    if (std::fabs(value - std::trunc(value)) == static_cast<F>(0.5)) return 2 * std::round(value / 2);
    return std::round(value);
}

} // namespace Detail

// Truncates toward zero ("1.9 -> 1", "-1.9 -> -1").
template <std::floating_point F>
int32_t SaturatingToInt32(F value) {
    return Detail::ClampIntegral<int32_t>(std::trunc(value));
}
template <std::floating_point F>
int64_t SaturatingToInt64(F value) {
    return Detail::ClampIntegral<int64_t>(std::trunc(value));
}

// .NET Math.Round default: to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
template <std::floating_point F>
int32_t RoundToInt(F value) {
    return Detail::ClampIntegral<int32_t>(Detail::RoundHalfEven(value));
}
template <std::floating_point F>
int64_t RoundToInt64(F value) {
    return Detail::ClampIntegral<int64_t>(Detail::RoundHalfEven(value));
}

// MidpointRounding.AwayFromZero: halves go away from zero (2.5 -> 3, -2.5 -> -3).
template <std::floating_point F>
int32_t RoundAwayFromZero(F value) {
    return Detail::ClampIntegral<int32_t>(std::round(value));
}
template <std::floating_point F>
int64_t RoundAwayFromZeroToInt64(F value) {
    return Detail::ClampIntegral<int64_t>(std::round(value));
}

} // namespace System

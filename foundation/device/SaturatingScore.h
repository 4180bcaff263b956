#pragma once
// Conversions for the device scores: a float or a sum that does not fit an
// int clamps to the nearest end instead of wrapping or being undefined, and
// NaN reads as 0, so any setting gives a defined score.

#include <cmath>
#include <cstdint>
#include <limits>

namespace DeviceScoring {

inline int SaturatingToInt(float value) {
    constexpr float kBeyondMax = 2147483648.0f; // 2^31, the first float above INT_MAX
    constexpr float kMin = -2147483648.0f;
    if (std::isnan(value)) return 0;
    if (value >= kBeyondMax) return std::numeric_limits<int>::max();
    if (value <= kMin) return std::numeric_limits<int>::min();
    return static_cast<int>(value); // truncates toward zero
}

inline int SaturatingAdd(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

inline uint8_t SaturatingToByte(int value) {
    if (value < 0) return 0;
    if (value > std::numeric_limits<uint8_t>::max()) return std::numeric_limits<uint8_t>::max();
    return static_cast<uint8_t>(value);
}

} // namespace DeviceScoring

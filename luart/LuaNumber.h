#pragma once
// Lua numbers (doubles) to C++ integers. The rules are pinned for scripts:
// truncation toward zero; a uint result of a negative number keeps the bits
// of the int32 (-1 gives 4294967295); a char is the low 16 bits of the int32.
// Out-of-range values, +-inf and NaN never reach an undefined cast: they
// saturate, and NaN gives 0.

#include <cmath>
#include <cstdint>
#include <limits>

namespace LuaInterface {

constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;
constexpr double kUInt32Max = 4294967295.0;
// 2^63 as a double; int64 saturates at and above it.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

inline int32_t LuaToInt32(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value <= kInt32Min) return std::numeric_limits<int32_t>::min();
    if (value >= kInt32Max) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

inline uint32_t LuaToUInt32(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value < 0) return static_cast<uint32_t>(LuaToInt32(value));
    if (value >= kUInt32Max) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

inline char16_t LuaToChar(double value) noexcept {
    return static_cast<char16_t>(static_cast<uint32_t>(LuaToInt32(value)) & 0xFFFFu);
}

inline int64_t LuaToInt64(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value < -kTwoPow63) return std::numeric_limits<int64_t>::min();
    if (value >= kTwoPow63) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(value);
}

inline uint64_t LuaToUInt64(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value < 0) return static_cast<uint64_t>(LuaToInt64(value));
    if (value >= kTwoPow64) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

// Nearest float; beyond the float range gives an infinity of that sign
// instead of an undefined narrowing.
inline float LuaToFloat(double value) noexcept {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace LuaInterface

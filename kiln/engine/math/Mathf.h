#pragma once
// Float helpers with the scripting side's semantics: Lerp clamps t, Sign(0) is
// 1, Round is banker's rounding and the *ToInt conversions saturate instead of
// overflowing (NaN becomes 0), so bad input never turns into undefined behaviour.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <type_traits>

namespace KilnEngine {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    // Smallest positive float (denormals are not flushed: no fast-math).
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // Largest power of two an int holds; the power-of-two helpers saturate there.
    static constexpr int kMaxIntPowerOfTwo = 1 << 30;

    static constexpr float Clamp(float value, float min, float max) {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static constexpr int Clamp(int value, int min, int max) {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // 0 when a == b rather than a division by zero.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Interpolates the short way round the circle, in degrees.
    static float LerpAngle(float a, float b, float t);

    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta)
            return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta);

    // Relative tolerance of 1e-6 with a floor of a few denormals, so values near zero compare sanely.
    static bool Approximately(float a, float b);

    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static constexpr float Abs(float f) { return f < 0.0f ? -f : (f == 0.0f ? 0.0f : f); }
    // Saturates: |int min| does not fit, so it maps to int max.
    static constexpr int Abs(int value) {
        if (value == std::numeric_limits<int>::min())
            return std::numeric_limits<int>::max();
        return value < 0 ? -value : value;
    }

    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    // Three or more values of one type: Min(a, b, c, ...).
    template <typename T, typename... Rest>
        requires(sizeof...(Rest) >= 2 && (std::is_same_v<T, float> || std::is_same_v<T, int>) &&
                 (std::is_same_v<T, Rest> && ...))
    static constexpr T Min(T first, Rest... rest) {
        T result = first;
        ((result = Min(result, rest)), ...);
        return result;
    }
    template <typename T, typename... Rest>
        requires(sizeof...(Rest) >= 2 && (std::is_same_v<T, float> || std::is_same_v<T, int>) &&
                 (std::is_same_v<T, Rest> && ...))
    static constexpr T Max(T first, Rest... rest) {
        T result = first;
        ((result = Max(result, rest)), ...);
        return result;
    }
    // Empty lists give 0.
    static float Min(std::span<const float> values);
    static float Max(std::span<const float> values);
    static int Min(std::span<const int> values);
    static int Max(std::span<const int> values);
    static float Min(std::initializer_list<float> values) { return Min(std::span<const float>(values.begin(), values.size())); }
    static float Max(std::initializer_list<float> values) { return Max(std::span<const float>(values.begin(), values.size())); }
    static int Min(std::initializer_list<int> values) { return Min(std::span<const int>(values.begin(), values.size())); }
    static int Max(std::initializer_list<int> values) { return Max(std::span<const int>(values.begin(), values.size())); }

    // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), whatever the FPU rounding mode.
    static float Round(float f);
    static int RoundToInt(float f);
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static int FloorToInt(float f);
    static int CeilToInt(float f);

    // Wraps t into [0, length); length must be positive.
    static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
    // Bounces t between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);

    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Critically damped spring towards target; velocity is carried between calls.
    // deltaTime <= 0 leaves value and velocity unchanged.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float p) { return std::log(f) / std::log(p); }
    static float Log10(float f) { return std::log10(f); }
    static float Exp(float power) { return std::exp(power); }
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }

    // Smallest power of two >= value; 0 for value <= 0, saturates at kMaxIntPowerOfTwo.
    static int NextPowerOfTwo(int value);
    // Nearest power of two (ties go up); 0 for value <= 0, saturates at kMaxIntPowerOfTwo.
    static int ClosestPowerOfTwo(int value);
    // Only positive values can be powers of two.
    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
};

} // namespace KilnEngine

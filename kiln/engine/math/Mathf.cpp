/*
 * Rounding, saturating conversion, angles, smoothing and powers of two. Integer conversions round
 * in float first and then share one saturating cast. The angle functions use DeltaAngle to step
 * from the current angle along the shorter arc, and they don't wrap the result, so it can leave
 * 0..360. SmoothDamp keeps its state in the caller's currentVelocity, so each animated value needs
 * a velocity variable of its own.
 */
#include "kiln/engine/math/Mathf.h"

#include <algorithm>

namespace KilnEngine {

namespace {

constexpr float kFullTurn = 360.0f;
constexpr float kHalfTurn = 180.0f;
// Shortest smoothing time; smaller values would divide by (almost) zero.
constexpr float kMinSmoothTime = 0.0001f;
// Coefficients of the polynomial that approximates exp(-x) in SmoothDamp.
constexpr float kExpC2 = 0.48f;
constexpr float kExpC3 = 0.235f;

// Float to int with saturation; the value is already integral (or NaN).
int SaturateToInt(float integral) {
    // Must come first: NaN fails both limit comparisons and would reach the cast, which is
    // undefined for it.
    if (std::isnan(integral))
        return 0;
    // 2^31 is exactly representable, int max is not.
    constexpr float kIntLimit = 2147483648.0f;
    if (integral >= kIntLimit)
        return std::numeric_limits<int>::max();
    if (integral <= -kIntLimit)
        return std::numeric_limits<int>::min();
    return static_cast<int>(integral);
}

template <typename T, typename Pick>
T Fold(std::span<const T> values, Pick pick) {
    if (values.empty())
        return T{};
    T result = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        result = pick(result, values[i]);
    return result;
}

} // namespace

bool Mathf::Approximately(float a, float b) {
    constexpr float kRelative = 1e-6f;
    constexpr float kFloorMultiple = 8.0f;
    // The comparison is strict, so the floor is what makes 0 and 0 compare as equal. At 1000 the
    // tolerance is about 0.001. Equal infinities give false, as their difference is NaN.
    return Abs(b - a) < Max(kRelative * Max(Abs(a), Abs(b)), Epsilon * kFloorMultiple);
}

float Mathf::Min(std::span<const float> values) { return Fold(values, [](float a, float b) { return Min(a, b); }); }
float Mathf::Max(std::span<const float> values) { return Fold(values, [](float a, float b) { return Max(a, b); }); }
int Mathf::Min(std::span<const int> values) { return Fold(values, [](int a, int b) { return Min(a, b); }); }
int Mathf::Max(std::span<const int> values) { return Fold(values, [](int a, int b) { return Max(a, b); }); }

// std::round takes halves away from zero, so true halves are redone at half scale: 2.5 becomes
// 1.25, rounds to 1 and doubles to 2.
float Mathf::Round(float f) {
    const float away = std::round(f);
    // f - trunc(f) is exact in float, so this detects true halves only.
    if (std::fabs(f - std::trunc(f)) == 0.5f)
        return 2.0f * std::round(f * 0.5f);
    return away;
}

int Mathf::RoundToInt(float f) { return SaturateToInt(Round(f)); }
int Mathf::FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
int Mathf::CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, kFullTurn);
    // From 10 to 350 Repeat gives 340, which becomes -20. Exactly 180 stays positive.
    if (delta > kHalfTurn)
        delta -= kFullTurn;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Close enough to finish, so the target is returned as the caller wrote it. Otherwise 350
    // towards 10 by 5 heads for 370 and gives 355.
    if (-maxDelta < delta && delta < maxDelta)
        return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    if (!(deltaTime > 0.0f))
        return current;
    smoothTime = Max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + kExpC2 * x * x + kExpC3 * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the working target closer: with maxSpeed 2 and smoothTime 1 it lies
    // at most 2 away. The real target is kept for the overshoot test.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    // From 0 to 10 at rest, with smoothTime 1, deltaTime 0.5 and no speed limit, decay is about
    // 0.368, the velocity becomes about 7.37 and the output about 2.63.
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        // Clearing the velocity with the snap keeps the next call from carrying the value past the
        // target.
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int Mathf::NextPowerOfTwo(int value) {
    if (value <= 0)
        return 0;
    if (value >= kMaxIntPowerOfTwo)
        return kMaxIntPowerOfTwo;
    // Subtracting 1 first lets exact powers map to themselves. The shifts then fill every bit
    // below the highest: 5 becomes 4 (100), then 7 (111), and adding 1 gives 8.
    uint32_t v = static_cast<uint32_t>(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 0)
        return 0;
    const int next = NextPowerOfTwo(value);
    if (next <= value) // exact power or saturated
        return next;
    // value lies strictly between the two powers here: 5 is nearer to 4, while 6 is 2 away from
    // both 4 and 8 and gives 8.
    const int previous = next >> 1;
    return value - previous < next - value ? previous : next;
}

} // namespace KilnEngine

/*
 * Fixes the edge behaviour of the scalar math helpers: rounding, clamping, interpolation, angle
 * wrapping, smoothing and powers of two. A recurring rule is that conversions to int saturate at
 * the int limits and turn NaN into 0 instead of overflowing. Most checks compare exactly, since
 * the results are representable; the tolerant ones cover angles, curves and damping. The damping
 * functions carry their velocity between calls through a reference the caller owns.
 */
#include "kiln/engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace KilnEngine;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct IntCase {
    float input;
    int expected;
};

} // namespace

TEST(Mathf, RoundToIntRoundsHalvesToEvenAndSaturates) {
    // Includes the floats right beside 2.5 and just below 0.5, where adding 0.5 and flooring can
    // go wrong: 0.49999997 + 0.5 rounds up to 1 in float. 2147483520 is the largest float below
    // 2^31, so it must convert unchanged, while 2^31 itself saturates.
    const IntCase cases[] = {
        {0.5f, 0},           {1.5f, 2},           {2.5f, 2},         {3.5f, 4},
        {-0.5f, 0},          {-1.5f, -2},         {-2.5f, -2},       {2.4999998f, 2},
        {2.5000002f, 3},     {-2.5000002f, -3},   {0.49999997f, 0},  {kNaN, 0},
        {Mathf::Infinity, kIntMax},               {Mathf::NegativeInfinity, kIntMin},
        {3e9f, kIntMax},     {-3e9f, kIntMin},    {2147483520.0f, 2147483520},
        {2147483648.0f, kIntMax},                 {-2147483648.0f, kIntMin},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mathf::RoundToInt(c.input), c.expected) << "input " << c.input;
}

TEST(Mathf, RoundKeepsFloatAndHandlesLargeValues) {
    EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_EQ(Mathf::Round(-3.5f), -4.0f);
    // Far beyond the int range, so Round can't go through an int.
    EXPECT_EQ(Mathf::Round(1e20f), 1e20f);
    // 2^23 + 1, where floats have no fraction bits left; adding 0.5 before flooring would move it
    // to a neighbour.
    EXPECT_EQ(Mathf::Round(8388609.0f), 8388609.0f);
    EXPECT_TRUE(std::isnan(Mathf::Round(kNaN)));
}

TEST(Mathf, FloorAndCeilToIntSaturate) {
    const struct {
        float input;
        int floor;
        int ceil;
    } cases[] = {
        {-0.5f, -1, 0}, {0.5f, 0, 1}, {-2.0f, -2, -2}, {kNaN, 0, 0}, {1e10f, kIntMax, kIntMax},
        {-1e10f, kIntMin, kIntMin}, {Mathf::Infinity, kIntMax, kIntMax},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::FloorToInt(c.input), c.floor) << "input " << c.input;
        EXPECT_EQ(Mathf::CeilToInt(c.input), c.ceil) << "input " << c.input;
    }
}

TEST(Mathf, SignTreatsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it counts as positive too.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
}

TEST(Mathf, AbsSaturatesIntMin) {
    // The negation of the smallest int doesn't fit in an int, so the result is the largest one.
    EXPECT_EQ(Mathf::Abs(kIntMin), kIntMax);
    EXPECT_EQ(Mathf::Abs(-5), 5);
    EXPECT_EQ(Mathf::Abs(-2.5f), 2.5f);
    // Checks the sign bit because -0.0 == 0.0 would hide a leftover sign.
    EXPECT_FALSE(std::signbit(Mathf::Abs(-0.0f)));
}

TEST(Mathf, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // An empty range would mean 0 / 0; the answer is 0.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    // Evaluated by the compiler, so Lerp has to stay constexpr.
    static_assert(Mathf::Lerp(0.0f, 4.0f, 0.25f) == 1.0f);
}

TEST(Mathf, MoveTowardsStopsAtTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // Less than one step remains, so the value lands on 10 and not on 12.
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}

TEST(Mathf, ApproximatelyIsRelativeWithATinyFloor) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // A gap of 0.5 at one million is 5e-7 relative and passes, while 1e-5 relative at 1.0 fails
    // above.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    // Near zero the relative part vanishes, leaving a floor that lets Epsilon through but not
    // 1e-40.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-40f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
}

TEST(Mathf, RepeatPingPongAndAngles) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
    // Going up to 3 and back by 1 gives 2; a full cycle is twice the length, so 7 behaves like 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(7.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(1080.0f, 90.0f), 90.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    // A half turn is reported as +180 whichever side it is asked from.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, -180.0f), 180.0f);
    // The result isn't wrapped: 350 plus half of the 20 degree short way is 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
}

TEST(Mathf, SmoothStepEasesBetweenEnds) {
    EXPECT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 0.0f), 2.0f);
    EXPECT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_LT(Mathf::SmoothStep(0.0f, 1.0f, 0.1f), 0.1f);
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    // Runs 5 seconds at 60 frames per second, many times the 0.3 smoothing time. The same velocity
    // variable must be passed each frame, or the motion would restart from rest.
    for (int frame = 0; frame < 300; ++frame) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f) << "frame " << frame;
        ASSERT_GE(value, previous) << "frame " << frame;
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
}

TEST(Mathf, SmoothDampRespectsMaxSpeedAndZeroDeltaTime) {
    float velocity = 0.0f;
    const float maxSpeed = 1.0f;
    const float dt = 0.1f;
    float value = 0.0f;
    for (int i = 0; i < 20; ++i) {
        const float next = Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, maxSpeed, dt);
        // The cap allows 1.0 * 0.1 per step; the factor 1.5 leaves slack, so a step may be up to
        // 0.15.
        EXPECT_LE(next - value, maxSpeed * dt * 1.5f);
        value = next;
    }

    velocity = 2.0f;
    // With no time elapsed, neither the value nor the velocity may change.
    EXPECT_EQ(Mathf::SmoothDamp(5.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 5.0f);
    EXPECT_EQ(velocity, 2.0f);
    velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(5.0f, 5.0f, velocity, 0.0f, Mathf::Infinity, 0.02f), 5.0f);
    EXPECT_EQ(velocity, 0.0f);
    // The target 10 is taken as 370, the nearest equivalent of it from 350, and is reached without
    // wrapping back.
    EXPECT_FLOAT_EQ(Mathf::SmoothDampAngle(350.0f, 10.0f, velocity, 0.0f, Mathf::Infinity, 1.0f), 370.0f);
}

TEST(Mathf, PowersOfTwo) {
    // Ties go up: 3 lies midway between 2 and 4 and gives 4, and 6 gives 8. Zero and negative
    // input give 0. For the largest int the next power, 2^31, doesn't fit, so 2^30 is returned.
    const struct {
        int input;
        int next;
        int closest;
        bool isPower;
    } cases[] = {
        {0, 0, 0, false},          {-5, 0, 0, false},       {1, 1, 1, true},
        {2, 2, 2, true},           {3, 4, 4, false},        {5, 8, 4, false},
        {6, 8, 8, false},          {1025, 2048, 1024, false}, {1 << 30, 1 << 30, 1 << 30, true},
        {kIntMax, 1 << 30, 1 << 30, false}, {kIntMin, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.input), c.next) << "input " << c.input;
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.input), c.closest) << "input " << c.input;
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.input), c.isPower) << "input " << c.input;
    }
}

TEST(Mathf, MinMaxOfListsAndEmptyLists) {
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3.0f, -1.0f, 2.0f}), 3.0f);
    EXPECT_EQ(Mathf::Min({4, 9, -7}), -7);
    EXPECT_EQ(Mathf::Max({4, 9, -7}), 9);
    const std::vector<float> none;
    // Empty lists give 0 instead of reading a first element.
    EXPECT_EQ(Mathf::Min(none), 0.0f);
    EXPECT_EQ(Mathf::Max(std::span<const int>()), 0);
    EXPECT_EQ(Mathf::Min(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Min(5.0f, 2.0f, 8.0f, -3.0f), -3.0f);
    EXPECT_EQ(Mathf::Max(5, 2, 8), 8);
    static_assert(Mathf::Max(1.0f, 4.0f, 2.0f) == 4.0f);
}

TEST(Mathf, ConstantsAndFunctions) {
    EXPECT_FLOAT_EQ(Mathf::Deg2Rad * 180.0f, Mathf::PI);
    EXPECT_FLOAT_EQ(Mathf::Rad2Deg * Mathf::PI, 180.0f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Log(8.0f, 2.0f), 3.0f);
    // With y = 1 and x = -1 the angle is 135 degrees; dividing y by x alone would lose the
    // quadrant.
    EXPECT_FLOAT_EQ(Mathf::Atan2(1.0f, -1.0f), Mathf::PI * 0.75f);
}

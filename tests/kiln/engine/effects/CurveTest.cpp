/*
 * Checks the value helpers behind the effects: keyframe curves, gradients, min-max curves, seeded
 * random numbers and quality levels. None of it needs the engine fixture. Curves and gradients are
 * local values, while Random and QualitySettings keep static state, so their tests set a known
 * state first and reset it at the end.
 */
#include "kiln/engine/QualitySettings.h"
#include "kiln/engine/Random.h"
#include "kiln/engine/effects/AnimationCurve.h"
#include "kiln/engine/effects/Gradient.h"
#include "kiln/engine/effects/MinMaxCurve.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace KilnEngine;

// (0, 0) leaving at slope 2, (2, 4) arriving at slope -1. Values by hand
// from the Hermite basis with s = 0.25 and s = 0.75 over the span of 2.
AnimationCurve Sample() { return AnimationCurve({Keyframe(0, 0, 0, 2), Keyframe(2, 4, -1, 0)}); }

TEST(AnimationCurveTest, EvaluateIsTheHermiteOfValuesAndTangents) {
    const AnimationCurve curve = Sample();
    // At 0.5, s is 0.25 and the tangents are scaled by the span of 2: 0.140625 * 2 * 2 + 0.15625 *
    // 4 + 0.046875 * 2 = 1.28125. The last two cases lie outside the keys and hold the end values.
    struct Case {
        float time, value;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 1.28125f}, {1.5f, 3.84375f}, {2.0f, 4.0f}, {-1.0f, 0.0f}, {5.0f, 4.0f}};
    for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f) << c.time;
    // A quarter of the way from 10 to 30 is 15.
    EXPECT_NEAR(AnimationCurve::Linear(0, 10, 4, 30).Evaluate(1.0f), 15.0f, 1e-5f);
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurve({Keyframe(3, 7)}).Evaluate(-10.0f), 7.0f);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(AnimationCurveTest, WrapModesAndSteppedKeys) {
    AnimationCurve curve = Sample();
    curve.set_postWrapMode(WrapMode::Loop);
    curve.set_preWrapMode(WrapMode::PingPong);
    EXPECT_NEAR(curve.Evaluate(2.5f), 1.28125f, 1e-5f);  // loops back to 0.5
    EXPECT_NEAR(curve.Evaluate(-0.5f), 1.28125f, 1e-5f); // runs back to 0.5
    curve.set_postWrapMode(WrapMode::PingPong);
    EXPECT_NEAR(curve.Evaluate(3.5f), 1.28125f, 1e-5f); // 3.5 is 0.5 on the way back

    // An infinite tangent makes a step: the value stays 1 until the next key's exact time, then
    // jumps to 5.
    AnimationCurve steps({Keyframe(0, 1, 0, std::numeric_limits<float>::infinity()), Keyframe(1, 5)});
    EXPECT_EQ(steps.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(steps.Evaluate(1.0f), 5.0f);

    EXPECT_EQ(steps.AddKey(0.5f, 3.0f), 1);
    EXPECT_EQ(steps.AddKey(0.5f, 9.0f), -1) << "one key per time";
    // Keys stay sorted by time, so moving the one at 0.5 to 2 puts it behind the key at 1, and the
    // new index 2 is returned.
    EXPECT_EQ(steps.MoveKey(1, Keyframe(2, 2)), 2);
    steps.RemoveKey(0);
    EXPECT_EQ(steps.length(), 2);
    EXPECT_THROW(steps.RemoveKey(5), System::ArgumentOutOfRangeException);
}

TEST(GradientTest, BlendAndFixed) {
    Gradient g;
    // Colour and alpha have separate keys. Alpha falls to 0 by 0.5, so at 0.25 it is half gone
    // while the colour is a quarter of the way to blue.
    g.SetKeys({{Color(1, 0, 0, 1), 0.0f}, {Color(0, 0, 1, 1), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 0.5f}});
    const Color mid = g.Evaluate(0.25f);
    EXPECT_NEAR(mid.r, 0.75f, 1e-5f);
    EXPECT_NEAR(mid.b, 0.25f, 1e-5f);
    EXPECT_NEAR(mid.a, 0.5f, 1e-5f);
    EXPECT_EQ(g.Evaluate(0.9f).a, 0.0f);
    g.set_mode(GradientMode::Fixed);
    // Fixed mode takes the next key's colour unblended, here the blue one at 1.0.
    EXPECT_EQ(g.Evaluate(0.25f).b, 1.0f);
    EXPECT_EQ(Gradient().Evaluate(0.5f).a, 1.0f);

    const MinMaxCurve two(2.0f, 6.0f);
    // The second argument picks a point between the constants: 2 + 0.25 * 4 = 3.
    EXPECT_EQ(two.Evaluate(0.0f, 0.25f), 3.0f);
    const MinMaxCurve curved(10.0f, AnimationCurve::Linear(0, 0, 1, 1));
    EXPECT_NEAR(curved.Evaluate(0.5f), 5.0f, 1e-5f);
}

TEST(RandomTest, SeededStreamsRepeat) {
    Random::InitState(42);
    const float a = Random::value();
    const int b = Random::Range(0, 10);
    Random::InitState(42);
    EXPECT_EQ(Random::value(), a);
    EXPECT_EQ(Random::Range(0, 10), b);
    for (int i = 0; i < 200; ++i) {
        // The integer range leaves out its upper bound, while the float range may return it.
        const int r = Random::Range(-3, 3);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 3);
        const float f = Random::Range(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::ResetForTests();
}

TEST(QualitySettingsTest, LevelsByName) {
    QualitySettings::ResetForTests();
    EXPECT_EQ(QualitySettings::names().size(), 6u);
    QualitySettings::SetQualityLevel(2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
    // Two names leave 1 as the highest index, so the current level 5 is pulled down to it.
    QualitySettings::set_names({"Low", "High"});
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_THROW(QualitySettings::set_names({}), System::ArgumentException);
    QualitySettings::ResetForTests();
}

} // namespace

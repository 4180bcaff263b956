/*
 * Evaluates easing curves at chosen times and compares the results with exact end values, known
 * points and general properties such as symmetry. Ease::Unset has no curve of its own and follows
 * the default held in TweenSettings, which is shared by the whole process. A test that changes
 * that default must put it back, or later checks of Unset would fail.
 */
#include "kiln/engine/tween/Ease.h"
#include "kiln/engine/tween/TweenSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KilnEngine::Tweening;

namespace {

constexpr float kTolerance = 1e-5f;

TEST(EaseCurve, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
    // The loop relies on the numeric order of the enum: a curve declared after InOutBounce would
    // not be reached.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const Ease ease = static_cast<Ease>(e);
        SCOPED_TRACE(e);
        EXPECT_EQ(EaseCurve::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseCurve::Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(EaseCurve::Evaluate(ease, -3.0f), 0.0f);
        EXPECT_EQ(EaseCurve::Evaluate(ease, 7.0f), 1.0f);
        // NaN fails every ordered comparison, so a plain clamp could let it through; the curve has
        // to return the start value instead.
        EXPECT_EQ(EaseCurve::Evaluate(ease, NAN), 0.0f);
        for (float t = 0.05f; t < 1.0f; t += 0.05f) EXPECT_TRUE(std::isfinite(EaseCurve::Evaluate(ease, t)));
    }
}

struct Point {
    Ease ease;
    float t;
    float expected;
};

class EaseCurvePoints : public ::testing::TestWithParam<Point> {};

TEST_P(EaseCurvePoints, MatchTheCurve) {
    EXPECT_NEAR(EaseCurve::Evaluate(GetParam().ease, GetParam().t), GetParam().expected, kTolerance);
}

// The values follow from the usual formulas: InOutQuart at 0.25 is 8 * 0.25^4 = 0.03125, its
// mirror at 0.75 is 1 - 0.03125, and OutExpo at 0.5 is 1 - 2^-5 = 0.96875.
INSTANTIATE_TEST_SUITE_P(Known, EaseCurvePoints,
                         ::testing::Values(Point{Ease::Linear, 0.3f, 0.3f}, Point{Ease::InQuad, 0.5f, 0.25f},
                                           Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::InCubic, 0.5f, 0.125f},
                                           Point{Ease::InOutQuart, 0.25f, 0.03125f},
                                           Point{Ease::InOutQuart, 0.5f, 0.5f},
                                           Point{Ease::InOutQuart, 0.75f, 0.96875f},
                                           Point{Ease::OutQuart, 0.5f, 0.9375f}, Point{Ease::InSine, 0.5f, 0.29289322f},
                                           Point{Ease::OutExpo, 0.5f, 0.96875f}, Point{Ease::OutBounce, 0.5f, 0.765625f},
                                           Point{Ease::Unset, 0.5f, 0.75f} /* the default: OutQuad */));

TEST(EaseCurve, InOutCurvesAreSymmetricAndBackOvershoots) {
    for (Ease ease : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                      Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce, Ease::InOutElastic}) {
        // Only the first half is stepped through, as each time is paired with its mirror: 0.2 is
        // checked against 0.8.
        for (float t = 0.1f; t < 0.5f; t += 0.1f)
            EXPECT_NEAR(EaseCurve::Evaluate(ease, t) + EaseCurve::Evaluate(ease, 1.0f - t), 1.0f, 1e-4f)
                << static_cast<int>(ease) << " at " << t;
    }
    EXPECT_LT(EaseCurve::Evaluate(Ease::InBack, 0.3f), 0.0f) << "winds up below the start";
    EXPECT_GT(EaseCurve::Evaluate(Ease::OutBack, 0.7f), 1.0f) << "overshoots the end";
}

TEST(EaseCurve, UnsetFollowsTheDefaultEase) {
    TweenSettings::set_defaultEase(Ease::Linear);
    EXPECT_NEAR(EaseCurve::Evaluate(Ease::Unset, 0.5f), 0.5f, kTolerance);
    TweenSettings::ResetForTests();
    EXPECT_EQ(TweenSettings::defaultEase(), Ease::OutQuad);
}

} // namespace

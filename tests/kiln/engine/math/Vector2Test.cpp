/*
 * Checks Vector2 arithmetic, comparison, angles and the helpers it shares in name with Vector3.
 * Exact results are compared with Equals, rounded ones with Near, while the == operator is itself
 * under test for its tolerance.
 */
#include "kiln/engine/math/Vector2.h"

#include "MathTestHelpers.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using KilnEngine::Testing::Near;

TEST(Vector2, BasicsAndEquality) {
    const Vector2 v(3, 4);
    EXPECT_EQ(v.magnitude(), 5.0f);
    EXPECT_TRUE(Near(v.normalized(), Vector2(0.6f, 0.8f)));
    // A vector this short has no dependable direction, so normalizing gives zero instead of
    // scaling it up.
    EXPECT_TRUE(Vector2(1e-7f, 0).normalized().Equals(Vector2::zero()));
    // The == operator forgives a difference of about 0.000005 but not one of 0.0001.
    EXPECT_TRUE(v == Vector2(3.0f, 4.000005f));
    EXPECT_FALSE(v == Vector2(3.0f, 4.0001f));
    EXPECT_TRUE((v * Vector2(2, 3)).Equals(Vector2(6, 12)));
    EXPECT_TRUE((v - Vector2::one()).Equals(Vector2(2, 3)));
    EXPECT_THROW(Vector2()[2], System::ArgumentOutOfRangeException);
}

TEST(Vector2, AnglesAndDirections) {
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right(), Vector2::up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
    // Counterclockwise turns are positive, so swapping the arguments flips the sign.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f);
    EXPECT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0.0f);
    EXPECT_TRUE(Vector2::Perpendicular(Vector2::right()).Equals(Vector2::up()));
    // The dot product with the normal is -1, so the result is (1, -1) + 2 * (0, 1) = (1, 1).
    EXPECT_TRUE(Near(Vector2::Reflect(Vector2(1, -1), Vector2::up()), Vector2(1, 1)));
}

TEST(Vector2, HelpersMatchTheirVector3Counterparts) {
    EXPECT_TRUE(Near(Vector2::ClampMagnitude(Vector2(3, 4), 1.0f), Vector2(0.6f, 0.8f)));
    EXPECT_TRUE(Near(Vector2::MoveTowards(Vector2::zero(), Vector2(0, 10), 4.0f), Vector2(0, 4)));
    // The factor is clamped to 0..1, so -3 returns the start.
    EXPECT_TRUE(Vector2::Lerp(Vector2::zero(), Vector2(2, 2), -3.0f).Equals(Vector2::zero()));
    EXPECT_TRUE(Near(Vector2::Project(Vector2(2, 3), Vector2(1, 0)), Vector2(2, 0)));
    EXPECT_TRUE(Vector2::Project(Vector2(2, 3), Vector2::zero()).Equals(Vector2::zero()));
    EXPECT_EQ(Vector2(0.5f, -2.0f).ToString(), "(0.50, -2.00)");
}

/*
 * Checks Vector4's conversions to and from the smaller vectors, then its arithmetic, equality and
 * text. Widening fills the missing components with zero and narrowing drops the trailing ones.
 */
#include "kiln/engine/math/Vector4.h"

#include "MathTestHelpers.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

TEST(Vector4, ConvertsToAndFromSmallerVectors) {
    const Vector4 fromThree = Vector3(1, 2, 3);
    EXPECT_TRUE(fromThree.Equals(Vector4(1, 2, 3, 0)));
    const Vector4 fromTwo = Vector2(1, 2);
    EXPECT_TRUE(fromTwo.Equals(Vector4(1, 2, 0, 0)));
    const Vector3 three = Vector4(1, 2, 3, 4);
    EXPECT_TRUE(three.Equals(Vector3(1, 2, 3)));
    const Vector2 two = Vector4(1, 2, 3, 4);
    EXPECT_TRUE(two.Equals(Vector2(1, 2)));
    // An explicit cast must compile and give the same result as the implicit conversion.
    EXPECT_TRUE(static_cast<Vector3>(Vector4(5, 6, 7, 8)).Equals(Vector3(5, 6, 7)));
}

TEST(Vector4, MathAndEquality) {
    const Vector4 v(1, 2, 2, 4);
    // 1 + 4 + 4 + 16 = 25, whose root is 5.
    EXPECT_EQ(v.magnitude(), 5.0f);
    EXPECT_TRUE(Vector4(0, 0, 0, 1e-6f).normalized().Equals(Vector4::zero()));
    EXPECT_FLOAT_EQ(v.normalized().magnitude(), 1.0f);
    EXPECT_EQ(Vector4::Dot(v, Vector4::one()), 9.0f);
    EXPECT_TRUE(v == Vector4(1, 2, 2, 4.000005f));
    EXPECT_FALSE(v == Vector4(1, 2, 2, 4.0001f));
    // The factor is clamped, so 2 gives the end value exactly.
    EXPECT_TRUE(Vector4::Lerp(Vector4::zero(), v, 2.0f).Equals(v));
    // Dot is 4 * 2 = 8 and the squared length of the target is 4, so the target is scaled by 2.
    EXPECT_TRUE(Vector4::Project(v, Vector4(0, 0, 0, 2)).Equals(Vector4(0, 0, 0, 4)));
    // Projecting onto a zero vector gives zero rather than dividing by its zero length.
    EXPECT_TRUE(Vector4::Project(v, Vector4::zero()).Equals(Vector4::zero()));
    EXPECT_TRUE(Vector4::Scale(v, Vector4(2, 2, 2, 0.5f)).Equals(Vector4(2, 4, 4, 2)));
    EXPECT_TRUE(Vector4::MoveTowards(Vector4::zero(), Vector4(0, 0, 0, 10), 2).Equals(Vector4(0, 0, 0, 2)));
    EXPECT_THROW(Vector4()[4], System::ArgumentOutOfRangeException);
    EXPECT_EQ(v.ToString(), "(1.00, 2.00, 2.00, 4.00)");
}

/*
 * Checks Vector3 from its axis convention and two kinds of equality through normalizing, angles,
 * projection and movement to indexing, conversion and text. Many cases sit at edges where plain
 * float formulas break down: zero or tiny vectors, NaN, infinities and nearly parallel directions.
 * Exact results are compared with Equals, rounded ones with Near.
 */
#include "kiln/engine/math/Vector3.h"

#include "MathTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KilnEngine;
using KilnEngine::Testing::Near;

TEST(Vector3, CrossFollowsTheLeftHandedAxes) {
    // Right cross up gives forward, and swapping the operands gives the opposite direction. A
    // change of sign here would turn every normal built from a cross product around.
    EXPECT_TRUE(Vector3::Cross(Vector3::right(), Vector3::up()).Equals(Vector3::forward()));
    EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::forward()).Equals(Vector3::right()));
    EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::right()).Equals(Vector3::back()));
    // Being a static_assert, this also requires the constructor and Dot to stay constexpr: 4 + 10
    // + 18 = 32.
    static_assert(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, 5, 6)) == 32.0f);
}

TEST(Vector3, EqualityIsApproximateAndEqualsIsExact) {
    const Vector3 a(1.0f, 2.0f, 3.0f);
    // The last component may be off by about 0.000005 and still match, but not by 0.00002.
    EXPECT_TRUE(a == Vector3(1.0f, 2.0f, 3.000005f));
    EXPECT_FALSE(a == Vector3(1.0f, 2.0f, 3.00002f));
    EXPECT_TRUE(a != Vector3(1.0f, 2.0f, 3.00002f));
    EXPECT_FALSE(a.Equals(Vector3(1.0f, 2.0f, 3.000005f)));
    EXPECT_TRUE(a.Equals(a));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 n(nan, 0.0f, 0.0f);
    // Equals treats NaN as equal to itself, while == follows float rules, where NaN matches
    // nothing.
    EXPECT_TRUE(n.Equals(n));
    EXPECT_FALSE(n == n);
}

TEST(Vector3, NormalizeAndMagnitude) {
    const Vector3 v(3.0f, 4.0f, 0.0f);
    EXPECT_EQ(v.magnitude(), 5.0f);
    EXPECT_EQ(v.sqrMagnitude(), 25.0f);
    EXPECT_TRUE(Near(v.normalized(), Vector3(0.6f, 0.8f, 0.0f)));
    // Too short to normalize: the vector becomes zero instead of a unit vector along x.
    Vector3 tiny(1e-6f, 0.0f, 0.0f);
    tiny.Normalize();
    EXPECT_TRUE(tiny.Equals(Vector3::zero()));
    EXPECT_TRUE(Vector3::zero().normalized().Equals(Vector3::zero()));
}

TEST(Vector3, AnglesStayFiniteAtTheEdges) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::left()), 180.0f);
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
    const Vector3 v(0.3f, 0.7f, 0.1f);
    // For nearly parallel vectors rounding can push the cosine slightly above 1, where an arc
    // cosine would return NaN. The wide tolerance is there because tiny cosine errors near 1
    // become much larger angle errors.
    EXPECT_NEAR(Vector3::Angle(v, v * 1.0000001f), 0.0f, 0.05f);
    // The sign depends on the axis given last: seen around up, turning from forward to right is
    // positive.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f);
}

TEST(Vector3, ClampProjectAndReflect) {
    // The length is 5, so each component is scaled by 2 / 5: 3 becomes 1.2 and 4 becomes 1.6.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(3, 4, 0), 2.0f), Vector3(1.2f, 1.6f, 0.0f)));
    // A vector already within the limit comes back bit for bit, hence the exact comparison.
    EXPECT_TRUE(Vector3::ClampMagnitude(Vector3(0.3f, 0.4f, 0), 2.0f).Equals(Vector3(0.3f, 0.4f, 0)));
    EXPECT_TRUE(Near(Vector3::Project(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(0, 2, 0)));
    EXPECT_TRUE(Vector3::Project(Vector3(1, 2, 3), Vector3::zero()).Equals(Vector3::zero()));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(Vector3(1, 2, 3), Vector3::up()), Vector3(1, 0, 3)));
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0)));
}

TEST(Vector3, MoveTowardsLerpAndComponentHelpers) {
    const Vector3 from(0, 0, 0);
    const Vector3 to(10, 0, 0);
    EXPECT_TRUE(Near(Vector3::MoveTowards(from, to, 3.0f), Vector3(3, 0, 0)));
    // A step longer than the remaining distance of 10 stops at the target instead of passing it.
    EXPECT_TRUE(Vector3::MoveTowards(from, to, 30.0f).Equals(to));
    // A negative step moves away from the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards(from, to, -1.0f), Vector3(-1, 0, 0)));
    // With no distance left there is no direction to divide out, and the target itself is
    // returned.
    EXPECT_TRUE(Vector3::MoveTowards(to, to, 1.0f).Equals(to));
    EXPECT_TRUE(Vector3::Lerp(from, to, 1.5f).Equals(to));
    EXPECT_TRUE(Vector3::LerpUnclamped(from, to, 1.5f).Equals(Vector3(15, 0, 0)));
    EXPECT_TRUE(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)).Equals(Vector3(2, 6, 12)));
    EXPECT_TRUE(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 3, 4)).Equals(Vector3(1, 3, 3)));
    EXPECT_TRUE(Vector3::Max(Vector3(1, 5, 3), Vector3(2, 3, 4)).Equals(Vector3(2, 5, 4)));
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(Vector3, OperatorsAndIndexing) {
    Vector3 v(1, 2, 3);
    EXPECT_TRUE((v + Vector3(1, 1, 1)).Equals(Vector3(2, 3, 4)));
    EXPECT_TRUE((2.0f * v).Equals(v * 2.0f));
    EXPECT_TRUE((v / 2.0f).Equals(Vector3(0.5f, 1.0f, 1.5f)));
    EXPECT_TRUE((-v).Equals(Vector3(-1, -2, -3)));
    v[2] = 9.0f;
    EXPECT_EQ(v[2], 9.0f);
    EXPECT_EQ(v.z, 9.0f);
    EXPECT_THROW(v[3], System::ArgumentOutOfRangeException);
    // The cast selects the const index operator, which has to check its range as well.
    EXPECT_THROW(static_cast<const Vector3&>(v)[-1], System::ArgumentOutOfRangeException);
}

TEST(Vector3, ConvertsToAndFromVector2) {
    const Vector3 fromTwo = Vector2(1, 2);
    EXPECT_TRUE(fromTwo.Equals(Vector3(1, 2, 0)));
    const Vector2 dropped = Vector3(4, 5, 6);
    EXPECT_TRUE(dropped.Equals(Vector2(4, 5)));
}

TEST(Vector3, ToStringUsesTwoDecimalsRoundingHalvesAway) {
    EXPECT_EQ(Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)");
    // 0.125 is exact in binary, so this is a true half and rounds away from zero to 0.13. The
    // small negative value rounds to zero and must not keep its minus sign.
    EXPECT_EQ(Vector3(0.125f, -0.125f, -0.001f).ToString(), "(0.13, -0.13, 0.00)");
    // Rounding 9.999 carries into a new digit, and large values are written without an exponent.
    EXPECT_EQ(Vector3(9.999f, -0.0f, 1234567.0f).ToString(), "(10.00, 0.00, 1234567.00)");
    EXPECT_EQ(Vector3(1.0f / 3.0f, 0, 0).ToString(4), "(0.3333, 0.0000, 0.0000)");
    EXPECT_EQ(Vector3::positiveInfinity().ToString(0), "(Infinity, Infinity, Infinity)");
    EXPECT_EQ(Vector3(std::numeric_limits<float>::quiet_NaN(), Mathf::NegativeInfinity, 0).ToString(),
              "(NaN, -Infinity, 0.00)");
}

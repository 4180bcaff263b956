/*
 * Tests rotations from several sides: building them from Euler angles, an axis or directions,
 * applying and combining them, and interpolating between them. Most expectations compare rotations
 * and not raw components, since q and -q turn vectors alike and different Euler triples can mean
 * the same turn. Exact Equals is kept for results that must be returned untouched, such as the
 * identity for degenerate input. Euler angles are in degrees and applied z first, then x, then y.
 */
#include "kiln/engine/math/Quaternion.h"

#include "MathTestHelpers.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using KilnEngine::Testing::Near;
using KilnEngine::Testing::SameRotation;

namespace {

// Direct product of the single-axis turns in the documented order (z, then x, then y).
Quaternion EulerByAxes(const Vector3& e) {
    // The rightmost factor acts first, so the z turn stands last in the product.
    return Quaternion::AngleAxis(e.y, Vector3::up()) * Quaternion::AngleAxis(e.x, Vector3::right()) *
           Quaternion::AngleAxis(e.z, Vector3::forward());
}

// Covers pitches at and next to 90 and -90 degrees, where y and z turn about the same line, and
// angles outside 0 to 360 that must wrap.
const Vector3 kEulerSamples[] = {
    {0, 0, 0},     {30, 45, 60},   {90, 30, 0},    {90, 30, 20},   {-90, 0, 45},  {270, 10, 20},
    {89.9f, 10, 20}, {90.01f, 5, 5}, {10, 370, -30}, {180, 0, 0},    {0, 180, 0},   {45, 90, 135},
    {-45, -120, 200}, {359, 1, 359}, {60, 300, 90},
};

} // namespace

TEST(Quaternion, EulerMatchesAxisProductInZxyOrder) {
    for (const auto& e : kEulerSamples)
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), EulerByAxes(e))) << "euler " << e.ToString();
}

TEST(Quaternion, EulerAnglesRoundTripToTheSameRotation) {
    for (const auto& e : kEulerSamples) {
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 back = q.eulerAngles();
        // Angles are reported in a half-open range, so a full turn must come back as 0 and never
        // as 360.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f) << e.ToString();
            EXPECT_LT(back[i], 360.0f) << e.ToString();
        }
        // Compares rotations because the angles themselves may differ: {90, 30, 20} comes back as
        // {90, 10, 0}.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 2e-6f)) << e.ToString() << " -> " << back.ToString(4);
    }
}

TEST(Quaternion, EulerAnglesRoundTripAcrossAGrid) {
    // Dense over pitch, including the poles and just beside them where y and z separate badly.
    const float pitches[] = {-90.0f, -89.999f, -89.9f, -75, -45, -10, 0, 10, 45, 75, 89.9f, 89.999f, 90.0f};
    // Visits 13 pitches with 8 yaws and 8 rolls, 832 rotations in total. The offsets 7 and 3 keep
    // y and z off the multiples of 45, where errors could cancel.
    for (float x : pitches) {
        for (float y = -180.0f; y < 180.0f; y += 45.0f) {
            for (float z = -180.0f; z < 180.0f; z += 45.0f) {
                const Quaternion q = Quaternion::Euler(x, y + 7.0f, z + 3.0f);
                const Vector3 back = q.eulerAngles();
                // ASSERT ends the test at the first bad rotation instead of flooding the log from
                // the grid.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(back), q, 3e-6f))
                    << Vector3(x, y + 7.0f, z + 3.0f).ToString() << " -> " << back.ToString(4);
            }
        }
    }
}

TEST(Quaternion, EulerAnglesGiveTheCanonicalTriple) {
    // At the poles z is reported as 0 and its share moves into y: pitch 90 gives 30 - 20 = 10,
    // pitch -90 gives 30 + 20 = 50. Negative angles are shifted by a full turn, so -10 becomes
    // 350.
    const struct {
        Vector3 input;
        Vector3 expected;
    } cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{10, 370, -30}, {10, 10, 330}},
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},   // pitched straight down only y - z is defined
        {{-90, 30, 20}, {270, 50, 0}}, // pitched straight up only y + z is defined
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.input).eulerAngles(), c.expected, 2e-3f)) << c.input.ToString();
    EXPECT_TRUE(Quaternion::identity().eulerAngles().Equals(Vector3::zero()));
}

TEST(Quaternion, RotatesVectorsLikeTheEngine) {
    // Fixes the turning direction for each axis: 90 degrees about up takes forward to right. A
    // turn of 120 degrees about (1, 1, 1) cycles the axes, so right becomes up. The axis of length
    // 7 shows that AngleAxis normalises its axis.
    const struct {
        Quaternion rotation;
        Vector3 input;
        Vector3 expected;
    } cases[] = {
        {Quaternion::AngleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
        {Quaternion::AngleAxis(90, Vector3::up()), Vector3::right(), Vector3::back()},
        {Quaternion::AngleAxis(-90, Vector3::up()), Vector3::forward(), Vector3::left()},
        {Quaternion::AngleAxis(90, Vector3::right()), Vector3::forward(), Vector3::down()},
        {Quaternion::AngleAxis(90, Vector3::right()), Vector3::up(), Vector3::forward()},
        {Quaternion::AngleAxis(90, Vector3::forward()), Vector3::up(), Vector3::left()},
        {Quaternion::AngleAxis(90, Vector3::forward()), Vector3::right(), Vector3::up()},
        {Quaternion::Euler(0, 180, 0), Vector3::forward(), Vector3::back()},
        {Quaternion::Euler(0, 90, 0), Vector3(1, 2, 3), Vector3(3, 2, -1)},
        {Quaternion::AngleAxis(120, Vector3(1, 1, 1)), Vector3::right(), Vector3::up()},
        {Quaternion::AngleAxis(45, Vector3::up() * 7.0f), Vector3::forward(), Vector3(0.70710678f, 0, 0.70710678f)},
        {Quaternion::identity(), Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {Quaternion(), Vector3(1, 2, 3), Vector3(1, 2, 3)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << c.rotation.ToString(5) << " * " << c.input.ToString();
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Quaternion pitch = Quaternion::Euler(90, 0, 0);
    // Pitch acts first and tips forward to down, which the yaw leaves alone. In the opposite order
    // yaw gives right, which the pitch leaves alone.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::forward(), Vector3::right()));
    const Quaternion a = Quaternion::Euler(12, 34, 56);
    const Quaternion b = Quaternion::Euler(-70, 8, 190);
    const Vector3 v(0.3f, -2.0f, 5.0f);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    Quaternion c = a;
    c *= b;
    EXPECT_TRUE(c.Equals(a * b));
}

TEST(Quaternion, InverseUndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(20, -75, 130);
    const Vector3 v(1, 2, 3);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    // Doubling the components makes the squared length 4. An inverse that merely negated x, y and
    // z would give w = 4 in the product instead of 1.
    const Quaternion scaled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(scaled) * scaled, Quaternion::identity()));
    const Quaternion zero(0, 0, 0, 0);
    // A zero quaternion has no inverse and is handed back unchanged, avoiding a division by zero.
    EXPECT_TRUE(Quaternion::Inverse(zero).Equals(zero));
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUp) {
    // The last direction is almost straight down, where little of it is left to define the
    // horizontal heading.
    const Vector3 directions[] = {Vector3::forward(), Vector3::right(), Vector3::back(), Vector3(1, 1, 1),
                                  Vector3(-3, 0.5f, -0.2f), Vector3(0, -1, 0.001f)};
    for (const auto& d : directions) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized())) << d.ToString();
        // No roll: the local right stays horizontal, the local up leans upwards.
        EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f) << d.ToString();
        EXPECT_GE((q * Vector3::up()).y, 0.0f) << d.ToString();
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0)));
    // An explicit up of right rolls the view by a quarter turn without changing where it points.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
    EXPECT_TRUE(Near(rolled * Vector3::up(), Vector3::right()));
}

TEST(Quaternion, LookRotationDegenerateInputs) {
    // No direction to look along, so the identity is returned exactly.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()).Equals(Quaternion::identity()));
    // The direction is parallel to the default up, which leaves the heading undefined; the
    // expected result is a pure pitch with no yaw or roll.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::up()), Quaternion::Euler(270, 0, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::down()), Quaternion::Euler(90, 0, 0)));
    // With a zero up vector the roll is unspecified, so just the forward direction is checked.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::forward(), Vector3::zero()) * Vector3::forward(),
                     Vector3::forward()));
}

TEST(Quaternion, FromToRotationCarriesOneDirectionOntoTheOther) {
    // Lengths differ on purpose, since only directions count. Opposite and nearly opposite pairs
    // are included because their cross product, the natural rotation axis, vanishes or almost
    // does.
    const struct {
        Vector3 from;
        Vector3 to;
    } cases[] = {
        {Vector3::forward(), Vector3::right()}, {Vector3(1, 2, 3), Vector3(-2, 0.5f, 4)},
        {Vector3::up(), Vector3(0, 1, 1e-4f)},  {Vector3::forward(), Vector3::back()},
        {Vector3::up(), Vector3::down()},       {Vector3(2, 0, 0), Vector3(-5, 0, 0)},
        {Vector3(1, 1, 0), Vector3(-1, -1.0000001f, 0)},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized(), 2e-5f)) << c.from.ToString() << c.to.ToString();
        // The turn must be no larger than the angle between the vectors, which rules out detours
        // that still end at the right place.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 0.05f);
    }
    // Turning around keeps up where it is.
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::up(), Vector3::up()));
    EXPECT_TRUE(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()).Equals(Quaternion::identity()));
}

TEST(Quaternion, SlerpAndLerpFollowTheShortArc) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::up());
    // The same rotation as b with its sign flipped. Blending towards it without correcting the
    // sign would go the long way round.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    const Quaternion half = Quaternion::AngleAxis(45, Vector3::up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), half));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), half));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::up())));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3.0f), b));
    // Unclamped, a factor of 2 continues past b from 90 to 180 degrees, whereas Slerp with 3 stops
    // at b.
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180, Vector3::up())));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), half));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));
    const Quaternion near = Quaternion::AngleAxis(0.01f, Vector3::right());
    // Nearly equal inputs are delicate because the usual slerp weights divide by the sine of a
    // tiny angle; a NaN here would fail the check.
    EXPECT_NEAR(Quaternion::Slerp(a, near, 0.5f).normalized().w, Quaternion::AngleAxis(0.005f, Vector3::right()).w, 1e-7f);
    const Quaternion mid = Quaternion::Slerp(Quaternion::Euler(10, 20, 30), Quaternion::Euler(-60, 100, 5), 0.3f);
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-6f);
}

TEST(Quaternion, AngleIsPreciseAndIgnoresSign) {
    const Quaternion q = Quaternion::AngleAxis(30, Vector3(1, 2, 3));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), 30.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 1e-4f);
    // Taking the arc cosine of the dot product in float would fail here: the cosine of the half
    // angle, 0.005 degrees, rounds to exactly 1 and the angle to 0.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(0.01f, Vector3::up())), 0.01f, 1e-4f);
    // From 10 to 350 the short way passes through 0, giving 20 and not 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f, 1e-3f);
}

TEST(Quaternion, RotateTowardsStepsAndStops) {
    const Quaternion to = Quaternion::AngleAxis(90, Vector3::up());
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity(), to, 30), Quaternion::AngleAxis(30, Vector3::up())));
    // The step of 200 exceeds the 90 degrees left, so the target itself is returned, without
    // rounding error.
    EXPECT_TRUE(Quaternion::RotateTowards(Quaternion::identity(), to, 200).Equals(to));
    // Covers a remaining angle of zero, which must not be used as a divisor.
    EXPECT_TRUE(Quaternion::RotateTowards(to, to, 5).Equals(to));
}

TEST(Quaternion, EqualityNormalizeAndAngleAxis) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    // The == operator tolerates a tiny difference, while Equals further down compares exactly and
    // rejects the same pair.
    EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.0001f));
    EXPECT_FALSE(q == Quaternion::Euler(10, 20, 31));
    EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w)); // same rotation, but not equal by the dot rule
    EXPECT_FALSE(q.Equals(Quaternion::Euler(10, 20, 30.0001f)));
    // Zero length can't be scaled to one, so the identity takes its place.
    EXPECT_TRUE(Quaternion(0, 0, 0, 0).normalized().Equals(Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion(0, 0, 0, 5).normalized(), Quaternion::identity()));

    // Begins at an impossible angle so that an output left unwritten would show.
    float angle = -1.0f;
    Vector3 axis;
    Quaternion::AngleAxis(73, Vector3(1, 2, 3)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 73.0f, 1e-4f);
    EXPECT_TRUE(Near(axis, Vector3(1, 2, 3).normalized()));
    // The identity has no axis of its own; right is reported together with angle 0.
    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(axis.Equals(Vector3::right()));
    // A zero axis gives no direction to turn about, so the 45 degrees are dropped.
    EXPECT_TRUE(Quaternion::AngleAxis(45, Vector3::zero()).Equals(Quaternion::identity()));
}

TEST(Quaternion, TextIndexingAndEulerSetter) {
    EXPECT_EQ(Quaternion::identity().ToString(), "(0.00, 0.00, 0.00, 1.00)");
    // Components hold the half angle: the sine and cosine of 45 degrees are both 0.70711, in y and
    // w.
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::up()).ToString(5), "(0.00000, 0.70711, 0.00000, 0.70711)");
    Quaternion q;
    q[3] = 0.5f;
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_THROW(q[4], System::ArgumentOutOfRangeException);
    // Replaces all four components, including the w that was just set to 0.5.
    q.SetEulerAngles(Vector3(0, 90, 0));
    EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::right()));
}

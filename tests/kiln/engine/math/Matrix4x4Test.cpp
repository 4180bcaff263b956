/*
 * Checks 4x4 transforms by comparing them with the same work done directly on quaternions and
 * vectors. A shared table of position, Euler angles and scale feeds the build, inverse and
 * decomposition tests, so a new row must suit all three. The remaining tests fix the conventions:
 * column-major storage, the right operand applied first, and translation in the last column.
 */
#include "kiln/engine/math/Matrix4x4.h"

#include "MathTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace KilnEngine;
using KilnEngine::Testing::Near;
using KilnEngine::Testing::SameRotation;

namespace {

struct TrsCase {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// No scale component may be zero here, because the inverse test divides by each one. The last row
// mirrors along x, which makes its decomposition ambiguous.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-4, 0.5f, 10}, {30, -45, 120}, {2, 0.5f, 3}},
    {{100, -200, 300}, {89, 10, 0}, {0.01f, 0.01f, 0.01f}},
    {{0, 0, 0}, {10, 20, 30}, {-1, 2, 2}},
};

} // namespace

TEST(Matrix4x4, TrsScalesThenRotatesThenMoves) {
    for (const auto& c : kTrsCases) {
        const Quaternion rotation = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, rotation, c.scale);
        const Vector3 point(0.7f, -1.3f, 2.1f);
        const Vector3 expected = rotation * Vector3::Scale(point, c.scale) + c.position;
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(point), expected, 1e-4f)) << c.euler.ToString();
        EXPECT_TRUE(Near(m.MultiplyPoint(point), expected, 1e-4f)) << c.euler.ToString();
        // A direction takes rotation and scale but no translation, hence no position in the
        // expected value.
        EXPECT_TRUE(Near(m.MultiplyVector(point), rotation * Vector3::Scale(point, c.scale), 1e-4f));
        EXPECT_TRUE(m.GetPosition().Equals(c.position));
    }
}

TEST(Matrix4x4, InverseUndoesTrs) {
    for (const auto& c : kTrsCases) {
        const Quaternion rotation = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, rotation, c.scale);
        const Matrix4x4 inv = m.inverse();
        // inverse(T * R * S) = S^-1 * R^-1 * T^-1
        const Vector3 point(3.0f, -2.0f, 0.5f);
        const Vector3 unscale(1.0f / c.scale.x, 1.0f / c.scale.y, 1.0f / c.scale.z);
        const Vector3 expected = Vector3::Scale(Quaternion::Inverse(rotation) * (point - c.position), unscale);
        // The tolerance grows with the result. Scale 0.01 multiplies by 100 on the way back, so
        // the row at (100, -200, 300) yields a length near 37000 and an allowance of about 0.37.
        EXPECT_TRUE(Near(inv.MultiplyPoint3x4(point), expected, 1e-5f * std::max(1.0f, expected.magnitude())))
            << c.euler.ToString();
        const Matrix4x4 product = m * inv;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product[i], Matrix4x4::identity()[i], 1e-4f) << c.euler.ToString() << " element " << i;
    }
    // A scale with a zero axis can't be inverted; the zero matrix signals that.
    EXPECT_TRUE(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse().Equals(Matrix4x4::zero()));
    EXPECT_TRUE(Matrix4x4::identity().inverse().isIdentity());
}

TEST(Matrix4x4, DecomposesRotationAndScale) {
    for (const auto& c : kTrsCases) {
        const Quaternion rotation = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, rotation, c.scale);
        const Matrix4x4 rebuilt = Matrix4x4::TRS(m.GetPosition(), m.rotation(), m.lossyScale());
        const Vector3 point(1.0f, 2.0f, 3.0f);
        EXPECT_TRUE(Near(rebuilt.MultiplyPoint3x4(point), m.MultiplyPoint3x4(point), 1e-3f)) << c.euler.ToString();
        // A mirrored matrix splits in several ways: scale (-1, 2, 2) equals a half turn about x
        // with scale (-1, -2, -2). For that row just the rebuilt transform is compared, not its
        // parts.
        if (c.scale.x > 0) {
            EXPECT_TRUE(SameRotation(m.rotation(), rotation, 1e-4f)) << c.euler.ToString();
            EXPECT_TRUE(Near(m.lossyScale(), c.scale, 1e-5f));
        }
    }
    EXPECT_TRUE(Near(Matrix4x4::Scale(Vector3(2, 3, 4)).lossyScale(), Vector3(2, 3, 4)));
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
}

TEST(Matrix4x4, ProductOrderAndElementAccess) {
    const Matrix4x4 move = Matrix4x4::Translate(Vector3(10, 0, 0));
    const Matrix4x4 turn = Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
    // Rightmost applies first.
    EXPECT_TRUE(Near((move * turn).MultiplyPoint3x4(Vector3::forward()), Vector3(11, 0, 0)));
    // Moving first gives (10, 0, 1), and the quarter turn then carries it to (1, 0, -10).
    EXPECT_TRUE(Near((turn * move).MultiplyPoint3x4(Vector3::forward()), Vector3(1, 0, -10)));

    Matrix4x4 m = Matrix4x4::identity();
    // Arguments are row, then column, and the flat index is row + 4 * column, so (1, 3) is element
    // 13.
    m(1, 3) = 5.0f;
    EXPECT_EQ(m.m13, 5.0f);
    EXPECT_EQ(m[13], 5.0f); // column-major
    m[2] = 7.0f;
    EXPECT_EQ(m.m20, 7.0f);
    EXPECT_TRUE(m.GetColumn(3).Equals(Vector4(0, 5, 0, 1)));
    EXPECT_TRUE(m.GetRow(1).Equals(Vector4(0, 1, 0, 5)));
    EXPECT_TRUE(m.transpose().GetColumn(1).Equals(m.GetRow(1)));
    m.SetRow(0, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.m03, 4.0f);
    EXPECT_THROW(m[16], System::ArgumentOutOfRangeException);
    EXPECT_THROW(m(0, 4), System::ArgumentOutOfRangeException);
    EXPECT_THROW(m.GetColumn(-1), System::ArgumentOutOfRangeException);
    const Vector4 v = Matrix4x4::Scale(Vector3(2, 3, 4)) * Vector4(1, 1, 1, 1);
    EXPECT_TRUE(v.Equals(Vector4(2, 3, 4, 1)));
}

TEST(Matrix4x4, ProjectivePointDividesByW) {
    Matrix4x4 m = Matrix4x4::identity();
    // Makes w come out as 2, so MultiplyPoint halves the point while MultiplyPoint3x4 ignores the
    // bottom row.
    m.m33 = 2.0f;
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3(2, 4, 6)), Vector3(1, 2, 3)));
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3(2, 4, 6)), Vector3(2, 4, 6)));
}

TEST(Matrix4x4, TextHasFiveDecimalRows) {
    // Columns are separated by tabs, and the last row ends with a newline as well.
    EXPECT_EQ(Matrix4x4::identity().ToString(),
              "1.00000\t0.00000\t0.00000\t0.00000\n"
              "0.00000\t1.00000\t0.00000\t0.00000\n"
              "0.00000\t0.00000\t1.00000\t0.00000\n"
              "0.00000\t0.00000\t0.00000\t1.00000\n");
    // A default-constructed matrix is all zeros, unlike a default quaternion, which acts as the
    // identity.
    EXPECT_TRUE(Matrix4x4().Equals(Matrix4x4::zero()));
    EXPECT_FALSE(Matrix4x4().isIdentity());
}

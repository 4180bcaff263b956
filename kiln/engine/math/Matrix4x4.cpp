/*
 * Implements the matrix operations that need more than a few multiplications: inverse,
 * determinant, splitting a transform into scale and rotation, composing one, and text output.
 * Determinants and the inverse share one path: the float elements are copied into a double array,
 * then expanded into 3x3 minors. Decomposition works on the upper 3x3 columns, and rotation()
 * relies on lossyScale() to give it axes it can turn into a quaternion. Nothing here changes the
 * matrix it is called on.
 */
#include "kiln/engine/math/Matrix4x4.h"

#include "kiln/engine/math/MathFormat.h"

#include <cmath>

namespace KilnEngine {

namespace {

// The free functions below cannot reach the private Matrix4x4::kSize; inside member functions that
// class constant hides this one, so the two must agree.
constexpr int kSize = 4;

using Square = double[kSize][kSize];

// An array parameter is passed as a pointer, so this fills the caller's array.
void Load(const Matrix4x4& m, Square out) {
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            out[r][c] = m(r, c);
}

// Determinant of the 3x3 minor that skips one row and one column.
double Minor(const Square m, int skipRow, int skipColumn) {
    // Both skipped indices must be in 0..3, otherwise four indices would be written into three
    // slots. Skipping row 1 leaves rows {0, 2, 3}.
    int rows[3];
    int columns[3];
    for (int i = 0, r = 0, c = 0; i < kSize; ++i) {
        if (i != skipRow)
            rows[r++] = i;
        if (i != skipColumn)
            columns[c++] = i;
    }
    auto at = [&](int r, int c) { return m[rows[r]][columns[c]]; };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

double Determinant(const Square m) {
    double det = 0.0;
    for (int c = 0; c < kSize; ++c) {
        const double sign = (c % 2 == 0) ? 1.0 : -1.0;
        det += sign * m[0][c] * Minor(m, 0, c);
    }
    return det;
}

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Upper 3x3 only, so translation has no effect. Casting the first factor makes each whole product
// double.
double Determinant3(const Matrix4x4& m) {
    return static_cast<double>(m.m00) * (static_cast<double>(m.m11) * m.m22 - static_cast<double>(m.m12) * m.m21) -
           static_cast<double>(m.m01) * (static_cast<double>(m.m10) * m.m22 - static_cast<double>(m.m12) * m.m20) +
           static_cast<double>(m.m02) * (static_cast<double>(m.m10) * m.m21 - static_cast<double>(m.m11) * m.m20);
}

} // namespace

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    const Vector3 affine = MultiplyPoint3x4(point);
    const float w = m30 * point.x + m31 * point.y + m32 * point.z + m33;
    return affine / w;
}

float Matrix4x4::determinant() const {
    Square m;
    Load(*this, m);
    return static_cast<float>(Determinant(m));
}

Matrix4x4 Matrix4x4::inverse() const {
    Square m;
    Load(*this, m);
    const double det = Determinant(m);
    // NaN compares unequal to zero, so it needs the isfinite test. The zero test is exact: a
    // nearly singular matrix is still inverted.
    if (det == 0.0 || !std::isfinite(det))
        return zero();
    // Adjugate over determinant: inverse(r, c) is the cofactor of (c, r).
    Matrix4x4 result;
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            const double sign = ((r + c) % 2 == 0) ? 1.0 : -1.0;
            // The swapped c and r do the transpose: result(0, 1) uses the minor without row 1 and
            // column 0, negated.
            result(r, c) = static_cast<float>(sign * Minor(m, c, r) / det);
        }
    }
    return result;
}

Vector3 Matrix4x4::lossyScale() const {
    const double sx = Length(m00, m10, m20);
    const double sy = Length(m01, m11, m21);
    const double sz = Length(m02, m12, m22);
    // The determinant's sign shows a mirror but not which axis caused it, so x takes it: scale (1,
    // -2, 3) reads back as (-1, 2, 3).
    const double mirror = Determinant3(*this) < 0.0 ? -1.0 : 1.0;
    return {static_cast<float>(sx * mirror), static_cast<float>(sy), static_cast<float>(sz)};
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 scale = lossyScale();
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return Quaternion::identity(); // a collapsed axis has no direction to read
    // Dividing by a negative scale.x flips this axis, which undoes the mirroring so that the three
    // axes form a pure rotation.
    const Vector3 right = Vector3(m00, m10, m20) / scale.x;
    const Vector3 up = Vector3(m01, m11, m21) / scale.y;
    const Vector3 forward = Vector3(m02, m12, m22) / scale.z;
    return Quaternion::FromAxes(right, up, forward);
}

std::string Matrix4x4::ToString(int decimals) const {
    std::string text;
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            text += MathFormat::Fixed((*this)(r, c), decimals);
            text += c + 1 < kSize ? '\t' : '\n';
        }
    }
    return text;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // Columns of the rotation matrix scaled per axis, then the translation column.
    const Quaternion q = rotation.normalized();
    // These terms assume a unit quaternion. For 90 degrees about y, yy and wy are both 1, so m00
    // is 0 and m20 is -scale.x.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 m;
    m.m00 = (1.0f - (yy + zz)) * scale.x;
    m.m10 = (xy + wz) * scale.x;
    m.m20 = (xz - wy) * scale.x;
    m.m01 = (xy - wz) * scale.y;
    m.m11 = (1.0f - (xx + zz)) * scale.y;
    m.m21 = (yz + wx) * scale.y;
    m.m02 = (xz + wy) * scale.z;
    m.m12 = (yz - wx) * scale.z;
    m.m22 = (1.0f - (xx + yy)) * scale.z;
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    // The matrix starts as all zeros; without this, MultiplyPoint would get w = 0.
    m.m33 = 1.0f;
    return m;
}

} // namespace KilnEngine

#pragma once
// 4x4 float matrix for transforms. Field mRC is row R, column C; storage and
// operator[](index) are column-major (index = row + 4 * column). Points are
// column vectors: M * v, and TRS(t, r, s) = T * R * S (scale, then rotate,
// then move). A default-constructed matrix is all zeros; start from identity().
// operator== is approximate (per column, like Vector4); Equals is exact.

#include "kiln/base/Exceptions.h"
#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"

#include <string>

namespace KilnEngine {

struct Matrix4x4 {
    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3)
        : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
          m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
          m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
          m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w) {}

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() {
        return {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    }

    constexpr float& operator[](int index) {
        if (index < 0 || index >= kElementCount)
            throw System::ArgumentOutOfRangeException("Invalid matrix index " + std::to_string(index));
        return this->*kElements[index];
    }
    constexpr float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }
    constexpr float& operator()(int row, int column) {
        if (row < 0 || row >= kSize || column < 0 || column >= kSize)
            throw System::ArgumentOutOfRangeException("Invalid matrix element (" + std::to_string(row) + ", " +
                                                      std::to_string(column) + ")");
        return this->*kElements[row + column * kSize];
    }
    constexpr float operator()(int row, int column) const { return const_cast<Matrix4x4&>(*this)(row, column); }

    constexpr Vector4 GetColumn(int index) const {
        return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
    }
    constexpr Vector4 GetRow(int index) const {
        return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)};
    }
    constexpr void SetColumn(int index, const Vector4& column) {
        for (int row = 0; row < kSize; ++row)
            (*this)(row, index) = column[row];
    }
    constexpr void SetRow(int index, const Vector4& row) {
        for (int column = 0; column < kSize; ++column)
            (*this)(index, column) = row[column];
    }
    constexpr Vector3 GetPosition() const { return {m03, m13, m23}; }

    // Full projective transform (divides by w).
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform: ignores the projective row, so it is cheaper and never divides.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& point) const {
        return {m00 * point.x + m01 * point.y + m02 * point.z + m03,
                m10 * point.x + m11 * point.y + m12 * point.z + m13,
                m20 * point.x + m21 * point.y + m22 * point.z + m23};
    }
    // Direction: rotation and scale only, no translation.
    constexpr Vector3 MultiplyVector(const Vector3& vector) const {
        return {m00 * vector.x + m01 * vector.y + m02 * vector.z,
                m10 * vector.x + m11 * vector.y + m12 * vector.z,
                m20 * vector.x + m21 * vector.y + m22 * vector.z};
    }

    // General inverse; a singular (or non-finite) matrix gives zero().
    Matrix4x4 inverse() const;
    constexpr Matrix4x4 transpose() const { return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)}; }
    float determinant() const;
    bool isIdentity() const { return Equals(identity()); }
    // Rotation part, with scale divided out of the axes.
    Quaternion rotation() const;
    // Length of each axis; x is negative when the matrix mirrors.
    Vector3 lossyScale() const;

    constexpr bool Equals(const Matrix4x4& other) const {
        for (int i = 0; i < kElementCount; ++i) {
            const float a = (*this)[i];
            const float b = other[i];
            if (!(a == b || (a != a && b != b)))
                return false;
        }
        return true;
    }
    // Rows of tab-separated values with five decimals, each row ending in '\n'.
    std::string ToString() const { return ToString(5); }
    std::string ToString(int decimals) const;

    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& vector) { return TRS(vector, Quaternion::identity(), Vector3::one()); }
    static Matrix4x4 Rotate(const Quaternion& rotation) { return TRS(Vector3::zero(), rotation, Vector3::one()); }
    static Matrix4x4 Scale(const Vector3& vector) { return TRS(Vector3::zero(), Quaternion::identity(), vector); }
    static Matrix4x4 Inverse(const Matrix4x4& matrix) { return matrix.inverse(); }
    static constexpr Matrix4x4 Transpose(const Matrix4x4& matrix) { return matrix.transpose(); }

    friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        Matrix4x4 result;
        for (int row = 0; row < kSize; ++row) {
            for (int column = 0; column < kSize; ++column) {
                float sum = 0.0f;
                for (int k = 0; k < kSize; ++k)
                    sum += a(row, k) * b(k, column);
                result(row, column) = sum;
            }
        }
        return result;
    }
    friend constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
        return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
    }
    friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
        for (int column = 0; column < kSize; ++column) {
            if (!(a.GetColumn(column) == b.GetColumn(column)))
                return false;
        }
        return true;
    }

private:
    static constexpr int kSize = 4;
    static constexpr int kElementCount = kSize * kSize;
    // Column-major element order, matching the field layout.
    static constexpr float Matrix4x4::*kElements[kElementCount] = {
        &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
        &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
        &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
        &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
    };
};

} // namespace KilnEngine

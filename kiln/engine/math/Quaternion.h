#pragma once
// Rotation value (x, y, z, w) in the engine's left-handed, y-up space.
// a * b applies b first, then a; q * v rotates v. Euler angles are degrees and
// apply z first, then x, then y (Euler(x, y, z) == y * x * z about the world axes).
// A default-constructed Quaternion is the identity, so no zero rotation sneaks in.
// operator== is true when the dot product exceeds 1 - kEpsilon (so q and -q,
// the same rotation, compare unequal, like the scripting side); Equals is exact.

#include "kiln/base/Exceptions.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Vector3.h"

#include <string>

namespace KilnEngine {

struct Quaternion {
    static constexpr float kEpsilon = 0.000001f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    constexpr float& operator[](int index) {
        switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        case 3: return w;
        default: throw System::ArgumentOutOfRangeException("Invalid Quaternion index " + std::to_string(index));
        }
    }
    constexpr float operator[](int index) const { return const_cast<Quaternion&>(*this)[index]; }

    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    // Degrees, each in [0, 360). Near x = +-90 (gimbal lock) z is reported as 0 and y carries the turn.
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
    // Unit length; a (nearly) zero quaternion normalizes to the identity.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }
    // Angle in degrees and unit axis; the identity reports 0 about +x.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    constexpr bool Equals(const Quaternion& other) const {
        return Same(x, other.x) && Same(y, other.y) && Same(z, other.z) && Same(w, other.w);
    }
    std::string ToString() const { return ToString(2); }
    std::string ToString(int decimals) const;

    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // A (nearly) zero axis gives the identity.
    static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
    // Rotation whose +z looks along forward and whose +y leans towards upwards.
    // Zero forward gives the identity; forward parallel to upwards falls back to FromToRotation(forward(), forward).
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
    // Shortest rotation carrying fromDirection onto toDirection; opposite
    // directions turn half a circle about an axis as close to up as possible.
    static Quaternion FromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    // Rotation whose columns are the given orthonormal right, up and forward axes.
    static Quaternion FromAxes(const Vector3& right, const Vector3& up, const Vector3& forward);
    static Quaternion Inverse(const Quaternion& rotation);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between two rotations (q and -q are 0 apart).
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Spherical interpolation along the short arc; results are unit length.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalized linear interpolation along the short arc; cheaper than Slerp.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    static Quaternion Normalize(const Quaternion& q) { return q.normalized(); }

    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend constexpr Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
        const float x2 = rotation.x * 2.0f;
        const float y2 = rotation.y * 2.0f;
        const float z2 = rotation.z * 2.0f;
        const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
        const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
        const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
        return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
    }
    constexpr Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - kEpsilon; }

private:
    static constexpr bool Same(float a, float b) { return a == b || (a != a && b != b); }
};

} // namespace KilnEngine

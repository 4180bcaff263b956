/*
 * Three-float arithmetic built the same way as Vector2, with cross product and plane operations
 * added. Statics and binary operators yield new values, and only the members that assign to x, y
 * and z, or hand out a reference to them, alter an object. The geometric functions lean on Dot,
 * Cross and sqrMagnitude: Angle supplies the size of a turn and SignedAngle adds its direction,
 * while ProjectOnPlane is what remains after Project.
 */
#pragma once
// 3D vector value in the engine's left-handed, y-up space (forward is +z,
// right is +x). operator== is approximate (squared distance below kEpsilon^2,
// about 1e-5 apart) like the scripting side; Equals compares exactly (NaN
// equals NaN, as .NET does). Converts implicitly to and from Vector2 (z dropped / 0).

#include "kiln/base/Exceptions.h"
#include "kiln/engine/math/MathFormat.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Vector2.h"

#include <cmath>
#include <string>

namespace KilnEngine {

struct Vector3 {
    // The length limit of normalized; operator== uses its square because it compares squared
    // distances.
    static constexpr float kEpsilon = 0.00001f;
    // Limit for the product of both lengths in Angle, which is why it is far smaller than
    // kEpsilon.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    // Implicit, so passing a Vector3 where a Vector2 is expected loses z without any cast in the
    // calling code.
    constexpr operator Vector2() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector3 negativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    // Gives write access by position, 0 to 2 for x to z; other indexes throw.
    constexpr float& operator[](int index) {
        switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        default: throw System::ArgumentOutOfRangeException("Invalid Vector3 index " + std::to_string(index));
        }
    }
    // Shares the switch above through a const_cast; nothing is written, and the caller gets a copy
    // of the component.
    constexpr float operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }

    constexpr void Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Vectors shorter than kEpsilon normalize to zero instead of blowing up.
    Vector3 normalized() const {
        const float mag = magnitude();
        // The comparison is false for a NaN length too, so such a vector turns into zero instead
        // of spreading NaN.
        return mag > kEpsilon ? Vector3(x / mag, y / mag, z / mag) : zero();
    }
    void Normalize() { *this = normalized(); }
    constexpr void Scale(const Vector3& scale) {
        x *= scale.x;
        y *= scale.y;
        z *= scale.z;
    }

    constexpr bool Equals(const Vector3& other) const {
        return Same(x, other.x) && Same(y, other.y) && Same(z, other.z);
    }
    std::string ToString() const { return ToString(2); }
    std::string ToString(int decimals) const {
        const float values[] = {x, y, z};
        return MathFormat::Tuple(values, 3, decimals);
    }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Cross(right, up) == forward in this left-handed space.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        // Argument order matters, as swapping a and b negates the result. For right and up only
        // the last term is non-zero, 1 * 1 - 0 * 0, which gives (0, 0, 1).
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    // Leaves v untouched and returns the result, unlike the member Normalize without arguments,
    // which overwrites its object.
    static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t is used as given, so values below 0 or above 1 run past a or b on the same line.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        const Vector3 to = target - current;
        const float sqrDistance = to.sqrMagnitude();
        // Returning target itself gives exact arrival, with no rounding left over and no
        // overshoot. Equal points leave here before the division by distance. A negative delta
        // must not reach the squared comparison, where its sign would vanish.
        if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
            return target;
        // Scales the unit direction by the step: from the origin to (0, 3, 4) with 2.5 the result
        // is (0, 1.5, 2).
        return current + to / std::sqrt(sqrDistance) * maxDistanceDelta;
    }
    // The component-wise product is available only under this name; operator* here takes a float.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < kEpsilonNormalSqrt)
            return 0.0f;
        // Clamped because a cosine a rounding step outside -1 to 1 would make acos return NaN.
        const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(cosine) * Mathf::Rad2Deg;
    }
    // Signed like the turn about axis: positive when AngleAxis(+angle, axis) carries from towards to.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        // The axis only picks the sign; the size is the full angle between the vectors, not the
        // angle seen along the axis. From right to up the cross product is forward, so axis
        // forward gives +90 and axis back gives -90.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    // Takes the smaller value per component, so with Max it yields the two corners of the box
    // spanned by a and b.
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static Vector3 ClampMagnitude(const Vector3& vector, float maxLength) {
        const float sqrMag = vector.sqrMagnitude();
        // The squared test avoids a root for vectors already within the limit. It also drops the
        // sign of maxLength, which should therefore not be negative.
        if (sqrMag > maxLength * maxLength)
            return vector / std::sqrt(sqrMag) * maxLength;
        return vector;
    }
    // Zero when onNormal is zero.
    static constexpr Vector3 Project(const Vector3& vector, const Vector3& onNormal) {
        const float sqrMag = Dot(onNormal, onNormal);
        // Guards the division below, where a zero onNormal would give 0 / 0.
        if (sqrMag < Mathf::Epsilon)
            return zero();
        // onNormal need not have unit length: (1, 2, 3) onto (0, 2, 0) is 4 / 4 = 1, giving (0, 2,
        // 0).
        return onNormal * (Dot(vector, onNormal) / sqrMag);
    }
    // Removes the part along the normal: (1, 2, 3) with normal (0, 1, 0) leaves (1, 0, 3). A zero
    // normal removes nothing, because Project then returns zero.
    static constexpr Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
        return vector - Project(vector, planeNormal);
    }
    // Subtracts the part along the normal twice, once to flatten it and once to turn it round.
    // This holds only for a unit normal; a longer one overshoots.
    static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }

    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    constexpr Vector3& operator+=(const Vector3& b) { return *this = *this + b; }
    constexpr Vector3& operator-=(const Vector3& b) { return *this = *this - b; }
    constexpr Vector3& operator*=(float d) { return *this = *this * d; }
    constexpr Vector3& operator/=(float d) { return *this = *this / d; }
    // Closeness does not chain from one pair to the next, so don't build hashing or ordering on
    // it. NaN in a component makes the result false, as do matching infinities, whose difference
    // is NaN.
    friend constexpr bool operator==(const Vector3& a, const Vector3& b) {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        const float dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < kEpsilon * kEpsilon;
    }

private:
    // The self-comparison detects NaN, which is the one value unequal to itself.
    static constexpr bool Same(float a, float b) { return a == b || (a != a && b != b); }
};

} // namespace KilnEngine

/*
 * Four-float arithmetic in which w is treated like the other components: it counts in lengths, dot
 * products, distances and comparisons. Smaller vectors widen into this type with zeros and narrow
 * back by dropping components, both implicitly. Results come back as new values except from Set,
 * Normalize, the member Scale, the non-const indexer and the compound assignments. Normalization
 * and projection return zero instead of dividing by a length close to zero.
 */
#pragma once
// 4D vector value (also the carrier for colours and matrix columns).
// operator== is approximate (squared distance below kEpsilon^2) like the
// scripting side; Equals is exact. Converts implicitly to and from Vector3
// (w dropped / 0) and Vector2 (z, w dropped / 0).

#include "kiln/base/Exceptions.h"
#include "kiln/engine/math/MathFormat.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

#include <cmath>
#include <string>

namespace KilnEngine {

struct Vector4 {
    // A length in normalized, and squared to 1e-10 in operator==, where squared distances are
    // compared.
    static constexpr float kEpsilon = 0.00001f;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    constexpr Vector4(float x_, float y_) : x(x_), y(y_), z(0.0f), w(0.0f) {}
    // w becomes 0, not 1. A caller that needs another w has to use the four-float constructor or
    // set it afterwards.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // Drops w as it stands, without dividing x, y and z by it.
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Vector4 positiveInfinity() {
        return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    }
    static constexpr Vector4 negativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    // Positions 0 to 3 follow the declaration order x, y, z, w. The reference allows assignment,
    // and an index outside that range throws.
    constexpr float& operator[](int index) {
        switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        case 3: return w;
        default: throw System::ArgumentOutOfRangeException("Invalid Vector4 index " + std::to_string(index));
        }
    }
    // Reads through the non-const overload so the index mapping exists once; returning by value
    // keeps a const vector unmodified.
    constexpr float operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

    constexpr void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Vectors shorter than kEpsilon normalize to zero instead of blowing up.
    Vector4 normalized() const {
        const float mag = magnitude();
        // (1, 1, 1, 1) has length 2 and becomes 0.5 in each component. Zero, very short and NaN
        // lengths take the other branch.
        return mag > kEpsilon ? *this / mag : zero();
    }
    void Normalize() { *this = normalized(); }
    // Resolves to the static two-argument Scale, so the product is written in one place.
    constexpr void Scale(const Vector4& scale) { *this = Scale(*this, scale); }

    // Allows no tolerance, so a tiny rounding difference in one component makes it false even
    // where operator== is true.
    constexpr bool Equals(const Vector4& other) const {
        return Same(x, other.x) && Same(y, other.y) && Same(z, other.z) && Same(w, other.w);
    }
    std::string ToString() const { return ToString(2); }
    std::string ToString(int decimals) const {
        // The count passed on the next line must match the number of entries here.
        const float values[] = {x, y, z, w};
        return MathFormat::Tuple(values, 4, decimals);
    }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        // Limiting t first keeps the result between a and b; the unclamped form does the actual
        // blending.
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        // At t = 0 this gives a for finite inputs. At t = 1 rounding may leave it slightly off b
        // when the components differ greatly in size.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        const Vector4 to = target - current;
        const float sqrDistance = to.sqrMagnitude();
        // Handles arrival before any division: coinciding points would divide by zero, and a step
        // at least as long as the distance would overshoot. The sign is tested on its own because
        // the square of a negative delta is positive.
        if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
            return target;
        // With a distance of 2 and a delta of 1, half of the difference is added to current. A
        // negative delta leads away from target.
        return current + to / std::sqrt(sqrDistance) * maxDistanceDelta;
    }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Each component is chosen separately, so the result may mix values from a and b.
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    // Zero when b is zero.
    static constexpr Vector4 Project(const Vector4& a, const Vector4& b) {
        const float sqrMag = Dot(b, b);
        // Tests the squared length of b, which is the divisor below.
        if (sqrMag < Mathf::Epsilon)
            return zero();
        // The divisor cancels the length of b: (2, 0, 0, 4) onto (0, 0, 0, 2) is 8 / 4 = 2, giving
        // (0, 0, 0, 4).
        return b * (Dot(a, b) / sqrMag);
    }

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, const Vector4& a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    // Float division does not throw for d = 0; components become infinite or NaN.
    friend constexpr Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    constexpr Vector4& operator+=(const Vector4& b) { return *this = *this + b; }
    constexpr Vector4& operator-=(const Vector4& b) { return *this = *this - b; }
    constexpr Vector4& operator*=(float d) { return *this = *this * d; }
    constexpr Vector4& operator/=(float d) { return *this = *this / d; }
    friend constexpr bool operator==(const Vector4& a, const Vector4& b) {
        const Vector4 d = a - b;
        // The dot product of the difference with itself is the squared distance, so no root is
        // needed. A NaN in it makes the comparison false.
        return Dot(d, d) < kEpsilon * kEpsilon;
    }

private:
    // Covers NaN on both sides, which a == b alone would reject.
    static constexpr bool Same(float a, float b) { return a == b || (a != a && b != b); }
};

} // namespace KilnEngine

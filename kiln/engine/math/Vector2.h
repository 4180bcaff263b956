/*
 * Two-float arithmetic that Vector3 and Vector4 convert to and from. Values share no state: the
 * static functions and binary operators return new vectors, while Set, the member Scale,
 * Normalize, the non-const indexer and the compound assignments change the object in place.
 * Length-based work goes through sqrMagnitude, so range tests can compare squares and take a
 * square root only when a direction or a real length is needed.
 */
#pragma once
// 2D vector value with public fields. operator== is approximate (the squared
// distance below kEpsilon^2, i.e. about 1e-5 apart), like the scripting side;
// Equals compares exactly (NaN equals NaN, as .NET does).

#include "kiln/base/Exceptions.h"
#include "kiln/engine/math/MathFormat.h"
#include "kiln/engine/math/Mathf.h"

#include <cmath>
#include <string>

namespace KilnEngine {

struct Vector2 {
    // Used in two ways: as a plain length limit in normalized, and squared in operator==.
    static constexpr float kEpsilon = 0.00001f;
    // Compared with the product of two lengths in Angle, not with one length. Two vectors 1e-7
    // long give 1e-14, so they still get a real angle.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector2 negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

    // Returns a reference, so v[1] = 3 writes y. An index other than 0 or 1 throws.
    constexpr float& operator[](int index) {
        switch (index) {
        case 0: return x;
        case 1: return y;
        default: throw System::ArgumentOutOfRangeException("Invalid Vector2 index " + std::to_string(index));
        }
    }
    // Borrows the switch of the non-const overload. The cast is harmless because the component is
    // only read and returned by value.
    constexpr float operator[](int index) const { return const_cast<Vector2&>(*this)[index]; }

    constexpr void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Vectors shorter than kEpsilon normalize to zero instead of blowing up.
    Vector2 normalized() const {
        // (3, 4) has length 5 and becomes (0.6, 0.8). A NaN length fails the comparison below, so
        // it also ends as zero.
        const float mag = magnitude();
        return mag > kEpsilon ? Vector2(x / mag, y / mag) : zero();
    }
    void Normalize() { *this = normalized(); }
    constexpr void Scale(const Vector2& scale) {
        x *= scale.x;
        y *= scale.y;
    }

    constexpr bool Equals(const Vector2& other) const { return Same(x, other.x) && Same(y, other.y); }
    std::string ToString() const { return ToString(2); }
    std::string ToString(int decimals) const {
        const float values[] = {x, y};
        return MathFormat::Tuple(values, 2, decimals);
    }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t outside 0 to 1 extrapolates: from 0 to 10, t = 1.5 gives 15 and t = -0.5 gives -5.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        const Vector2 to = target - current;
        const float sqrDistance = to.sqrMagnitude();
        // The zero test keeps the division below from being 0 / 0. The second test lands exactly
        // on the target when the step would reach or pass it. Squaring loses the sign, hence the
        // check for a non-negative delta: without it, -5 at distance 3 would pass as 9 <= 25 and
        // jump to the target.
        if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
            return target;
        // Unit direction times step: from (0, 0) towards (3, 4) with 2 gives (1.2, 1.6). A
        // negative delta moves away from the target.
        return current + to / std::sqrt(sqrDistance) * maxDistanceDelta;
    }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Unsigned angle in degrees; 0 when either vector is (nearly) zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        // One root of the product equals the product of both lengths and saves a second square
        // root.
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < kEpsilonNormalSqrt)
            return 0.0f;
        // Rounding can push the quotient slightly past 1 for parallel vectors, where acos would
        // return NaN.
        const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(cosine) * Mathf::Rad2Deg;
    }
    // Positive when `to` is counter-clockwise from `from`.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        // The 2D cross product supplies the sign: from (1, 0) to (0, 1) it is 1, giving +90;
        // swapped, it is -1.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    // Works per component, so the result can be neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static Vector2 ClampMagnitude(const Vector2& vector, float maxLength) {
        const float sqrMag = vector.sqrMagnitude();
        // Compares squares, so maxLength is expected to be non-negative. Shorter vectors, zero
        // included, skip the division and come back unchanged.
        if (sqrMag > maxLength * maxLength)
            return vector / std::sqrt(sqrMag) * maxLength;
        return vector;
    }
    // Zero when onNormal is zero.
    static constexpr Vector2 Project(const Vector2& vector, const Vector2& onNormal) {
        const float sqrMag = Dot(onNormal, onNormal);
        if (sqrMag < Mathf::Epsilon)
            return zero();
        // Dividing by the squared length makes the length of onNormal irrelevant: (3, 4) onto (2,
        // 0) is 6 / 4 = 1.5, times (2, 0), so (3, 0).
        return onNormal * (Dot(vector, onNormal) / sqrMag);
    }
    // normal must have unit length, since nothing here divides by it. (1, -1) against (0, 1) has
    // dot -1 and becomes (1, 1).
    static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    // Rotated a quarter turn counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& direction) { return {-direction.y, direction.x}; }

    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    // Component-wise, as the scripting side allows.
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
    constexpr Vector2& operator+=(const Vector2& b) { return *this = *this + b; }
    constexpr Vector2& operator-=(const Vector2& b) { return *this = *this - b; }
    constexpr Vector2& operator*=(float d) { return *this = *this * d; }
    constexpr Vector2& operator/=(float d) { return *this = *this / d; }
    // Not transitive, so unsuitable as a key comparison: x values 0, 0.8e-5 and 1.6e-5 match
    // pairwise in sequence, but the first and last differ. Equal infinities subtract to NaN and
    // compare unequal here, while Equals accepts them.
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy < kEpsilon * kEpsilon;
    }

private:
    // a != a holds only for NaN, so the second half matches NaN with NaN. Zero and negative zero
    // count as the same.
    static constexpr bool Same(float a, float b) { return a == b || (a != a && b != b); }
};

} // namespace KilnEngine

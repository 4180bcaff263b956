#pragma once
// Bounds: an axis-aligned box given by its centre and extents (half its
// size), as renderers, meshes and layout measure things. Encapsulate grows
// the box as it is, so a measurement starts from a box at its first point.
// operator== is approximate like Vector3's.

#include "kiln/engine/math/Vector3.h"

namespace KilnEngine {

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr void set_size(const Vector3& value) { extents = value * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetMinMax(const Vector3& minimum, const Vector3& maximum) {
        extents = (maximum - minimum) * 0.5f;
        center = minimum + extents;
    }
    // Grows to hold the point / the other box.
    constexpr void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    constexpr void Encapsulate(const Bounds& other) {
        Encapsulate(other.min());
        Encapsulate(other.max());
    }
    // Grows by `amount` in total along every axis (half on each side).
    constexpr void Expand(float amount) { extents = extents + Vector3(amount, amount, amount) * 0.5f; }
    constexpr void Expand(const Vector3& amount) { extents = extents + amount * 0.5f; }
    // Inclusive on every face.
    constexpr bool Contains(const Vector3& point) const {
        const Vector3 lo = min(), hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
               point.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& other) const {
        const Vector3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    constexpr Vector3 ClosestPoint(const Vector3& point) const { return Vector3::Min(Vector3::Max(point, min()), max()); }

    friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
        return a.center == b.center && a.extents == b.extents;
    }
};

} // namespace KilnEngine

#pragma once
// Ray: a half line from an origin along a direction of length 1 (a zero
// direction stays zero).

#include "kiln/engine/math/Vector3.h"

namespace KilnEngine {

struct Ray {
    Vector3 origin;
    Vector3 direction;

    constexpr Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace KilnEngine

#pragma once
// Vector2Int: a pair of integers (sizes and softness in whole pixels).

#include "kiln/engine/math/Vector2.h"

namespace KilnEngine {

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
    constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    static constexpr Vector2Int zero() { return {0, 0}; }
    static constexpr Vector2Int one() { return {1, 1}; }

    friend constexpr bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

} // namespace KilnEngine

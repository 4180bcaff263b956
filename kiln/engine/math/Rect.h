#pragma once
// Axis-aligned 2D rectangle: (x, y) is xMin/yMin, xMax = x + width. A negative
// width or height makes an inverted rect that contains and overlaps nothing,
// unless the allowInverse overloads are asked to order it first. Contains
// includes the min edges and excludes the max edges, so tiled rects never
// both claim a point. operator== is exact.

#include "kiln/engine/math/MathFormat.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

#include <string>

namespace KilnEngine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMin() const { return y; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    constexpr void Set(float newX, float newY, float newWidth, float newHeight) {
        x = newX;
        y = newY;
        width = newWidth;
        height = newHeight;
    }
    // Moving one edge keeps the opposite edge where it is.
    constexpr void SetXMin(float value) {
        const float oldMax = xMax();
        x = value;
        width = oldMax - x;
    }
    constexpr void SetXMax(float value) { width = value - x; }
    constexpr void SetYMin(float value) {
        const float oldMax = yMax();
        y = value;
        height = oldMax - y;
    }
    constexpr void SetYMax(float value) { height = value - y; }
    constexpr void SetMin(const Vector2& value) {
        SetXMin(value.x);
        SetYMin(value.y);
    }
    constexpr void SetMax(const Vector2& value) {
        SetXMax(value.x);
        SetYMax(value.y);
    }
    constexpr void SetPosition(const Vector2& value) {
        x = value.x;
        y = value.y;
    }
    constexpr void SetSize(const Vector2& value) {
        width = value.x;
        height = value.y;
    }
    // Keeps the size.
    constexpr void SetCenter(const Vector2& value) {
        x = value.x - width / 2.0f;
        y = value.y - height / 2.0f;
    }

    constexpr bool Contains(const Vector2& point) const {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    // z is ignored.
    constexpr bool Contains(const Vector3& point) const { return Contains(Vector2(point.x, point.y)); }
    constexpr bool Contains(const Vector3& point, bool allowInverse) const {
        return (allowInverse ? Ordered() : *this).Contains(point);
    }
    // Shared edges do not overlap.
    constexpr bool Overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
    }
    constexpr bool Overlaps(const Rect& other, bool allowInverse) const {
        return allowInverse ? Ordered().Overlaps(other.Ordered()) : Overlaps(other);
    }
    // Same area with non-negative width and height.
    constexpr Rect Ordered() const {
        return MinMaxRect(Mathf::Min(x, x + width), Mathf::Min(y, y + height), Mathf::Max(x, x + width),
                          Mathf::Max(y, y + height));
    }

    // Point for normalized coordinates (0,0 = (x, y), 1,1 = (xMax, yMax)), clamped to the rect.
    static constexpr Vector2 NormalizedToPoint(const Rect& rectangle, const Vector2& normalized) {
        return {Mathf::Lerp(rectangle.x, rectangle.xMax(), normalized.x),
                Mathf::Lerp(rectangle.y, rectangle.yMax(), normalized.y)};
    }
    // Normalized coordinates of a point, clamped to 0..1.
    static constexpr Vector2 PointToNormalized(const Rect& rectangle, const Vector2& point) {
        return {Mathf::InverseLerp(rectangle.x, rectangle.xMax(), point.x),
                Mathf::InverseLerp(rectangle.y, rectangle.yMax(), point.y)};
    }

    constexpr bool Equals(const Rect& other) const { return *this == other; }
    // "(x:0.00, y:0.00, width:1.00, height:1.00)"
    std::string ToString() const { return ToString(2); }
    std::string ToString(int decimals) const {
        return "(x:" + MathFormat::Fixed(x, decimals) + ", y:" + MathFormat::Fixed(y, decimals) +
               ", width:" + MathFormat::Fixed(width, decimals) + ", height:" + MathFormat::Fixed(height, decimals) +
               ")";
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace KilnEngine

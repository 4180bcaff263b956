/*
 * Holds the geometry and blending behind the gradient effects. An effect picks a direction,
 * optionally corrects it for the rectangle's shape, and builds one matrix from it; each vertex
 * then costs one product, whose result feeds a two-colour blend or Bilerp.
 */
#include "ui/gradient/UIGradientUtils.h"

#include "kiln/engine/math/Mathf.h"

#include <cmath>

using namespace KilnEngine;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Vectors no longer than this count as having no direction and are not normalised.
constexpr float kNoDirection = 0.00001f;

float Reciprocal(float size) { return size == 0.0f ? 0.0f : 1.0f / size; }

} // namespace

// Folds scaling to the rectangle, centring, rotation and the shift back by 0.5 into six numbers.
// For a rectangle at (-50, -20) sized 100 by 40 and direction (1, 0), the point (50, 20) gives
// 0.01 * 50 + 0.5 = 1 and 0.025 * 20 + 0.5 = 1.
UIGradientUtils::Matrix2x3 UIGradientUtils::LocalPositionMatrix(const Rect& rect, const Vector2& dir) {
    const float cos = dir.x, sin = dir.y;
    const float invW = Reciprocal(rect.width), invH = Reciprocal(rect.height);
    // A zero size keeps the fraction at 0, so a = b = -0.5 on that axis.
    const float fx = rect.width == 0.0f ? 0.0f : rect.x * invW;
    const float fy = rect.height == 0.0f ? 0.0f : rect.y * invH;
    Matrix2x3 m;
    m.m00 = cos * invW;
    // Stored positive because operator* subtracts this term.
    m.m01 = sin * invH;
    m.m02 = -(cos * (fx + 0.5f) - sin * (fy + 0.5f) - 0.5f);
    m.m10 = sin * invW;
    m.m11 = cos * invH;
    m.m12 = -(sin * (fx + 0.5f) + cos * (fy + 0.5f) - 0.5f);
    return m;
}

const std::array<Vector2, 4>& UIGradientUtils::VerticePositions() {
    static const std::array<Vector2, 4> s_Corners = {Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0)};
    return s_Corners;
}

Vector2 UIGradientUtils::RotationDir(float angle) {
    const float radians = angle * kDegreesToRadians;
    return {std::cos(radians), std::sin(radians)};
}

// Scales x by height over width and normalises again: in a 200 by 100 rectangle (0.707, 0.707)
// becomes about (0.447, 0.894).
Vector2 UIGradientUtils::CompensateAspectRatio(const Rect& rect, const Vector2& dir) {
    const float ratio = rect.width == 0.0f ? 0.0f : rect.height / rect.width;
    const Vector2 v(dir.x * ratio, dir.y);
    const float length = v.magnitude();
    // The zero vector makes LocalPositionMatrix map every point to (0.5, 0.5), a flat halfway
    // colour. The negated test catches NaN as well.
    if (!(length > kNoDirection)) return Vector2(0, 0);
    return Vector2(v.x / length, v.y / length);
}

// Blends along x within each pair first, then between the pairs along y, so a1 and a2 belong to y
// = 0 and b1 and b2 to y = 1.
Color UIGradientUtils::Bilerp(const Color& a1, const Color& a2, const Color& b1, const Color& b2, const Vector2& t) {
    const Color a = Color::LerpUnclamped(a1, a2, t.x);
    const Color b = Color::LerpUnclamped(b1, b2, t.x);
    return Color::LerpUnclamped(a, b, t.y);
}

void UIGradientUtils::Lerp(const UIVertex& a, const UIVertex& b, float t, UIVertex& c) {
    c.position = a.position + (b.position - a.position) * t;
    c.normal = a.normal + (b.normal - a.normal) * t;
    c.tangent = a.tangent + (b.tangent - a.tangent) * t;
    c.uv0 = a.uv0 + (b.uv0 - a.uv0) * t;
    c.uv1 = a.uv1 + (b.uv1 - a.uv1) * t;
    c.uv2 = a.uv2 + (b.uv2 - a.uv2) * t;
    c.uv3 = a.uv3 + (b.uv3 - a.uv3) * t;
    c.color = Color32::LerpUnclamped(a.color, b.color, t);
}

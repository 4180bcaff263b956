#pragma once
// UIGradientUtils: the maths the gradient effects share. A rectangle of zero
// width or height gives the fraction 0 along that axis (as InverseLerp does
// for equal ends), never a division by zero.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/UIVertex.h"

#include <array>

class UIGradientUtils {
public:
    struct Matrix2x3 {
        float m00 = 0, m01 = 0, m02 = 0, m10 = 0, m11 = 0, m12 = 0;
        KilnEngine::Vector2 operator*(const KilnEngine::Vector2& p) const {
            return {m00 * p.x - m01 * p.y + m02, m10 * p.x + m11 * p.y + m12};
        }
    };

    // Maps p to (dir.x*a - dir.y*b + 0.5, dir.y*a + dir.x*b + 0.5) with a, b
    // its fractions of the rectangle less 0.5; the second coordinate is a
    // two-colour gradient's parameter.
    static Matrix2x3 LocalPositionMatrix(const KilnEngine::Rect& rect, const KilnEngine::Vector2& dir);
    // The unit-quad corners of a quad's vertices 0..3: (0,1) (1,1) (1,0) (0,0).
    static const std::array<KilnEngine::Vector2, 4>& VerticePositions();
    // (cos, sin) of an angle in degrees.
    static KilnEngine::Vector2 RotationDir(float angle);
    static KilnEngine::Vector2 CompensateAspectRatio(const KilnEngine::Rect& rect, const KilnEngine::Vector2& dir);
    static float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : (v - a) / (b - a); }
    // Per channel, not clamped.
    static KilnEngine::Color Bilerp(const KilnEngine::Color& a1, const KilnEngine::Color& a2, const KilnEngine::Color& b1,
                                    const KilnEngine::Color& b2, const KilnEngine::Vector2& t);
    static void Lerp(const KilnEngine::UIVertex& a, const KilnEngine::UIVertex& b, float t, KilnEngine::UIVertex& c);

    // `gradient` times the vertex's own colour, written back as bytes.
    static KilnEngine::Color32 Tint(const KilnEngine::Color& gradient, const KilnEngine::Color32& vertex) {
        return KilnEngine::Color32(gradient * KilnEngine::Color(vertex));
    }
};

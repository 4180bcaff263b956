/*
 * Tints a mesh across x in two passes: the first finds the box around all vertices, the second
 * turns each x into a blend factor with the shared gradient matrix and multiplies the blended
 * colour into the vertex.
 */
#include "ui/gradient/HorizontalGradient.h"

#include "ui/ColorSetters.h"
#include "ui/gradient/UIGradientUtils.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <algorithm>

using namespace KilnEngine;

namespace UC::Gradient {

void HorizontalGradient::SetLeftColor(std::string_view hex) { Effects::SetColorFromHex(m_LeftColor, hex); }
void HorizontalGradient::SetLeftColor32(float r, float g, float b, float a) noexcept {
    m_LeftColor = Effects::ColorFromBytes(r, g, b, a);
}
void HorizontalGradient::SetRightColor(std::string_view hex) { Effects::SetColorFromHex(m_RightColor, hex); }
void HorizontalGradient::SetRightColor32(float r, float g, float b, float a) noexcept {
    m_RightColor = Effects::ColorFromBytes(r, g, b, a);
}

void HorizontalGradient::ModifyMesh(UI::VertexHelper& vertices) {
    if (!IsActive()) return;
    UIMeshStreams& mesh = vertices.streamsForWrite();
    const size_t count = mesh.vertexCount();
    // The bounds start from vertex 0, so an empty mesh has to leave before they are read.
    if (count == 0) return;
    float left = mesh.positions[0].x, right = left, bottom = mesh.positions[0].y, top = bottom;
    for (const Vector3& p : mesh.positions) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    m_RectCached = Rect::MinMaxRect(left, bottom, right, top);
    // Direction (0, -1) makes the second coordinate fall from 1 at the left edge to 0 at the
    // right: in a box from x 10 to 30, x 25 gives 0.25. A box of zero width gives 1, the left
    // colour, everywhere.
    const UIGradientUtils::Matrix2x3 local = UIGradientUtils::LocalPositionMatrix(m_RectCached, Vector2(0, -1));
    const Color span = m_LeftColor - m_RightColor;
    for (size_t i = 0; i < count; ++i) {
        const Vector3& p = mesh.positions[i];
        const float t = Mathf::Clamp01((local * Vector2(p.x, p.y)).y);
        mesh.colors[i] = UIGradientUtils::Tint(m_RightColor + span * t, mesh.colors[i]);
    }
}

} // namespace UC::Gradient

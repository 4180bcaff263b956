/*
 * Colours each quad from top to bottom by vertex index, so glyph size and place do not matter. The
 * constructor prepares the matrix once and each rebuild reuses it with the colours stored at that
 * time.
 */
#include "ui/gradient/VerticalGradient.h"

#include "ui/ColorSetters.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

namespace UC::Gradient {

// Over the unit square with direction (1, 0) the matrix is the identity, so a corner's y passes
// through unchanged as the blend factor.
VerticalGradient::VerticalGradient()
    : m_LocalPositionMatrix(UIGradientUtils::LocalPositionMatrix(Rect(0, 0, 1, 1), Vector2(1, 0))) {}

void VerticalGradient::SetTopColor(std::string_view hex) { Effects::SetColorFromHex(m_TopColor, hex); }
void VerticalGradient::SetTopColor32(float r, float g, float b, float a) noexcept {
    m_TopColor = Effects::ColorFromBytes(r, g, b, a);
}
void VerticalGradient::SetBottomColor(std::string_view hex) { Effects::SetColorFromHex(m_BottomColor, hex); }
void VerticalGradient::SetBottomColor32(float r, float g, float b, float a) noexcept {
    m_BottomColor = Effects::ColorFromBytes(r, g, b, a);
}

void VerticalGradient::ModifyMesh(UI::VertexHelper& vertices) {
    if (!IsActive()) return;
    UIMeshStreams& mesh = vertices.streamsForWrite();
    const auto& corners = UIGradientUtils::VerticePositions();
    const Color span = m_TopColor - m_BottomColor;
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        // Needs quads of four vertices starting at the top left: vertices 0 and 1 give 1, the top
        // colour, and 2 and 3 give 0, the bottom colour.
        const float t = Mathf::Clamp01((m_LocalPositionMatrix * corners[i % 4]).y);
        mesh.colors[i] = UIGradientUtils::Tint(m_BottomColor + span * t, mesh.colors[i]);
    }
}

} // namespace UC::Gradient

/*
 * Repeats a two-colour gradient on every quad: one matrix is built over the unit square, and each
 * vertex is looked up by its corner instead of its position.
 */
#include "ui/gradient/UITextGradient.h"

#include "ui/gradient/UIGradientUtils.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

void UITextGradient::ModifyMesh(UI::VertexHelper& vertices) {
    if (!isActiveAndEnabled()) return;
    UIMeshStreams& mesh = vertices.streamsForWrite();
    const UIGradientUtils::Matrix2x3 local =
        UIGradientUtils::LocalPositionMatrix(Rect(0, 0, 1, 1), UIGradientUtils::RotationDir(m_angle));
    const auto& corners = UIGradientUtils::VerticePositions();
    const Color span = m_color1 - m_color2;
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        // At angle 0, vertices 0 and 1 of a quad give 1 (colour 1), vertices 2 and 3 give 0
        // (colour 2).
        const float t = Mathf::Clamp01((local * corners[i % 4]).y);
        mesh.colors[i] = UIGradientUtils::Tint(m_color2 + span * t, mesh.colors[i]);
    }
}

/*
 * Blends four corner colours into a mesh with one bilinear formula and two sources for the
 * position in it. The base class measures each vertex against the graphic's rectangle; the text
 * variant ignores positions and goes by the vertex's index in its quad.
 */
#include "ui/gradient/UICornersGradient.h"

#include "ui/gradient/UIGradientUtils.h"

#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

void UICornersGradient::ModifyMesh(UI::VertexHelper& vertices) {
    if (!isActiveAndEnabled()) return;
    const Ref<UI::Graphic> target = graphic();
    const Ref<RectTransform> rectTransform = target ? target->rectTransform() : Ref<RectTransform>();
    const Rect rect = rectTransform ? rectTransform->rect() : Rect();
    // Direction (1, 0) leaves the axes unturned, so the product is the plain fraction along x and
    // y: with x -50 and width 100, a vertex at 75 gives 1.25.
    const UIGradientUtils::Matrix2x3 local = UIGradientUtils::LocalPositionMatrix(rect, Vector2(1, 0));
    UIMeshStreams& mesh = vertices.streamsForWrite();
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& p = mesh.positions[i];
        const Color c = UIGradientUtils::Bilerp(m_bottomLeftColor, m_bottomRightColor, m_topLeftColor, m_topRightColor,
                                                local * Vector2(p.x, p.y));
        mesh.colors[i] = UIGradientUtils::Tint(c, mesh.colors[i]);
    }
}

void UITextCornersGradient::ModifyMesh(UI::VertexHelper& vertices) {
    if (!isActiveAndEnabled()) return;
    const auto& corners = UIGradientUtils::VerticePositions();
    UIMeshStreams& mesh = vertices.streamsForWrite();
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        // Relies on four vertices per quad in the order of VerticePositions: vertex 6 is 6 % 4 =
        // 2, corner (1, 0), and gets the bottom-right colour.
        const Color c = UIGradientUtils::Bilerp(m_bottomLeftColor, m_bottomRightColor, m_topLeftColor, m_topRightColor,
                                                corners[i % 4]);
        mesh.colors[i] = UIGradientUtils::Tint(c, mesh.colors[i]);
    }
}

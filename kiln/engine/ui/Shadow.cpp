/*
 * Adds tinted, shifted copies of a mesh beneath the original by rewriting its vertex stream.
 * ModifyMesh reads the stream into m_Stream, ApplyShadow reworks it, and the result replaces the
 * mesh; setters call Refresh only on a real change.
 */
#include "kiln/engine/ui/Shadow.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/VertexHelper.h"

namespace KilnEngine::UI {

void Shadow::set_effectColor(const Color& value) {
    if (m_EffectColor.Equals(value)) return;
    m_EffectColor = value;
    Refresh();
}

void Shadow::set_effectDistance(const Vector2& value) {
    // Clamps before comparing, so asking for 900 when the distance is already 600 changes nothing.
    const Vector2 clamped(Mathf::Clamp(value.x, -MaxEffectDistance, MaxEffectDistance),
                          Mathf::Clamp(value.y, -MaxEffectDistance, MaxEffectDistance));
    if (m_EffectDistance.Equals(clamped)) return;
    m_EffectDistance = clamped;
    Refresh();
}

void Shadow::set_useGraphicAlpha(bool value) {
    if (m_UseGraphicAlpha == value) return;
    m_UseGraphicAlpha = value;
    Refresh();
}

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, const Color32& color, size_t start, size_t end, float x,
                         float y) {
    verts.reserve(verts.size() + (end - start));
    for (size_t i = start; i < end; ++i) {
        UIVertex copy = verts[i];
        verts.push_back(copy);
        // Taken after push_back, which could otherwise move the storage and invalidate the
        // reference.
        UIVertex& shadow = verts[i];
        shadow.position.x += x;
        shadow.position.y += y;
        Color32 tint = color;
        // Multiplies two 0..255 alphas and scales back, rounding down: 128 * 128 / 255 gives 64.
        if (m_UseGraphicAlpha) tint.a = static_cast<uint8_t>((static_cast<int>(tint.a) * copy.color.a) / 255);
        shadow.color = tint;
    }
}

void Shadow::ModifyMesh(VertexHelper& vertices) {
    if (!IsActive()) return;
    vertices.GetUIVertexStream(m_Stream);
    ApplyShadow(m_Stream, m_EffectColor, 0, m_Stream.size(), m_EffectDistance.x, m_EffectDistance.y);
    // Without this the stream would be added to the old mesh, which would then be drawn twice.
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(m_Stream);
}

void Outline::ModifyMesh(VertexHelper& vertices) {
    if (!IsActive()) return;
    vertices.GetUIVertexStream(m_Stream);
    const size_t original = m_Stream.size();
    const Vector2 d = effectDistance();
    const Color32 tint = effectColor();
    // Each pass shadows the original vertices, which move to the end.
    size_t start = 0, end = original;
    // With 6 vertices the passes cover 0-6, 6-12, 12-18 and 18-24. The stream ends at 30, with the
    // originals last and so on top.
    ApplyShadow(m_Stream, tint, start, end, d.x, d.y);
    start = end, end = m_Stream.size();
    ApplyShadow(m_Stream, tint, start, end, d.x, -d.y);
    start = end, end = m_Stream.size();
    ApplyShadow(m_Stream, tint, start, end, -d.x, d.y);
    start = end, end = m_Stream.size();
    ApplyShadow(m_Stream, tint, start, end, -d.x, -d.y);
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(m_Stream);
}

} // namespace KilnEngine::UI

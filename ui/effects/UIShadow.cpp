#include "ui/effects/UIShadow.h"

#include "ui/ColorSetters.h"

#include "kiln/engine/ui/VertexHelper.h"

#include <span>

using namespace KilnEngine;

namespace UC::UI_ {

void UIShadow::SetColor(std::string_view hex) { Effects::SetColorFromHex(ShadowColor, hex); }

namespace {

// The shadow's colour for every vertex alpha: the colour's own alpha times
// the vertex's, worked out once per pass instead of once per vertex (the
// same bytes a Color to Color32 conversion gives).
struct ShadowTint {
    explicit ShadowTint(const Color& color) : rgb(color) {
        for (int a = 0; a < 256; ++a)
            alpha[a] = Color32(Color(0, 0, 0, color.a * static_cast<float>(a) / 255.0f)).a;
    }
    void Apply(UIVertex& shadow, float x, float y) const {
        shadow.position.x += x;
        shadow.position.y += y;
        shadow.color = Color32(rgb.r, rgb.g, rgb.b, alpha[shadow.color.a]);
        shadow.uv3 = Vector4();
    }
    Color32 rgb;
    uint8_t alpha[256];
};

} // namespace

void UIShadow::ApplyShadow(std::vector<UIVertex>& verts, const Color& color, size_t start, size_t end, float x,
                           float y) {
    const size_t appended = verts.size();
    verts.resize(appended + (end - start));
    const ShadowTint tint(color);
    for (size_t i = start; i < end; ++i) {
        verts[appended + (i - start)] = verts[i];
        tint.Apply(verts[i], x, y);
    }
}

void UIShadow::ModifyMesh(UI::VertexHelper& vertices) {
    if (!IsActive()) return;
    // The tinted copy first, then the graphic, as ApplyShadow lays them
    // out. Both share the triangle list, so the mesh keeps its shared
    // corners (four a quad, not six) and its triangle stream is the
    // shadow's triangles, then the graphic's.
    const auto count = static_cast<size_t>(vertices.currentVertCount());
    // Grown only: a list shrunk and grown again would construct its tail anew each time.
    if (m_VetexList.size() < 2 * count) m_VetexList.resize(2 * count);
    const ShadowTint tint(ShadowColor);
    for (size_t i = 0; i < count; ++i) {
        UIVertex& original = m_VetexList[count + i];
        vertices.PopulateUIVertex(original, static_cast<int>(i));
        m_VetexList[i] = original;
        tint.Apply(m_VetexList[i], ShadowPos.x, ShadowPos.y);
    }
    m_Indices.assign(vertices.streams().indices.begin(), vertices.streams().indices.end());
    vertices.Clear();
    const std::span<const UIVertex> both(m_VetexList.data(), 2 * count);
    vertices.AddUIVertexStream(both.first(count), m_Indices);
    vertices.AddUIVertexStream(both.subspan(count), m_Indices);
}

} // namespace UC::UI_

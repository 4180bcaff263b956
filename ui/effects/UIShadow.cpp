#include "ui/effects/UIShadow.h"

#include "ui/ColorSetters.h"

#include "kiln/engine/ui/VertexHelper.h"

using namespace KilnEngine;

namespace UC::UI_ {

void UIShadow::SetColor(std::string_view hex) { Effects::SetColorFromHex(ShadowColor, hex); }

void UIShadow::ApplyShadow(std::vector<UIVertex>& verts, const Color& color, size_t start, size_t end, float x,
                           float y) {
    const size_t appended = verts.size();
    verts.resize(appended + (end - start));
    const Color32 tint = color;
    for (size_t i = start; i < end; ++i) {
        verts[appended + (i - start)] = verts[i];
        UIVertex& shadow = verts[i];
        shadow.position.x += x;
        shadow.position.y += y;
        const float alpha = color.a * static_cast<float>(shadow.color.a) / 255.0f;
        shadow.color = Color32(tint.r, tint.g, tint.b, Color32(Color(0, 0, 0, alpha)).a);
        shadow.uv3 = Vector4();
    }
}

void UIShadow::ModifyMesh(UI::VertexHelper& vertices) {
    if (!IsActive()) return;
    vertices.GetUIVertexStream(m_VetexList);
    ApplyShadow(m_VetexList, ShadowColor, 0, m_VetexList.size(), ShadowPos.x, ShadowPos.y);
    vertices.Clear();
    vertices.AddUIVertexTriangleStream(m_VetexList);
}

} // namespace UC::UI_

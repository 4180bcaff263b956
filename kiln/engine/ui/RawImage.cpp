/*
 * Shows a texture as one tinted quad. The setters only mark vertices or material dirty;
 * OnPopulateMesh later maps uvRect onto the pixel-adjusted rect, and mainTexture picks what the
 * quad samples. SetNativeSize instead writes to the RectTransform, so the size follows the texture
 * once, at the call.
 */
#include "kiln/engine/ui/RawImage.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/VertexHelper.h"

namespace KilnEngine::UI {

// Compares handles, so setting the same texture again causes no rebuild.
void RawImage::set_texture(const Ref<Texture2D>& value) {
    if (m_Texture.Handle() == value.Handle()) return;
    m_Texture = value;
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(const Rect& value) {
    if (m_UvRect == value) return;
    m_UvRect = value;
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    const Ref<Texture2D> shown = m_Texture;
    const Ref<RectTransform> rect = rectTransform();
    if (!shown || !rect) return;
    // A 256x128 texture with a uvRect 0.5 wide and 1 high gives 128x128.
    const int width = Mathf::RoundToInt(static_cast<float>(shown->width()) * m_UvRect.width);
    const int height = Mathf::RoundToInt(static_cast<float>(shown->height()) * m_UvRect.height);
    // With both anchors equal the parent's size drops out, so sizeDelta below is the size itself.
    rect->set_anchorMax(rect->anchorMin());
    rect->set_sizeDelta(Vector2(static_cast<float>(width), static_cast<float>(height)));
    SetAllDirty();
}

Ref<Texture2D> RawImage::mainTexture() const {
    if (m_Texture) return m_Texture;
    const Ref<Material> own = material();
    if (own && own->mainTexture()) return own->mainTexture();
    return Texture2D::whiteTexture();
}

void RawImage::OnPopulateMesh(VertexHelper& vertices) {
    vertices.Clear();
    const Rect r = GetPixelAdjustedRect();
    const Color32 tint = color();
    const Rect uv = m_UvRect;
    vertices.AddVert(Vector3(r.xMin(), r.yMin(), 0.0f), tint, Vector4(uv.xMin(), uv.yMin(), 0.0f, 0.0f));
    vertices.AddVert(Vector3(r.xMin(), r.yMax(), 0.0f), tint, Vector4(uv.xMin(), uv.yMax(), 0.0f, 0.0f));
    vertices.AddVert(Vector3(r.xMax(), r.yMax(), 0.0f), tint, Vector4(uv.xMax(), uv.yMax(), 0.0f, 0.0f));
    vertices.AddVert(Vector3(r.xMax(), r.yMin(), 0.0f), tint, Vector4(uv.xMax(), uv.yMin(), 0.0f, 0.0f));
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way.
    vertices.AddTriangle(0, 1, 2);
    vertices.AddTriangle(2, 3, 0);
}

} // namespace KilnEngine::UI

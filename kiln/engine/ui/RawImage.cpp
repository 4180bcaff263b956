#include "kiln/engine/ui/RawImage.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"

namespace KilnEngine::UI {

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
    const int width = Mathf::RoundToInt(static_cast<float>(shown->width()) * m_UvRect.width);
    const int height = Mathf::RoundToInt(static_cast<float>(shown->height()) * m_UvRect.height);
    rect->set_anchorMax(rect->anchorMin());
    rect->set_sizeDelta(Vector2(static_cast<float>(width), static_cast<float>(height)));
    SetAllDirty();
}

} // namespace KilnEngine::UI

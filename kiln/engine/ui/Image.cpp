#include "kiln/engine/ui/Image.h"

#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

#include <cmath>

namespace KilnEngine::UI {

void Image::set_sprite(const Ref<Sprite>& value) {
    if (m_Sprite.Handle() == value.Handle()) return;
    m_Sprite = value;
    SetAllDirty();
}

void Image::set_overrideSprite(const Ref<Sprite>& value) {
    if (m_OverrideSprite.Handle() == value.Handle()) return;
    m_OverrideSprite = value;
    SetAllDirty();
}

void Image::set_type(Type value) {
    if (m_Type == value) return;
    m_Type = value;
    SetVerticesDirty();
}

void Image::set_fillMethod(FillMethod value) {
    if (m_FillMethod == value) return;
    m_FillMethod = value;
    m_FillOrigin = 0; // origins are numbered per method
    SetVerticesDirty();
}

void Image::set_fillAmount(float value) {
    if (std::isnan(value)) return;
    value = Mathf::Clamp01(value);
    if (m_FillAmount == value) return;
    m_FillAmount = value;
    SetVerticesDirty();
}

void Image::set_fillOrigin(int value) {
    if (m_FillOrigin == value) return;
    m_FillOrigin = value;
    SetVerticesDirty();
}

void Image::set_fillClockwise(bool value) {
    if (m_FillClockwise == value) return;
    m_FillClockwise = value;
    SetVerticesDirty();
}

void Image::set_fillCenter(bool value) {
    if (m_FillCenter == value) return;
    m_FillCenter = value;
    SetVerticesDirty();
}

void Image::set_preserveAspect(bool value) {
    if (m_PreserveAspect == value) return;
    m_PreserveAspect = value;
    SetVerticesDirty();
}

float Image::pixelsPerUnit() const {
    const Ref<Sprite> shown = activeSprite();
    const float spritePixels = shown ? shown->pixelsPerUnit() : Sprite::DefaultPixelsPerUnit;
    const Ref<Canvas> owner = canvas();
    const float reference = owner ? owner->referencePixelsPerUnit() : Canvas::DefaultReferencePixelsPerUnit;
    return reference != 0.0f ? spritePixels / reference : spritePixels;
}

void Image::SetNativeSize() {
    const Ref<Sprite> shown = activeSprite();
    const Ref<RectTransform> rect = rectTransform();
    if (!shown || !rect) return;
    const float perUnit = pixelsPerUnit();
    if (!(perUnit > 0.0f)) return;
    const Rect pixels = shown->rect();
    rect->set_anchorMax(rect->anchorMin());
    rect->set_sizeDelta(Vector2(pixels.width / perUnit, pixels.height / perUnit));
    SetAllDirty();
}

} // namespace KilnEngine::UI

#include "kiln/engine/ui/Canvas.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"

#include <cmath>
#include <vector>

namespace KilnEngine {

void Canvas::set_renderMode(RenderMode value) {
    if (m_RenderMode == value) return;
    m_RenderMode = value;
    if (isActiveAndEnabled()) FitToScreen();
}

void Canvas::set_sortingOrder(int value) { m_SortingOrder = Mathf::Clamp(value, MinSortingOrder, MaxSortingOrder); }

void Canvas::set_sortingLayerName(std::string value) {
    m_SortingLayerName = value.empty() ? std::string(DefaultSortingLayerName) : std::move(value);
}

void Canvas::set_scaleFactor(float value) {
    if (!std::isfinite(value) || value <= 0.0f)
        throw System::ArgumentOutOfRangeException("Canvas scaleFactor must be a finite number above 0, not " +
                                                  std::to_string(value));
    m_ScaleFactor = value;
    if (isActiveAndEnabled()) FitToScreen();
}

bool Canvas::isRootCanvas() const {
    const SceneObject* owner = Owner();
    for (const SceneObject* node = owner ? owner->RawParent() : nullptr; node; node = node->RawParent()) {
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            const auto* canvas = dynamic_cast<const Canvas*>(node->RawComponent(i));
            if (canvas && canvas->enabled()) return false;
        }
    }
    return true;
}

Ref<Canvas> Canvas::rootCanvas() const {
    const Canvas* top = this;
    const SceneObject* owner = Owner();
    for (const SceneObject* node = owner ? owner->RawParent() : nullptr; node; node = node->RawParent()) {
        for (size_t i = 0; i < node->GetComponentCount(); ++i) {
            const auto* canvas = dynamic_cast<const Canvas*>(node->RawComponent(i));
            if (canvas && canvas->enabled()) {
                top = canvas;
                break;
            }
        }
    }
    return Ref<Canvas>(const_cast<Canvas*>(top));
}

Ref<RectTransform> Canvas::rectTransform() const {
    const SceneObject* owner = Owner();
    return owner ? Ref<RectTransform>(dynamic_cast<RectTransform*>(owner->RawTransform())) : Ref<RectTransform>();
}

void Canvas::ForceUpdateCanvases() {
    for (const Ref<Canvas>& canvas : Object::FindObjectsOfType<Canvas>())
        if (Canvas* live = canvas.TryGet()) live->FitToScreen();
}

void Canvas::Awake() { RectTransform::Ensure(Owner()); }

void Canvas::OnEnable() { FitToScreen(); }

void Canvas::FitToScreen() {
    if (m_RenderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    Ref<RectTransform> rect = rectTransform();
    if (!rect) return;
    const Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    rect->set_anchorMin(Vector2::zero());
    rect->set_anchorMax(Vector2::zero());
    rect->set_pivot(Vector2(0.5f, 0.5f));
    rect->set_sizeDelta(screen * (1.0f / m_ScaleFactor));
    rect->set_localScale(Vector3(m_ScaleFactor, m_ScaleFactor, m_ScaleFactor));
    rect->set_rotation(Quaternion::identity());
    rect->set_position(Vector3(screen.x * 0.5f, screen.y * 0.5f, 0.0f));
}

} // namespace KilnEngine

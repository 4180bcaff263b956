/*
 * Keeps a value between a minimum and a maximum and shows it through a fill rect, a handle rect or
 * both. Set is the gate for changes: it clamps, rounds if asked, redraws and notifies. Drawing
 * goes from the value through normalizedValue to anchors; input goes the other way, from a screen
 * point through UpdateDrag to set_normalizedValue. A press decides with m_Offset whether the
 * handle was grabbed, and later drags rely on that offset.
 */
#include "kiln/engine/ui/Slider.h"

#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"

#include <cmath>

namespace KilnEngine::UI {

// m_OnValueChanged and m_Offset are not in the list, so a copy starts with an empty event and no
// grab offset. A new setting has to be added here by hand or copies lose it.
Slider::Slider(const Slider& other)
    : Selectable(other),
      m_MinValue(other.m_MinValue),
      m_MaxValue(other.m_MaxValue),
      m_Value(other.m_Value),
      m_WholeNumbers(other.m_WholeNumbers),
      m_Direction(other.m_Direction),
      m_FillRect(other.m_FillRect),
      m_HandleRect(other.m_HandleRect) {}

float Slider::ClampValue(float input) const {
    float clamped = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    if (m_WholeNumbers) clamped = Mathf::Round(clamped);
    return clamped;
}

void Slider::Set(float input, bool sendCallback) {
    if (std::isnan(input)) return;
    const float next = ClampValue(input);
    // Compares after clamping and rounding, so with whole numbers an input of 3.2 on a value of 3
    // raises no event.
    if (m_Value == next) return;
    m_Value = next;
    UpdateVisuals();
    if (sendCallback) m_OnValueChanged.Invoke(next);
}

void Slider::set_minValue(float value) {
    if (std::isnan(value) || m_MinValue == value) return;
    m_MinValue = value;
    // Pulls the value into the new range and notifies if that moved it: in 0..10, raising the
    // minimum to 5 turns 2 into 5.
    Set(m_Value, true);
    // Needed even if the value stayed the same, since its relative position shifts: 8 in 0..10
    // sits at 0.8, but in 5..10 at 0.6.
    UpdateVisuals();
}

void Slider::set_maxValue(float value) {
    if (std::isnan(value) || m_MaxValue == value) return;
    m_MaxValue = value;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool value) {
    if (m_WholeNumbers == value) return;
    m_WholeNumbers = value;
    // Switching rounding on may change the value, 2.6 becoming 3; switching it off keeps the
    // rounded number.
    Set(m_Value, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range has no meaningful position, so it reads as the start and the division by its
    // width is avoided.
    if (Mathf::Approximately(m_MinValue, m_MaxValue)) return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, m_Value);
}

void Slider::set_normalizedValue(float value) { set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value)); }

void Slider::set_direction(Direction value) {
    if (m_Direction == value) return;
    m_Direction = value;
    UpdateVisuals();
}

void Slider::set_fillRect(const Ref<RectTransform>& value) {
    m_FillRect = value;
    UpdateVisuals();
}

void Slider::set_handleRect(const Ref<RectTransform>& value) {
    m_HandleRect = value;
    UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings the stored value into range without telling listeners. The redraw below is still
    // needed, because Set returns early when nothing changed.
    Set(m_Value, false);
    UpdateVisuals();
}

int Slider::axis() const noexcept {
    return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1;
}

bool Slider::reverseValue() const noexcept {
    return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
}

bool Slider::MayDrag(const EventSystems::PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && IsPrimary(eventData);
}

namespace {
// Gives the rect that the anchors are relative to, which is the track the pointer is measured
// against.
Ref<RectTransform> ParentRect(const Ref<RectTransform>& rect) {
    if (!rect) return nullptr;
    const SceneObject* parent = rect->Owner() ? rect->Owner()->RawParent() : nullptr;
    return RectTransform::Of(parent);
}
} // namespace

void Slider::UpdateDrag(const EventSystems::PointerEventData& eventData, const Ref<Camera>& camera) {
    // The handle's track wins when both rects are set; the fill's parent serves sliders without a
    // handle.
    Ref<RectTransform> clickRect = ParentRect(m_HandleRect);
    if (!clickRect) clickRect = ParentRect(m_FillRect);
    if (!clickRect) return;
    const Rect area = clickRect->rect();
    const int a = axis();
    // Written as a negated test so that a NaN size is rejected along with zero and negative ones.
    if (!(area.size()[a] > 0.0f)) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData.position, camera, local))
        return;
    local -= area.position();
    // Measured from the track's lower corner, less the grab offset. At 150 on a 200 wide track t
    // is 0.75, so a 0..10 range gives 7.5, or 2.5 when reversed.
    const float t = Mathf::Clamp01((local - m_Offset)[a] / area.size()[a]);
    set_normalizedValue(reverseValue() ? 1.0f - t : t);
}

void Slider::OnPointerDown(EventSystems::PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    // Clears the offset of the previous press; otherwise a click on the track would land beside
    // the pointer.
    m_Offset = Vector2::zero();
    Vector2 local;
    if (m_HandleRect && ParentRect(m_HandleRect) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData.pointerPressRaycast.screenPosition,
                                                           eventData.enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(
            m_HandleRect, eventData.pointerPressRaycast.screenPosition, eventData.pressEventCamera(), local)) {
        // A press on the handle only remembers where it was grabbed, so the value does not jump
        // until a drag follows. A press elsewhere moves the value to the pointer at once.
        m_Offset = local;
    } else {
        UpdateDrag(eventData, eventData.pressEventCamera());
    }
}

void Slider::OnPointerUp(EventSystems::PointerEventData& eventData) { Selectable::OnPointerUp(eventData); }

void Slider::OnDrag(EventSystems::PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    UpdateDrag(eventData, eventData.pressEventCamera());
}

void Slider::OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) {
    // Lets a drag begin with the first movement, so small adjustments are not swallowed by the
    // threshold.
    eventData.useDragThreshold = false;
}

void Slider::UpdateVisuals() {
    const int axis = this->axis();
    const bool reverse = reverseValue();
    const float t = normalizedValue();
    if (RectTransform* fill = m_FillRect.TryGet()) {
        Vector2 anchorMin = Vector2::zero();
        Vector2 anchorMax = Vector2::one();
        const SceneObject* owner = fill->Owner();
        Ref<Image> image = owner ? owner->GetComponent<Image>() : Ref<Image>();
        // A filled image is stretched over its whole parent and cropped by fillAmount. Other fills
        // are resized through one anchor: at t = 0.25 they span 0 to 0.25, or 0.75 to 1 when
        // reversed.
        if (image && image->type() == Image::Type::Filled) {
            image->set_fillAmount(t);
        } else if (reverse) {
            anchorMin[axis] = 1.0f - t;
        } else {
            anchorMax[axis] = t;
        }
        fill->set_anchorMin(anchorMin);
        fill->set_anchorMax(anchorMax);
    }
    if (RectTransform* handle = m_HandleRect.TryGet()) {
        Vector2 anchorMin = Vector2::zero();
        Vector2 anchorMax = Vector2::one();
        // Both anchors meet in one point along the axis, so the handle moves without being
        // stretched; across the axis it still spans the parent.
        anchorMin[axis] = anchorMax[axis] = reverse ? 1.0f - t : t;
        handle->set_anchorMin(anchorMin);
        handle->set_anchorMax(anchorMax);
    }
}

void Slider::RemapReferences(const ObjectRemap& remap) {
    // The base class remaps its own target graphic, so it has to be called as well.
    Selectable::RemapReferences(remap);
    m_FillRect = remap(m_FillRect);
    m_HandleRect = remap(m_HandleRect);
}

} // namespace KilnEngine::UI

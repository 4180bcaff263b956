/*
 * Maps a 0..1 value to the anchors of a handle inside its parent rect, and maps presses and drags
 * back to a value. The press and drag handlers filter through MayDrag, convert the screen position
 * to local coordinates and end in set_value, so input and code share one route: Set clamps,
 * compares, redraws and notifies. m_Value keeps the clamped but unsnapped number; value() snaps it
 * on each read. OnBeginDrag has to run before OnDrag, since it records the grab offset that
 * UpdateDrag subtracts.
 */
#include "kiln/engine/ui/Scrollbar.h"

#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"

#include <cmath>

namespace KilnEngine::UI {

// m_Offset is left out because it belongs to a drag in progress on the source.
Scrollbar::Scrollbar(const Scrollbar& other)
    : Selectable(other), m_HandleRect(other.m_HandleRect), m_Direction(other.m_Direction), m_Value(other.m_Value),
      m_Size(other.m_Size), m_NumberOfSteps(other.m_NumberOfSteps) {}

float Scrollbar::value() const {
    float v = m_Value;
    // Both ends count as steps, hence the minus one: 5 steps and 0.3 give Round(1.2) / 4 = 0.25.
    // Testing for more than 1 also keeps the divisor above zero.
    if (m_NumberOfSteps > 1) v = Mathf::Round(v * static_cast<float>(m_NumberOfSteps - 1)) /
                                 static_cast<float>(m_NumberOfSteps - 1);
    return v;
}

void Scrollbar::Set(float input, bool sendCallback) {
    if (std::isnan(input)) return;
    const float before = value();
    m_Value = Mathf::Clamp01(input);
    // Compares snapped values, so a move within one step stores m_Value but neither redraws nor
    // notifies: with 5 steps, 0.3 and 0.35 both read as 0.25.
    if (before == value()) return;
    UpdateVisuals();
    if (sendCallback) m_OnValueChanged.Invoke(value());
}

void Scrollbar::set_size(float value) {
    if (std::isnan(value)) return;
    const float next = Mathf::Clamp01(value);
    if (next == m_Size) return;
    m_Size = next;
    UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int value) {
    if (value == m_NumberOfSteps) return;
    m_NumberOfSteps = value;
    Set(m_Value, true);
    UpdateVisuals();
}

void Scrollbar::set_direction(Direction value) {
    if (value == m_Direction) return;
    m_Direction = value;
    UpdateVisuals();
}

void Scrollbar::set_handleRect(const Ref<RectTransform>& value) {
    m_HandleRect = value;
    UpdateVisuals();
}

int Scrollbar::axis() const noexcept {
    return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1;
}

bool Scrollbar::reverseValue() const noexcept {
    return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = m_HandleRect.TryGet();
    if (!handle) return;
    Vector2 anchorMin = Vector2::zero();
    Vector2 anchorMax = Vector2::one();
    // The handle can travel only the part of the track it does not cover. Value 0.25 with size 0.2
    // gives 0.25 * 0.8 = 0.2, so the anchors span 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    const float movement = Mathf::Clamp01(value()) * (1.0f - m_Size);
    const int a = axis();
    if (reverseValue()) {
        anchorMin[a] = 1.0f - movement - m_Size;
        anchorMax[a] = 1.0f - movement;
    } else {
        anchorMin[a] = movement;
        anchorMax[a] = movement + m_Size;
    }
    handle->set_anchorMin(anchorMin);
    handle->set_anchorMax(anchorMax);
}

Ref<RectTransform> Scrollbar::ContainerRect() const {
    if (!m_HandleRect || !m_HandleRect->Owner()) return nullptr;
    return RectTransform::Of(m_HandleRect->Owner()->RawParent());
}

bool Scrollbar::MayDrag(const EventSystems::PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && IsPrimary(eventData);
}

void Scrollbar::OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Scrollbar::OnPointerDown(EventSystems::PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    Selectable::OnPointerDown(eventData);
    if (!m_HandleRect ||
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData.position,
                                                           eventData.enterEventCamera()))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return;
    const float toward = local[axis()];
    // The sign tells on which side of the handle's local origin the press fell; a reversed
    // direction flips it. From 0.5 with size 0.2, a press to the left gives 0.3 for LeftToRight
    // and 0.7 for RightToLeft.
    const float step = toward < 0.0f ? -m_Size : m_Size;
    set_value(m_Value + (reverseValue() ? -step : step));
}

void Scrollbar::OnBeginDrag(EventSystems::PointerEventData& eventData) {
    if (!MayDrag(eventData) || !ContainerRect()) return;
    m_Offset = Vector2::zero();
    Vector2 local;
    // Uses the press position, since the pointer may have moved before the drag began. If the
    // press missed the handle, the offset stays zero and the handle centres on the pointer.
    const Vector2 pressed = eventData.pointerPressRaycast.screenPosition;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, pressed, eventData.enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, pressed, eventData.pressEventCamera(),
                                                                 local))
        m_Offset = local - m_HandleRect->rect().center();
}

void Scrollbar::OnDrag(EventSystems::PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(const EventSystems::PointerEventData& eventData) {
    const Ref<RectTransform> container = ContainerRect();
    if (!container) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(container, eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return;
    const Rect area = container->rect();
    const Vector2 handleCenter = local - m_Offset - area.position();
    // Size minus sizeDelta is the span given by the anchors, so half of it leads from the centre
    // to the span's lower corner. On a 200 wide track with size 0.2, a centre at 100 gives corner
    // 80, and 80 / 160 = 0.5.
    const Vector2 handleCorner = handleCenter - (m_HandleRect->rect().size() - m_HandleRect->sizeDelta()) * 0.5f;
    const int a = axis();
    const float remaining = area.size()[a] * (1.0f - m_Size);
    // A handle that fills the track has nowhere to go, and dividing by zero must be avoided.
    if (remaining <= 0.0f) return;
    const float t = Mathf::Clamp01(handleCorner[a] / remaining);
    set_value(reverseValue() ? 1.0f - t : t);
}

void Scrollbar::RemapReferences(const ObjectRemap& remap) {
    Selectable::RemapReferences(remap);
    m_HandleRect = remap(m_HandleRect);
}

} // namespace KilnEngine::UI

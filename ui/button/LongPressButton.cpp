/*
 * Times a press with two flags. _pressed means the timer is running, and _handled means the long
 * press has fired, so the release and click that follow are kept from the base button until the
 * next left press resets it.
 */
#include "ui/button/LongPressButton.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/eventsystems/PointerEventData.h"

namespace UC {

using namespace KilnEngine;
using EventSystems::PointerEventData;

void LongPressButton::OnPointerDown(PointerEventData& eventData) {
    Button::OnPointerDown(eventData);
    if (eventData.button != PointerEventData::InputButton::Left) return;
    _pressed = true;
    _handled = false;
    _pressedTime = Time::realtimeSinceStartup();
}

void LongPressButton::Update() {
    // With the default 0.9, a press at 10.0 fires in the first frame at or after 10.9.
    if (!_pressed || Time::realtimeSinceStartup() - _pressedTime < LongPressDuration) return;
    // Cleared before the listeners run, so one press fires once.
    _pressed = false;
    _handled = true;
    InstantClearState();
    if (_onLongPress) _onLongPress->Invoke();
}

void LongPressButton::OnPointerUp(PointerEventData& eventData) {
    if (!_handled) Button::OnPointerUp(eventData);
    _pressed = false;
}

void LongPressButton::OnPointerExit(PointerEventData& eventData) {
    Button::OnPointerExit(eventData);
    _pressed = false;
}

void LongPressButton::OnPointerClick(PointerEventData& eventData) {
    if (_handled) return;
    Button::OnPointerClick(eventData);
}

void LongPressButton::OnDestroy() {
    Button::OnDestroy();
    if (_onLongPress) _onLongPress->RemoveAllListeners();
}

} // namespace UC

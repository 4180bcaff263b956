/*
 * Keeps optional objects in step with a toggle's value and tints a graphic while the toggle is
 * pressed. Awake, OnEnable, the value listener and SetIsOnWithoutNotify each go through
 * OnStateChanged to switch the objects. The tint runs apart from that: a press starts a coroutine
 * held in _tween, and a release, or disabling while it runs, stops it and restores _srcColor.
 */
#include "ui/widgets/SimpleToggle.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/ToggleGroup.h"

#include <algorithm>

namespace UC {

using namespace KilnEngine;

void SimpleToggle::OnStateChanged(bool isOn) {
    if (ActiveState) ActiveState->SetActive(isOn);
    if (DeActiveState) DeActiveState->SetActive(!isOn);
    if (BindedObj) BindedObj->SetActive(isOn);
}

SimpleToggle::SimpleToggle(const SimpleToggle& other)
    : Toggle(other),
      ActiveState(other.ActiveState),
      DeActiveState(other.DeActiveState),
      BindedObj(other.BindedObj),
      _colorTint(other._colorTint),
      _color(other._color),
      _tweenGraphic(other._tweenGraphic),
      _srcColor(other._srcColor) {
    // The source's listener refers to the source, so if the base copy carried it over, changing
    // this toggle would switch the objects by the wrong toggle's handler. The copy adds its own
    // listener in Awake.
    if (!other.m_StateListener.IsNull()) onValueChanged().RemoveListener(other.m_StateListener);
}

void SimpleToggle::Awake() {
    Toggle::Awake();
    OnStateChanged(isOn());
    // Kept in a member so that a copy can find and remove it.
    m_StateListener = UI::Toggle::ToggleEvent::Listener([self = Ref<SimpleToggle>(this)](bool on) {
        if (self) self->OnStateChanged(on);
    });
    onValueChanged().AddListener(m_StateListener);
    // Read before any press can tint the graphic, as this is the colour StopTint goes back to.
    if (_tweenGraphic && _colorTint) _srcColor = _tweenGraphic->color();
}

void SimpleToggle::OnEnable() {
    Toggle::OnEnable();
    OnStateChanged(isOn());
}

void SimpleToggle::SetIsOnWithoutNotify(bool value) {
    if (value) {
        if (const Ref<UI::ToggleGroup> owner = group()) {
            for (const Ref<UI::Toggle>& toggle : owner->ActiveToggles()) {
                auto* simple = dynamic_cast<SimpleToggle*>(toggle.TryGet());
                if (!simple) continue;
                // Passing false skips the group branch, so the calls go no deeper than this.
                simple->SetIsOnWithoutNotify(false);
                simple->OnStateChanged(isOn());
            }
        }
    }
    Toggle::SetIsOnWithoutNotify(value);
    OnStateChanged(isOn());
}

Routine SimpleToggle::Tint(Color target, float duration) {
    float remaining = duration;
    // A duration of zero or less never enters the loop, so the division below is never by zero.
    while (remaining > 0.0f) {
        remaining -= Time::deltaTime();
        const float t = std::clamp(1.0f - remaining / duration, 0.0f, 1.0f);
        // Blends from the current colour, not the first one, so it runs ahead of a straight fade:
        // steps at t 0.25 and 0.5 cover 0.25 and then 0.625 of the way. The last step has t at 1
        // and lands on the target.
        if (_tweenGraphic) _tweenGraphic->set_color(Color::Lerp(_tweenGraphic->color(), target, t));
        co_await NextFrame{};
    }
}

void SimpleToggle::StopTint() {
    _tween.Stop();
    _tween = nullptr;
    if (_tweenGraphic) _tweenGraphic->set_color(_srcColor);
}

void SimpleToggle::OnPointerDown(EventSystems::PointerEventData& eventData) {
    Toggle::OnPointerDown(eventData);
    if (_colorTint && _tweenGraphic) _tween = StartCoroutine(Tint(_color, kTintSeconds));
}

void SimpleToggle::OnPointerUp(EventSystems::PointerEventData& eventData) {
    Toggle::OnPointerUp(eventData);
    if (_colorTint && _tweenGraphic) StopTint();
}

void SimpleToggle::OnDisable() {
    Toggle::OnDisable();
    // Without this, a toggle disabled in mid-fade would keep a half-tinted colour.
    if (_tween.IsRunning()) StopTint();
}

void SimpleToggle::OnDestroy() {
    Toggle::OnDestroy();
    // Removes the listeners other code added too, not just m_StateListener.
    onValueChanged().RemoveAllListeners();
}

} // namespace UC

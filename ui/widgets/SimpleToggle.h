#pragma once
// UC.SimpleToggle: a toggle that shows ActiveState and BindedObj while on
// and DeActiveState while off, and tints a graphic while pressed (toward
// the pressed colour over 0.1 s; restored at once on release or disable).
//
// SetIsOnWithoutNotify(true) in a group first switches every on
// SimpleToggle of the group off by this same operation and shows their state
// for this toggle's value at that moment, so they show off at once even
// while a group without switch-off still holds them on until it switches
// them off silently. No value-changed listener runs.

#include "kiln/engine/Routine.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/Toggle.h"

namespace KilnEngine::UI {
class Graphic;
}

namespace UC {

class SimpleToggle : public KilnEngine::UI::Toggle {
public:
    static constexpr const char* TypeName = "UC.SimpleToggle";
    static constexpr float kTintSeconds = 0.1f;

    SimpleToggle() = default;
    // The copied value-changed event holds the original's state listener:
    // the copy drops it and adds its own when it wakes.
    SimpleToggle(const SimpleToggle& other);

    KilnEngine::Ref<KilnEngine::SceneObject> ActiveState;
    KilnEngine::Ref<KilnEngine::SceneObject> DeActiveState;
    KilnEngine::Ref<KilnEngine::SceneObject> BindedObj;
    bool _colorTint = false;
    KilnEngine::Color _color = KilnEngine::Color::white();
    KilnEngine::Ref<KilnEngine::UI::Graphic> _tweenGraphic;

    void SetIsOnWithoutNotify(bool value);
    void OnStateChanged(bool isOn);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override;

private:
    KilnEngine::Routine Tint(KilnEngine::Color target, float duration);
    void StopTint();

    KilnEngine::Color _srcColor = KilnEngine::Color::white();
    KilnEngine::Coroutine _tween;
    KilnEngine::UI::Toggle::ToggleEvent::Listener m_StateListener;
};

} // namespace UC

#pragma once
// Toggle: an on/off control. A primary click (or submit) flips isOn while
// it is active and interactable; setting isOn raises onValueChanged with
// the new value when it changed, SetIsOnWithoutNotify never does. The
// graphic (a check mark) fades in when on and out when off (at once with
// toggleTransition None).
//
// In a ToggleGroup, a toggle switched on switches the group's others off
// (silently when it was itself set silently), and a group that doesn't
// allow switching off keeps its last toggle on.

#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/ui/Selectable.h"

namespace KilnEngine::UI {

class ToggleGroup;

class Toggle : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Toggle";
    static constexpr float kFadeDuration = 0.1f;

    enum class ToggleTransition { None = 0, Fade = 1 };
    class ToggleEvent : public Events::KilnEvent<bool> {};

    Toggle() = default;
    // Copies start without run-time listeners (see Button).
    Toggle(const Toggle& other);
    ~Toggle() override;

    bool isOn() const noexcept { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleTransition toggleTransition() const noexcept { return m_ToggleTransition; }
    void set_toggleTransition(ToggleTransition value) noexcept { m_ToggleTransition = value; }
    Ref<Graphic> graphic() const { return m_Graphic; }
    void set_graphic(const Ref<Graphic>& value);
    Ref<ToggleGroup> group() const { return m_Group; }
    void set_group(const Ref<ToggleGroup>& value);

    ToggleEvent& onValueChanged() noexcept { return m_OnValueChanged; }
    const ToggleEvent& onValueChanged() const noexcept { return m_OnValueChanged; }
    void set_onValueChanged(ToggleEvent value) { m_OnValueChanged = std::move(value); }

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

protected:
    virtual void Set(bool value, bool sendCallback);
    void RemapReferences(const ObjectRemap& remap) override;

private:
    friend class ToggleGroup;
    void InternalToggle();
    void PlayEffect(bool instant);
    void SetToggleGroup(const Ref<ToggleGroup>& newGroup, bool setMemberValue);

    bool m_IsOn = false;
    ToggleTransition m_ToggleTransition = ToggleTransition::Fade;
    Ref<Graphic> m_Graphic;
    Ref<ToggleGroup> m_Group;
    ToggleEvent m_OnValueChanged;
};

} // namespace KilnEngine::UI

/*
 * Holds an on/off value and keeps a graphic's alpha and a ToggleGroup in step with it. Clicks and
 * submits pass through InternalToggle to Set, which stores the value, lets the group respond,
 * starts the fade and raises the event last. Membership follows activity: the toggle registers in
 * OnEnable and unregisters in OnDisable, while m_Group remembers the group in between.
 */
#include "kiln/engine/ui/Toggle.h"

#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/ToggleGroup.h"

namespace KilnEngine::UI {

Toggle::Toggle(const Toggle& other)
    : Selectable(other), m_IsOn(other.m_IsOn), m_ToggleTransition(other.m_ToggleTransition),
      m_Graphic(other.m_Graphic), m_Group(other.m_Group) {}

// An engine reset frees objects without their hooks.
Toggle::~Toggle() {
    if (ToggleGroup* group = m_Group.TryGet()) group->Forget(this);
}

void Toggle::set_graphic(const Ref<Graphic>& value) {
    m_Graphic = value;
    PlayEffect(true);
}

void Toggle::set_group(const Ref<ToggleGroup>& value) {
    SetToggleGroup(value, true);
    PlayEffect(true);
}

void Toggle::SetToggleGroup(const Ref<ToggleGroup>& newGroup, bool setMemberValue) {
    const Ref<Toggle> self(this);
    if (ToggleGroup* old = m_Group.TryGet()) old->UnregisterToggle(self);
    // With false only the registration changes: OnDisable passes null to leave the group, and
    // OnEnable can still rejoin through the kept m_Group.
    if (setMemberValue) m_Group = newGroup;
    ToggleGroup* group = newGroup.TryGet();
    if (group && IsActive()) {
        // Registering has to come first, since NotifyToggleOn throws for a toggle missing from the
        // group's list.
        group->RegisterToggle(self);
        if (m_IsOn) group->NotifyToggleOn(self);
    }
}

void Toggle::Set(bool value, bool sendCallback) {
    if (m_IsOn == value) return;
    // Stored before the group is told. When A goes on while B is on, B's nested Set(false) already
    // finds A on through AnyTogglesOn, so B may go off.
    m_IsOn = value;
    ToggleGroup* group = m_Group.TryGet();
    if (group && group->isActiveAndEnabled() && IsActive()) {
        // Switching off the only toggle that is on leaves AnyTogglesOn false, so without
        // allowSwitchOff it is put back on.
        if (m_IsOn || (!group->AnyTogglesOn() && !group->allowSwitchOff())) {
            m_IsOn = true;
            group->NotifyToggleOn(Ref<Toggle>(this), sendCallback);
        }
    }
    PlayEffect(m_ToggleTransition == ToggleTransition::None);
    // Toggles switched off by the group have raised their own events by now, so listeners here see
    // the group after the switch.
    if (sendCallback) m_OnValueChanged.Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant) {
    Graphic* graphic = m_Graphic.TryGet();
    if (!graphic) return;
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeDuration, true);
}

void Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return;
    set_isOn(!m_IsOn);
}

void Toggle::OnPointerClick(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData)) return;
    InternalToggle();
}

void Toggle::OnSubmit(EventSystems::BaseEventData&) { InternalToggle(); }

void Toggle::OnEnable() {
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start() { PlayEffect(true); }

void Toggle::RemapReferences(const ObjectRemap& remap) {
    Selectable::RemapReferences(remap);
    m_Graphic = remap(m_Graphic);
    m_Group = remap(m_Group);
}

} // namespace KilnEngine::UI

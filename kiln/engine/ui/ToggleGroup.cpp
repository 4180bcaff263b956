/*
 * Keeps the registered toggles in order of registration and steers them towards one being on.
 * Toggle::Set calls NotifyToggleOn, which switches the others off through their own setters, and
 * those call back into this group. EnsureValidState applies the same rule when the group is
 * enabled or started. The list holds raw pointers, so loops that may run listeners walk a copy
 * made of Refs.
 */
#include "kiln/engine/ui/ToggleGroup.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/ui/Toggle.h"

#include <algorithm>

namespace KilnEngine::UI {

void ToggleGroup::NotifyToggleOn(const Ref<Toggle>& toggle, bool sendCallback) {
    Toggle* on = toggle.TryGet();
    // A null or unregistered toggle throws before any other toggle is touched.
    if (!on || std::find(m_Toggles.begin(), m_Toggles.end(), on) == m_Toggles.end())
        throw System::ArgumentException("Toggle " + (on ? on->name() : std::string("null")) +
                                        " is not part of ToggleGroup " + name());
    // A copy of live handles: listeners may change the group meanwhile.
    std::vector<Ref<Toggle>> others;
    for (Toggle* t : m_Toggles)
        if (t != on) others.emplace_back(t);
    for (const Ref<Toggle>& t : others) {
        // A listener run for an earlier toggle may have destroyed this one.
        if (!t) continue;
        if (sendCallback)
            t->set_isOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::RegisterToggle(const Ref<Toggle>& toggle) {
    Toggle* t = toggle.TryGet();
    // A second registration keeps the first place in the list, which GetFirstActiveToggle goes by.
    if (t && std::find(m_Toggles.begin(), m_Toggles.end(), t) == m_Toggles.end()) m_Toggles.push_back(t);
}

void ToggleGroup::UnregisterToggle(const Ref<Toggle>& toggle) { std::erase(m_Toggles, toggle.TryGet()); }

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(m_Toggles.begin(), m_Toggles.end(), [](const Toggle* t) { return t->isOn(); });
}

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Ref<Toggle>> out;
    for (Toggle* t : m_Toggles)
        if (t->isOn()) out.emplace_back(t);
    return out;
}

Ref<Toggle> ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : m_Toggles)
        if (t->isOn()) return Ref<Toggle>(t);
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool allowed = m_AllowSwitchOff;
    // Allowed for the length of the loop, because Toggle::Set would otherwise turn the last toggle
    // back on.
    m_AllowSwitchOff = true;
    std::vector<Ref<Toggle>> all(m_Toggles.begin(), m_Toggles.end());
    for (const Ref<Toggle>& t : all) {
        if (!t) continue;
        if (sendCallback)
            t->set_isOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    m_AllowSwitchOff = allowed;
}

void ToggleGroup::EnsureValidState() {
    if (!m_AllowSwitchOff && !AnyTogglesOn() && !m_Toggles.empty()) {
        const Ref<Toggle> first(m_Toggles.front());
        first->set_isOn(true);
        // The test is needed because a listener may have destroyed the toggle. Set notifies the
        // group only when both are active, so this call covers the other case; toggles already off
        // ignore the repeat.
        if (first) NotifyToggleOn(first);
    }
    const std::vector<Ref<Toggle>> active = ActiveToggles();
    if (active.size() <= 1) return;
    // With A, B and C registered in that order and B and C on, B stays on and C is switched off.
    const Ref<Toggle> keep = GetFirstActiveToggle();
    for (const Ref<Toggle>& t : active)
        if (t && t != keep) t->set_isOn(false);
}

void ToggleGroup::OnEnable() { EnsureValidState(); }
void ToggleGroup::Start() { EnsureValidState(); }

} // namespace KilnEngine::UI

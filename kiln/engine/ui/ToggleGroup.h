#pragma once
// ToggleGroup: at most one of its toggles is on. Without allowSwitchOff one
// always is once the group runs (the first registered, when none was).

#include "kiln/engine/ui/UIBehaviour.h"

#include <algorithm>
#include <vector>

namespace KilnEngine::UI {

class Toggle;

class ToggleGroup : public EventSystems::UIBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.ToggleGroup";

    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& other) : UIBehaviour(other), m_AllowSwitchOff(other.m_AllowSwitchOff) {}

    bool allowSwitchOff() const noexcept { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) noexcept { m_AllowSwitchOff = value; }

    // Switches every other toggle off. Throws System::ArgumentException for
    // a toggle that isn't in the group.
    void NotifyToggleOn(const Ref<Toggle>& toggle, bool sendCallback = true);
    void RegisterToggle(const Ref<Toggle>& toggle);
    void UnregisterToggle(const Ref<Toggle>& toggle);
    // Switches the first toggle on when none is and switching off isn't
    // allowed; leaves only the first of several on.
    void EnsureValidState();
    bool AnyTogglesOn() const;
    std::vector<Ref<Toggle>> ActiveToggles() const;
    Ref<Toggle> GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);

    void OnEnable() override;
    void Start() override;

private:
    friend class Toggle;
    void Forget(const Toggle* toggle) noexcept { std::erase(m_Toggles, toggle); }

    bool m_AllowSwitchOff = false;
    std::vector<Toggle*> m_Toggles;
};

} // namespace KilnEngine::UI

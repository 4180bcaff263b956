#pragma once
// Behaviour: a component that can be switched on and off. It runs (OnEnable,
// per-frame hooks) only while it is enabled and its object is active in
// hierarchy; see MonoBehaviour.h for the order of the hooks.

#include "kiln/engine/Component.h"

namespace KilnEngine {

class Behaviour : public Component {
public:
    bool enabled() const noexcept { return m_Enabled; }
    // Raises OnEnable/OnDisable when that changes whether it runs.
    void set_enabled(bool value);
    // True between its OnEnable and OnDisable: enabled, awake and active in hierarchy.
    bool isActiveAndEnabled() const noexcept { return m_Running; }

protected:
    Behaviour() noexcept : Component(ComponentKind::Behaviour) {}
    explicit Behaviour(ComponentKind kind) noexcept : Component(kind) {}
    // Copies keep `enabled`, never the running state.
    Behaviour(const Behaviour& other) : Component(other), m_Enabled(other.m_Enabled) {}

private:
    friend class detail::Lifecycle;

    bool m_Enabled = true;
    bool m_Running = false;
};

} // namespace KilnEngine

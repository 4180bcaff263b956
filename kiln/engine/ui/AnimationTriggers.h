#pragma once
// AnimationTriggers: the trigger names a selectable's animation transition
// sets on the animator of its object, per state.

#include <string>

namespace KilnEngine::UI {

struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string selectedTrigger = "Selected";
    std::string disabledTrigger = "Disabled";
};

// What the animation transition needs of an animator: one trigger set, the
// others reset. The engine's animator provides it.
class ITriggerAnimator {
public:
    virtual ~ITriggerAnimator() = default;
    virtual bool isTriggerAnimatorReady() const = 0;
    virtual void ResetTrigger(const std::string& name) = 0;
    virtual void SetTrigger(const std::string& name) = 0;
};

} // namespace KilnEngine::UI

#pragma once
// AnimationTriggers: the trigger names a selectable's animation transition
// sets on the animator of its object, per state.

#include <string>
#include <string_view>

namespace KilnEngine::UI {

struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string selectedTrigger = "Selected";
    std::string disabledTrigger = "Disabled";
};

// What the animation transition needs of an animator: one trigger set, the
// others reset. The engine's Animator provides it.
class ITriggerAnimator {
public:
    virtual ~ITriggerAnimator() = default;
    // False while triggers would go nowhere (disabled, no controller).
    virtual bool isTriggerAnimatorReady() const = 0;
    virtual void ResetTrigger(std::string_view name) = 0;
    virtual void SetTrigger(std::string_view name) = 0;
};

} // namespace KilnEngine::UI

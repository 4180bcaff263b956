/*
 * Fills the animator's assets: clips receive their events in time order, controllers collect
 * states and find them by name, the first match winning.
 */
#include "kiln/engine/effects/RuntimeAnimatorController.h"

#include <algorithm>

namespace KilnEngine {

void AnimationClip::AddEvent(AnimationEvent event) {
    // An equal time goes after existing ones: adding 0.5 to 0.2, 0.5, 0.9 inserts at index 2.
    const auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.time,
                                     [](float t, const AnimationEvent& e) { return t < e.time; });
    m_Events.insert(at, std::move(event));
}

void RuntimeAnimatorController::AddState(std::string name, Ref<AnimationClip> clip, float speed) {
    // Runs before clip is moved below; states sharing a clip list it once, and a null clip is not
    // listed.
    if (clip && std::find(m_Clips.begin(), m_Clips.end(), clip) == m_Clips.end()) m_Clips.push_back(clip);
    m_States.push_back({std::move(name), std::move(clip), speed});
}

const AnimatorState* RuntimeAnimatorController::FindState(std::string_view name) const {
    for (const auto& state : m_States)
        if (state.name == name) return &state;
    return nullptr;
}

} // namespace KilnEngine

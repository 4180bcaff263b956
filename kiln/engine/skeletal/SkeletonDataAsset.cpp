/*
 * Stores animations under unique names with finite, non-negative durations and events in time
 * order, as playback needs them.
 */
#include "kiln/engine/skeletal/SkeletonDataAsset.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine::Skeletal {

void SkeletonDataAsset::AddAnimation(Animation animation) {
    if (!std::isfinite(animation.duration) || animation.duration < 0.0f) animation.duration = 0.0f;
    // Stable, so events at the same time keep the order they were given in, which is also the
    // order they fire in.
    std::stable_sort(animation.events.begin(), animation.events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.time < b.time; });
    for (auto& existing : m_Animations)
        if (existing.name == animation.name) {
            existing = std::move(animation);
            return;
        }
    m_Animations.push_back(std::move(animation));
}

// The pointer leads into the vector; a later AddAnimation may move or overwrite what it points to.
const Animation* SkeletonDataAsset::FindAnimation(std::string_view name) const {
    for (const auto& animation : m_Animations)
        if (animation.name == name) return &animation;
    return nullptr;
}

} // namespace KilnEngine::Skeletal

#pragma once
// SkeletonPlayer: what the skeletal renderer and the UI skeleton graphic
// share: the data asset, the animation named on the component (track 0),
// its loop flag, the time scale and the AnimationState they drive.
// Initialize (re)builds the state from the data asset and starts the named
// animation; setting AnimationName to another name plays it at once, to ""
// clears track 0.

#include "kiln/engine/skeletal/AnimationState.h"

#include <memory>
#include <string>

namespace KilnEngine::Skeletal {

class SkeletonPlayer {
public:
    const Ref<SkeletonDataAsset>& skeletonDataAsset() const noexcept { return m_Data; }
    void set_skeletonDataAsset(Ref<SkeletonDataAsset> value) { m_Data = std::move(value); }
    const std::string& AnimationName() const noexcept { return m_AnimationName; }
    void set_AnimationName(std::string value);
    bool loop() const noexcept { return m_Loop; }
    void set_loop(bool value) noexcept { m_Loop = value; }
    float timeScale() const noexcept { return m_TimeScale; }
    void set_timeScale(float value) noexcept { m_TimeScale = value; }
    // Null until initialised with a data asset.
    AnimationState* state() const noexcept { return m_State.get(); }
    bool valid() const noexcept { return m_State != nullptr; }

    // Keeps a built state unless `overwrite`.
    void Initialize(bool overwrite);
    void Step(float deltaTime);

private:
    Ref<SkeletonDataAsset> m_Data;
    std::unique_ptr<AnimationState> m_State;
    std::string m_AnimationName;
    float m_TimeScale = 1.0f;
    bool m_Loop = false;
};

} // namespace KilnEngine::Skeletal

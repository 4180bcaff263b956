/*
 * Runs a skeletal player from the component callbacks, once in a scene component and once in a UI
 * graphic. Awake builds the player's state; Update steps it before raising UpdateLocal, so
 * handlers see the advanced animation. Until a state exists, Update and LateUpdate do nothing.
 */
#include "kiln/engine/skeletal/SkeletonAnimation.h"

#include "kiln/engine/Time.h"

namespace KilnEngine::Skeletal {

namespace {

void CopySettings(SkeletonPlayer& to, const SkeletonPlayer& from) {
    to.set_skeletonDataAsset(from.skeletonDataAsset());
    to.set_loop(from.loop());
    to.set_timeScale(from.timeScale());
    to.set_AnimationName(from.AnimationName()); // no state yet: only remembered
}

} // namespace

// The player's state sits in a unique_ptr and can't be copied, so the base starts empty and takes
// the settings through its setters. Handlers on the two events declared here aren't carried over.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other) : MonoBehaviour(other), SkeletonPlayer() {
    CopySettings(*this, other);
}

void SkeletonAnimation::Awake() { Initialize(false); }

void SkeletonAnimation::Update() {
    if (!valid()) return;
    Step(Time::deltaTime());
    UpdateLocal.Invoke(*this);
}

void SkeletonAnimation::LateUpdate() {
    if (valid()) OnMeshAndMaterialsUpdated.Invoke(*this);
}

SkeletonGraphic::SkeletonGraphic(const SkeletonGraphic& other)
    : UI::MaskableGraphic(other), SkeletonPlayer(), unscaledTime(other.unscaledTime) {
    CopySettings(*this, other);
}

void SkeletonGraphic::Awake() {
    UI::MaskableGraphic::Awake();
    Initialize(false);
}

void SkeletonGraphic::Update() {
    if (!valid()) return;
    Step(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    UpdateLocal.Invoke(*this);
}

void SkeletonGraphic::LateUpdate() {
    if (valid()) OnMeshAndMaterialsUpdated.Invoke(*this);
}

} // namespace KilnEngine::Skeletal

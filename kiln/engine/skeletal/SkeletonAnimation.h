#pragma once
// The skeletal components. SkeletonAnimation is the scene renderer: it
// builds its player when it wakes, steps it in Update by the frame's scaled
// time, then raises UpdateLocal; in LateUpdate it raises
// OnMeshAndMaterialsUpdated, the moment its mesh would be rebuilt.
// SkeletonGraphic is the same player as a UI graphic.

#include "kiln/base/Event.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/skeletal/SkeletonPlayer.h"
#include "kiln/engine/ui/MaskableGraphic.h"

namespace KilnEngine::Skeletal {

class SkeletonAnimation : public MonoBehaviour, public SkeletonPlayer {
public:
    static constexpr const char* TypeName = "KilnEngine.Skeletal.SkeletonAnimation";

    SkeletonAnimation() = default;
    // A copy keeps the settings; its player is built when it wakes.
    SkeletonAnimation(const SkeletonAnimation& other);

    Skeletal::AnimationState* AnimationState() const noexcept { return state(); }

    System::Event<SkeletonAnimation&> UpdateLocal;
    System::Event<SkeletonAnimation&> OnMeshAndMaterialsUpdated;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
};

class SkeletonGraphic : public UI::MaskableGraphic, public SkeletonPlayer {
public:
    static constexpr const char* TypeName = "KilnEngine.Skeletal.SkeletonGraphic";

    SkeletonGraphic() = default;
    SkeletonGraphic(const SkeletonGraphic& other);

    Skeletal::AnimationState* AnimationState() const noexcept { return state(); }

    System::Event<SkeletonGraphic&> UpdateLocal;
    System::Event<SkeletonGraphic&> OnMeshAndMaterialsUpdated;
    // UI animations often run on unscaled time (a paused game's menus).
    bool unscaledTime = false;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
};

} // namespace KilnEngine::Skeletal

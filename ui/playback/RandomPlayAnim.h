#pragma once
// UC.RandomPlayAnim: whenever enabled, plays one name of animNames picked at
// random on whichever targets are set (animator layer 0 from the start, the
// UI skeleton graphic's track 0 looping, the skeleton animation looping).
// The pick runs over all names but the last (a single name is always
// picked), as the templates rely on.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/skeletal/SkeletonAnimation.h"

#include <string>
#include <vector>

namespace UC {

class RandomPlayAnim : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.RandomPlayAnim";

    void OnEnable() override;
    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    std::vector<std::string> animNames;
    KilnEngine::Ref<KilnEngine::Animator> animator;
    KilnEngine::Ref<KilnEngine::Skeletal::SkeletonGraphic> spineGraphic;
    KilnEngine::Ref<KilnEngine::Skeletal::SkeletonAnimation> spineAnim;
};

} // namespace UC

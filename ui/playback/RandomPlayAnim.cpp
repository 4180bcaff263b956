/*
 * Starts one animation name, drawn anew on each enable, on up to three kinds of target. The
 * targets are independent: each one that is set gets the same name, and those that are not set are
 * skipped. An empty name list leaves them all untouched.
 */
#include "ui/playback/RandomPlayAnim.h"

#include "kiln/engine/Random.h"
#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

namespace UC {

void RandomPlayAnim::OnEnable() {
    if (animNames.empty()) return;
    const int count = static_cast<int>(animNames.size());
    // A lone name skips the draw. Otherwise Range gets the last index as its upper bound, for
    // example 2 for three names.
    const int i = count == 1 ? 0 : Random::Range(0, count - 1);
    const std::string& name = animNames[static_cast<size_t>(i)];
    if (animator) animator->Play(name, 0, 0.0f);
    // The graphic may not have its animation state yet, and is then left alone.
    if (spineGraphic && spineGraphic->AnimationState()) spineGraphic->AnimationState()->SetAnimation(0, name, true);
    if (spineAnim) {
        spineAnim->set_AnimationName(name);
        spineAnim->set_loop(true);
    }
}

void RandomPlayAnim::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void RandomPlayAnim::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<RandomPlayAnim>(TypeName, S::Field("animNames", &RandomPlayAnim::animNames),
                                S::Field("animator", &RandomPlayAnim::animator),
                                S::Field("spineGraphic", &RandomPlayAnim::spineGraphic),
                                S::Field("spineAnim", &RandomPlayAnim::spineAnim));
}

} // namespace UC

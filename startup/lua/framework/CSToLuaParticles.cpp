// CSToLua: particle system queries and settings, one object tree at a time.

#include "startup/lua/framework/CSToLua.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/effects/ParticleSystem.h"

#include <algorithm>

namespace LuaFramework {

using namespace KilnEngine;

namespace {

// Fills the scratch list with the systems of the tree; empty before and after.
std::vector<Ref<ParticleSystem>>& Gather(std::unique_ptr<std::vector<Ref<ParticleSystem>>>& list,
                                         const SceneObject& root, bool includeInactive) {
    if (!list) list = std::make_unique<std::vector<Ref<ParticleSystem>>>();
    // An exception in an earlier user can skip the clearing at its end, so the list is emptied
    // here too.
    list->clear();
    root.GetComponentsInChildren<ParticleSystem>(includeInactive, *list);
    // The result refers to the shared list. A caller must finish with it and clear it before
    // anything else gathers into the same list.
    return *list;
}

} // namespace

float CSToLua::GetParticleSystemDuration(const Ref<SceneObject>& go) {
    if (!go) return 0.0f;
    float longest = 0.0f;
    std::vector<Ref<ParticleSystem>>& list = Gather(s_psHelpList, *go, true);
    for (const Ref<ParticleSystem>& ps : list) {
        ParticleSystem* system = ps.TryGet();
        // Systems that don't emit add nothing visible, so they don't lengthen the result.
        if (!system || !system->emission().enabled) continue;
        const ParticleSystem::MainModule& main = system->main();
        // The systems run side by side, so the longest one counts and not the sum. A delay of 0.5,
        // a duration of 2 and a lifetime of 3 give 0.5 + max(2, 3) = 3.5. Starting from 0 keeps
        // the answer from going negative.
        longest = std::max(longest, main.startDelayMultiplier() + std::max(main.duration, main.startLifetimeMultiplier()));
    }
    list.clear();
    return longest;
}

float CSToLua::GetParticleSystemDuration(const Ref<ParticleSystem>& system) {
    if (!system) return 0.0f;
    // Measures the whole tree of the system's object, so a longer child effect can decide the
    // answer.
    return GetParticleSystemDuration(system->gameObject());
}

float CSToLua::GetStartLifetime(const Ref<ParticleSystem>& system) {
    return system ? system->main().startLifetimeMultiplier() : 0.0f;
}

void CSToLua::SetStartLifetime(const Ref<ParticleSystem>& system, float seconds) {
    if (!system) throw System::NullReferenceException("SetStartLifetime: the particle system is missing");
    // Replaces any curve set before with one value. A missing system throws here, while
    // GetStartLifetime answers 0 for it.
    system->main().startLifetime = MinMaxCurve(seconds);
}

float CSToLua::GetVelocityOverLifetimeY(const Ref<ParticleSystem>& system) {
    return system ? system->velocityOverLifetime().yMultiplier() : 0.0f;
}

void CSToLua::SetSpeed(const Ref<ParticleSystem>& system, float speed) {
    // A missing system is skipped, so SetChildrenSpeed can pass on its list entries without
    // checking them.
    if (system) system->main().simulationSpeed = speed;
}

void CSToLua::SetChildrenSpeed(const Ref<Transform>& node, float speed) {
    if (!node) throw System::NullReferenceException("SetChildrenSpeed: the scene node is missing");
    // Inactive objects are left out here, unlike in the duration query, so they keep their old
    // speed.
    std::vector<Ref<ParticleSystem>>& list = Gather(s_psHelpList, *node->gameObject().Get(), false);
    for (const Ref<ParticleSystem>& system : list) SetSpeed(system, speed);
    list.clear();
}

void CSToLua::SetRateOverTime(const Ref<ParticleSystem>& system, float rate) {
    if (system) system->emission().rateOverTime = MinMaxCurve(rate);
}

void CSToLua::SetGradient(const Ref<ParticleSystem>& system, const std::optional<std::vector<float>>& alphas,
                          const std::optional<std::vector<float>>& times) {
    // Each alpha needs its own time, so lists of different lengths, like empty or absent ones,
    // change nothing.
    if (!system || !alphas || !times || alphas->empty() || alphas->size() != times->size()) return;
    ParticleSystem::ColorOverLifetimeModule& module = system->colorOverLifetime();
    // Checked before the module is enabled, so the exception leaves the system as it was.
    if (module.color.mode != ParticleSystemGradientMode::Gradient)
        throw System::InvalidOperationException("SetGradient: the colour over lifetime is not a gradient");
    module.enabled = true;
    std::vector<GradientAlphaKey> keys(alphas->size());
    // Entries pair up by index: alphas 1, 0 with times 0, 1 make a fade from opaque at the start
    // to clear at the end.
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = {(*alphas)[i], (*times)[i]};
    // SetKeys takes colour and alpha keys together, so the present colour keys are handed back to
    // keep the colours unchanged.
    module.color.gradient.SetKeys(module.color.gradient.colorKeys(), std::move(keys));
}

} // namespace LuaFramework

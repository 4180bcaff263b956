/*
 * Keeps particle effects in step with a skeletal animation by means of a table of rows. Play finds
 * a row by its short name and passes that row's animation name to TryReplay, which stops the
 * effects of the animation being replaced, restarts those of the new one and sets the skeleton's
 * track. Both lookups use maps built from the table on demand, so replacing the table must also
 * reset them. The row started last is remembered so that the next Play can stop it.
 */
#include "ui/playback/SpineReplay.h"

using namespace KilnEngine;

namespace UC::Replay {

const std::vector<Ref<ParticleSystem>>& SpineReplay::Config::PsEffects() {
    // An empty optional means not built yet, while an empty list is a valid result that isn't
    // built again. Effects must therefore be filled before the first Replay or Stop, as later
    // changes to it are not picked up.
    if (!m_PsEffects) {
        m_PsEffects.emplace();
        for (const Ref<SceneObject>& effect : Effects)
            if (effect)
                if (Ref<ParticleSystem> system = effect->GetComponent<ParticleSystem>()) m_PsEffects->push_back(system);
    }
    return *m_PsEffects;
}

void SpineReplay::Config::Replay() {
    for (const Ref<ParticleSystem>& system : PsEffects()) {
        if (!system) continue;
        system->Owner()->SetActive(true);
        // Stopping first makes a system that is still running start over.
        system->Stop(true);
        system->Play(true);
    }
}

void SpineReplay::Config::Stop() {
    for (const Ref<ParticleSystem>& system : PsEffects()) {
        if (!system) continue;
        system->Stop(true);
        system->Owner()->SetActive(false);
    }
}

Ref<Skeletal::SkeletonAnimation> SpineReplay::SkeletonAnim() {
    if (!m_SkeletonAnim) m_SkeletonAnim = GetComponent<Skeletal::SkeletonAnimation>();
    return m_SkeletonAnim;
}

void SpineReplay::BuildMaps() {
    if (m_MapsBuilt) return;
    m_MapsBuilt = true;
    for (const ConfigPtr& config : m_Configs) {
        if (!config) continue;
        // emplace keeps the entry already there, so of several rows with the same name the first
        // in the table wins. Empty names are left out and can't be found.
        if (!config->MainName.empty()) m_MainNameToConf.emplace(config->MainName, config);
        if (!config->AnimName.empty()) m_AnimNameToEffectConf.emplace(config->AnimName, config);
    }
}

SpineReplay::ConfigPtr SpineReplay::ByMainName(const std::string& name) {
    BuildMaps();
    const auto found = m_MainNameToConf.find(name);
    return found == m_MainNameToConf.end() ? nullptr : found->second;
}

SpineReplay::ConfigPtr SpineReplay::ByAnimName(const std::string& name) {
    BuildMaps();
    const auto found = m_AnimNameToEffectConf.find(name);
    return found == m_AnimNameToEffectConf.end() ? nullptr : found->second;
}

bool SpineReplay::TryGetCurrentAnimName(std::string& animName, bool& loop) {
    animName.clear();
    loop = false;
    const Ref<Skeletal::SkeletonAnimation> skeleton = SkeletonAnim();
    if (!skeleton) return false;
    // What track 0 plays now; the component's own name before its state exists.
    if (const Skeletal::AnimationState* state = skeleton->AnimationState()) {
        const std::shared_ptr<Skeletal::TrackEntry> current = state->GetCurrent(0);
        // Once a state exists, only its track 0 counts. An idle track means no animation, without
        // falling back on the component's own name.
        if (!current || current->AnimationName().empty()) return false;
        animName = current->AnimationName();
        loop = current->Loop;
        return true;
    }
    if (skeleton->AnimationName().empty()) return false;
    animName = skeleton->AnimationName();
    loop = skeleton->loop();
    return true;
}

bool SpineReplay::TryReplay(const std::string& animName, bool loop, int trackIndex, float& duration) {
    duration = 0.0f;
    if (animName.empty()) return false;
    std::string current;
    bool currentLoop = false;
    // This must come before SetAnimation, after which track 0 could already report the new name.
    // For the same name nothing is stopped here, because Replay stops and restarts the effects
    // itself.
    if (TryGetCurrentAnimName(current, currentLoop) && current != animName) StopEffects(current);
    if (const ConfigPtr config = ByAnimName(animName)) {
        _currPlayConfig = config;
        config->Replay();
    }
    const Ref<Skeletal::SkeletonAnimation> skeleton = SkeletonAnim();
    // The effects have already been restarted at this point, so a false result only says that the
    // skeleton did not take the animation.
    if (!skeleton || !skeleton->AnimationState()) return false;
    const std::shared_ptr<Skeletal::TrackEntry> entry =
        skeleton->AnimationState()->SetAnimation(trackIndex, animName, loop);
    if (!entry) return false;
    duration = entry->animation().duration;
    return true;
}

bool SpineReplay::Play(const std::string& mainName, bool loop, int trackIndex, float& duration) {
    duration = 0.0f;
    // Needed for rows without an animation name: they are missing from the animation map, so
    // StopEffects can't reach them. It also means that an unknown name still stops what was
    // playing.
    if (_currPlayConfig) _currPlayConfig->Stop();
    _currPlayConfig = nullptr;
    const ConfigPtr config = ByMainName(mainName);
    if (!config) return false;
    // A row with effects only succeeds without touching the skeleton and reports a duration of 0.
    if (config->AnimName.empty()) {
        _currPlayConfig = config;
        config->Replay();
        return true;
    }
    return TryReplay(config->AnimName, loop, trackIndex, duration);
}

void SpineReplay::StopEffects(const std::string& animName) {
    if (const ConfigPtr config = ByAnimName(animName)) config->Stop();
}

void SpineReplay::set_Configs(std::vector<ConfigPtr> value) {
    // The old rows are stopped while they are still held, and the new ones start out stopped and
    // inactive.
    for (const ConfigPtr& config : m_Configs)
        if (config) config->Stop();
    m_Configs = std::move(value);
    for (const ConfigPtr& config : m_Configs)
        if (config) config->Stop();
    m_MainNameToConf.clear();
    m_AnimNameToEffectConf.clear();
    // The reset must come before TryReplay, which looks up the new table and rebuilds the maps.
    // The current animation then starts over on track 0 with the effects of its new row.
    m_MapsBuilt = false;
    std::string current;
    bool loop = false;
    float duration = 0.0f;
    if (TryGetCurrentAnimName(current, loop)) TryReplay(current, loop, 0, duration);
}

void SpineReplay::OnEnable() {
    std::string current;
    bool loop = false;
    float duration = 0.0f;
    // Only a looping animation is started again on enabling; a one-shot is not repeated.
    if (TryGetCurrentAnimName(current, loop) && loop) TryReplay(current, true, 0, duration);
}

} // namespace UC::Replay

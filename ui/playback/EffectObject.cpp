/*
 * Plays a particle effect, fits its detail objects to the quality level, and measures or rescales
 * its particle systems. Both play methods apply the quality level first and then start the cached
 * root system together with its children. The speed methods work from the speeds saved on the
 * first change. The two length methods use different formulas: one keeps its result in duration,
 * the other searches and computes on each call.
 */
#include "ui/playback/EffectObject.h"

#include "kiln/engine/QualitySettings.h"
#include "kiln/engine/assets/ComponentSerialization.h"

#include <algorithm>

using namespace KilnEngine;

namespace {
void SetActiveAll(const std::vector<Ref<SceneObject>>& objects, bool active) {
    for (const Ref<SceneObject>& object : objects)
        if (object) object->SetActive(active);
}

// The largest value the start lifetime may take.
float MaxLifetime(const MinMaxCurve& lifetime) {
    // Only the key values are compared, not the curve between them. Keys of 0.5, 2 and 1 with a
    // multiplier of 3 give 6. The empty check must come first, because front() needs at least one
    // key.
    const auto greatestKey = [](const AnimationCurve& curve, float multiplier) {
        if (curve.length() == 0) return 0.0f;
        float best = curve.keys().front().value;
        for (const Keyframe& key : curve.keys()) best = std::max(best, key.value);
        return best * multiplier;
    };
    switch (lifetime.mode) {
    case ParticleSystemCurveMode::Constant: return lifetime.constantMax;
    case ParticleSystemCurveMode::TwoConstants: return lifetime.constantMax;
    case ParticleSystemCurveMode::Curve: return greatestKey(lifetime.curveMax, lifetime.curveMultiplier);
    case ParticleSystemCurveMode::TwoCurves: return greatestKey(lifetime.curveMax, lifetime.curveMultiplier);
    }
    return 0.0f;
}

// For two constants the larger delay counts, so that the length covers the latest start. A delay
// given as a curve counts as 0.
float StartDelay(const MinMaxCurve& delay) {
    switch (delay.mode) {
    case ParticleSystemCurveMode::Constant:
    case ParticleSystemCurveMode::TwoConstants: return delay.constantMax;
    default: return 0.0f;
    }
}
} // namespace

bool EffectObject::HandlePerformance() {
    const int q = QualitySettings::GetQualityLevel();
    // Nothing is switched again while the level stays the same, so repeated plays don't touch the
    // detail objects.
    if (q == _lastHandleQuailtyLevel) return true;
    // With thresholds 2 and 3, level 3 shows both lists, level 2 only cullLevel1, and level 1
    // neither.
    if (q >= HIGH_QUALITY_LEVEL) {
        SetActiveAll(cullLevel1, true);
        SetActiveAll(cullLevel2, true);
    } else if (q >= MID_QUALITY_LEVEL) {
        SetActiveAll(cullLevel1, true);
        SetActiveAll(cullLevel2, false);
    } else {
        SetActiveAll(cullLevel1, false);
        SetActiveAll(cullLevel2, false);
    }
    _lastHandleQuailtyLevel = q;
    return true;
}

Ref<ParticleSystem> EffectObject::rootParticleSystem() {
    // The search runs again on later calls for as long as the cached reference is empty.
    if (!_rootParticleSystem) _rootParticleSystem = GetComponentInChildren<ParticleSystem>();
    return _rootParticleSystem;
}

void EffectObject::Play() {
    HandlePerformance();
    Owner()->SetActive(true);
    if (const Ref<ParticleSystem> root = rootParticleSystem()) root->Play(true);
}

void EffectObject::PlayFrom(float time) {
    HandlePerformance();
    if (const Ref<ParticleSystem> root = rootParticleSystem()) {
        // Simulate restarts the system and its children and brings them to the given time. Play
        // has to follow it so that the effect runs on from there.
        root->Simulate(time, true, true);
        root->Play(true);
    }
    if (animator) animator->set_playbackTime(time);
}

void EffectObject::ChangeParticleSpeed(float multipleSpeed) {
    // The speeds are saved only once, so multipliers apply to the original speed and don't build
    // up. A system at 1.5 goes to 3 for a factor of 2, and a later factor of 3 gives 4.5, not 9.
    if (_srcSpeeds.empty()) {
        if (_allParticleSystems.empty()) GetComponentsInChildren<ParticleSystem>(true, _allParticleSystems);
        for (const SystemKey& system : _allParticleSystems)
            if (system) _srcSpeeds[system] = system->main().simulationSpeed;
    }
    for (const auto& [system, speed] : _srcSpeeds)
        if (system) system->main().simulationSpeed = speed * multipleSpeed;
}

void EffectObject::ResetParticleSpeed() {
    // Does nothing before the first ChangeParticleSpeed, since no speeds are saved yet. The saved
    // speeds are kept for later changes.
    for (const auto& [system, speed] : _srcSpeeds)
        if (system) system->main().simulationSpeed = speed;
}

float EffectObject::GetParticleSystemDuration() {
    // Zero means not worked out yet, so an effect whose length really comes to 0 is measured again
    // on each call.
    if (duration != 0.0f) return duration;
    if (_allParticleSystems.empty()) GetComponentsInChildren<ParticleSystem>(false, _allParticleSystems);
    for (const SystemKey& system : _allParticleSystems) {
        if (!system || !system->emission().enabled) continue;
        const ParticleSystem::MainModule& main = system->main();
        // The longer of emission time and lifetime counts here, not their sum. A delay of 0.5, a
        // duration of 2 and a lifetime of 3 give 3.5, where CalcEffectDuration gives 5.5.
        duration = std::max(duration, main.startDelayMultiplier() + std::max(main.duration, main.startLifetimeMultiplier()));
    }
    return duration;
}

float EffectObject::CalcEffectDuration() {
    GetComponentsInChildren<ParticleSystem>(false, m_Scratch);
    float result = 0.0f;
    for (const SystemKey& system : m_Scratch) {
        if (!system->emission().enabled) continue;
        const ParticleSystem::MainModule& main = system->main();
        // One looping system with emission enabled settles the answer for the whole effect. The
        // list is emptied on this path too, so that it holds no references between calls.
        if (main.loop) {
            m_Scratch.clear();
            return -1.0f;
        }
        const float d = StartDelay(main.startDelay) + main.duration + MaxLifetime(main.startLifetime);
        result = std::max(result, d);
    }
    m_Scratch.clear();
    return result;
}

void EffectObject::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void EffectObject::RegisterSerialization() {
    using S = ComponentSerialization;
    // Only these fields are registered. The cached systems, the saved speeds and the last handled
    // level are runtime state and stay out.
    S::Register<EffectObject>(TypeName, S::Field("duration", &EffectObject::duration),
                              S::Field("needAdaptScale", &EffectObject::needAdaptScale),
                              S::Field("cullLevel1", &EffectObject::cullLevel1),
                              S::Field("cullLevel2", &EffectObject::cullLevel2),
                              S::Field("animator", &EffectObject::animator));
}

// The thresholds are static, so a value changed by one test would carry over into the next.
// Effects that already exist keep their last handled level.
void EffectObject::ResetForTests() {
    LOW_QUALITY_LEVEL = 1;
    MID_QUALITY_LEVEL = 2;
    HIGH_QUALITY_LEVEL = 3;
}

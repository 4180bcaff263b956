#pragma once
// EffectObject: the root of a particle effect. It shows detail objects by
// the engine's quality level (cullLevel1 from the middle level up,
// cullLevel2 only at the high one), plays the effect (also from a given
// time), scales and restores its particle speeds, and works out its length.
// The level thresholds are shared by every effect (scripts may change them).

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/effects/ParticleSystem.h"

#include <unordered_map>
#include <vector>

class EffectObject : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "EffectObject";

    static inline int LOW_QUALITY_LEVEL = 1;
    static inline int MID_QUALITY_LEVEL = 2;
    static inline int HIGH_QUALITY_LEVEL = 3;

    // Always true.
    bool HandlePerformance();
    void Play();
    void PlayFrom(float time);
    void ChangeParticleSpeed(float multipleSpeed);
    void ResetParticleSpeed();
    // `duration` once worked out (or set by the template).
    float GetParticleSystemDuration();
    // Searched afresh: -1 when a system loops.
    float CalcEffectDuration();
    // The first particle system of the subtree (active objects), cached.
    KilnEngine::Ref<KilnEngine::ParticleSystem> rootParticleSystem();

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();
    // The thresholds back to 1, 2, 3.
    static void ResetForTests();

    float duration = 0.0f;
    bool needAdaptScale = false;
    std::vector<KilnEngine::Ref<KilnEngine::SceneObject>> cullLevel1;
    std::vector<KilnEngine::Ref<KilnEngine::SceneObject>> cullLevel2;
    KilnEngine::Ref<KilnEngine::Animator> animator;

private:
    using SystemKey = KilnEngine::Ref<KilnEngine::ParticleSystem>;

    KilnEngine::Ref<KilnEngine::ParticleSystem> _rootParticleSystem;
    int _lastHandleQuailtyLevel = 0;
    std::vector<SystemKey> _allParticleSystems;
    std::unordered_map<SystemKey, float, std::hash<SystemKey>, std::equal_to<SystemKey>> _srcSpeeds;
    std::vector<SystemKey> m_Scratch;
};

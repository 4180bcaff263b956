#pragma once
// Effect.ParticleSystemOptimize: whenever enabled, caps its particle system
// by the engine's quality level against EffectObject's thresholds: high
// count at the high level and up, low below the middle level, middle count
// between.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/effects/ParticleSystem.h"

namespace Effect {

class ParticleSystemOptimize : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Effect.ParticleSystemOptimize";

    void Awake() override;
    void OnEnable() override;

    int highParticleCount = -1;
    int midParticleCount = -1;
    int lowParticleCount = -1;

    static void RegisterSerialization();

private:
    KilnEngine::Ref<KilnEngine::ParticleSystem> _particleSystem;
};

} // namespace Effect

/*
 * Sets the particle limit of the system on its own object according to the quality level. Awake
 * finds the system, and OnEnable relies on that reference and does nothing without it. The level
 * is read only on enabling, so a later quality change takes effect the next time the component is
 * enabled.
 */
#include "ui/playback/ParticleSystemOptimize.h"

#include "ui/playback/EffectObject.h"

#include "kiln/engine/QualitySettings.h"
#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

namespace Effect {

void ParticleSystemOptimize::Awake() { _particleSystem = GetComponent<ParticleSystem>(); }

void ParticleSystemOptimize::OnEnable() {
    if (!_particleSystem) return;
    const int q = QualitySettings::GetQualityLevel();
    int count = midParticleCount;
    // With thresholds 2 and 3, level 3 takes the high count, level 2 keeps the middle one, and
    // level 1 takes the low one.
    if (q >= EffectObject::HIGH_QUALITY_LEVEL) count = highParticleCount;
    else if (q < EffectObject::MID_QUALITY_LEVEL) count = lowParticleCount;
    _particleSystem->main().maxParticles = count;
}

void ParticleSystemOptimize::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<ParticleSystemOptimize>(TypeName,
                                        S::Field("highParticleCount", &ParticleSystemOptimize::highParticleCount),
                                        S::Field("midParticleCount", &ParticleSystemOptimize::midParticleCount),
                                        S::Field("lowParticleCount", &ParticleSystemOptimize::lowParticleCount));
}

} // namespace Effect

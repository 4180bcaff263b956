#pragma once
// ParticleSystemCalctor: a marker component content places on particle
// effects; it has no fields and does nothing.

#include "kiln/engine/MonoBehaviour.h"

namespace Assets::Scripts {

class ParticleSystemCalctor : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Assets.Scripts.ParticleSystemCalctor";
};

} // namespace Assets::Scripts

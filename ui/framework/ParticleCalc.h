#pragma once
// ParticleCalc: a marker component content places on particle effects; it
// has no fields and does nothing.

#include "kiln/engine/MonoBehaviour.h"

namespace Assets::Scripts {

class ParticleCalc : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Assets.Scripts.ParticleCalc";
};

} // namespace Assets::Scripts

#pragma once
// ParticleEffecter: sets the emission cone angle and the start speed range
// of the particle system on its object, or of every effecter in a subtree.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/effects/ParticleSystem.h"

class ParticleEffecter : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "ParticleEffecter";

    // Only while the shape module is enabled.
    void SetAngle(float angle);
    // A random start speed between the two constants.
    void SetSpeed(float speedMin, float speedMax);
    void SetAngleAndSpeed(float angle, float speedMin, float speedMax);
    // Every effecter in obj's subtree, inactive ones included, in order.
    static void SetAllAngleAndSpeed(const KilnEngine::Ref<KilnEngine::SceneObject>& obj, float angle, float speedMin,
                                    float speedMax);

    void Awake() override;

private:
    KilnEngine::Ref<KilnEngine::ParticleSystem> m_ps;
};

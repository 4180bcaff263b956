/*
 * Writes the emission angle and start speed of a particle system found once in Awake. The setters
 * do nothing while that reference is empty, so Awake has to run before they take effect. The
 * static method collects the effecters of a subtree in one shared list and applies the same values
 * to each.
 */
#include "ui/playback/ParticleEffecter.h"

#include <vector>

using namespace KilnEngine;

namespace {
std::vector<Ref<ParticleEffecter>>& EffecterScratch() {
    // Allocated once and never freed, so no references are destroyed during program exit.
    static auto* s_List = new std::vector<Ref<ParticleEffecter>>();
    return *s_List;
}
} // namespace

void ParticleEffecter::Awake() { m_ps = GetComponent<ParticleSystem>(); }

void ParticleEffecter::SetAngle(float angle) {
    if (m_ps && m_ps->shape().enabled) m_ps->shape().angle = angle;
}

void ParticleEffecter::SetSpeed(float speedMin, float speedMax) {
    if (m_ps) m_ps->main().startSpeed = MinMaxCurve(speedMin, speedMax);
}

void ParticleEffecter::SetAngleAndSpeed(float angle, float speedMin, float speedMax) {
    SetAngle(angle);
    SetSpeed(speedMin, speedMax);
}

void ParticleEffecter::SetAllAngleAndSpeed(const Ref<SceneObject>& obj, float angle, float speedMin, float speedMax) {
    if (!obj) return;
    std::vector<Ref<ParticleEffecter>>& all = EffecterScratch();
    obj->GetComponentsInChildren<ParticleEffecter>(true, all);
    for (const Ref<ParticleEffecter>& each : all)
        if (each) each->SetAngleAndSpeed(angle, speedMin, speedMax);
    // Emptied so that the shared list keeps no references between calls.
    all.clear();
}

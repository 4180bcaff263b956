/*
 * Runs particle systems from a shared per-frame pump. Play and Emit enlist a system, and the pump
 * then calls Advance, which ages, moves and removes particles first, uses up the start delay next,
 * and hands the time left to RunEmission. That walks the system clock and creates particles
 * through EmitAt. m_Playing, m_Paused and m_Emitting together hold the play state: a system may
 * have stopped emitting yet still play until its last particle is gone. Simulate drives the same
 * Advance by hand.
 */
#include "kiln/engine/effects/ParticleSystem.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/detail/FrameHookSet.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Float frame times: keeps a due burst or loop end from slipping a frame.
constexpr float kTimeTolerance = 1e-5f;

// The set shared by all systems. The first function steps a system by the clock its main module
// selects; the second tells whether it still has work, which holds for a paused system too.
detail::FrameHookSet<ParticleSystem>& Running() {
    static auto* set = new detail::FrameHookSet<ParticleSystem>( // holds engine handles: never destroyed
        [](ParticleSystem& system) {
            system.Advance(system.main().useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
        },
        [](const ParticleSystem& system) { return !system.isStopped() || system.particleCount() > 0; });
    return *set;
}

void Pump() { Running().Pump(); }

} // namespace

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : MonoBehaviour(other), m_Main(other.m_Main), m_Emission(other.m_Emission), m_Shape(other.m_Shape),
      m_Velocity(other.m_Velocity), m_Colour(other.m_Colour), m_Seed(other.m_Seed), m_AutoSeed(other.m_AutoSeed) {}

template <class Act>
void ParticleSystem::ForTree(bool withChildren, Act&& act) {
    if (!withChildren || !Owner()) {
        act(*this);
        return;
    }
    // The systems are gathered as handles before any is acted on, and a handle that no longer
    // yields a system is skipped.
    std::vector<Ref<ParticleSystem>> systems;
    Owner()->GetComponentsInChildren<ParticleSystem>(true, systems);
    for (auto& system : systems)
        if (ParticleSystem* s = system.TryGet()) act(*s);
}

void ParticleSystem::Restart() {
    m_Particles.clear();
    m_Time = 0.0f;
    m_EmitCarry = 0.0f;
    // Seeding comes before the delay is drawn, so a fixed seed repeats the delay as well as the
    // particles' picks.
    m_Random.Seed(m_AutoSeed ? static_cast<uint32_t>(Random::Range(0, 0x7FFFFFFF)) : m_Seed);
    m_Delay = std::max(m_Main.startDelay.Evaluate(0.0f, m_Random.Value()), 0.0f);
    m_Emitting = true;
    m_Playing = true;
    m_Paused = false;
}

// A paused system resumes with its particles and clock intact, and one already emitting is left
// alone. One that has stopped emitting restarts, which drops particles still alive.
void ParticleSystem::PlaySelf() {
    if (m_Paused) {
        m_Paused = false;
    } else if (!m_Playing || !m_Emitting) {
        Restart();
    }
    Running().Enlist(this, &Pump);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
    ForTree(withChildren, [stopBehavior](ParticleSystem& s) {
        s.m_Emitting = false;
        s.m_Paused = false;
        if (stopBehavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.m_Particles.clear();
        // With particles left, m_Playing stays set so that Advance goes on ageing them; it clears
        // the flag after the last one dies.
        if (s.m_Particles.empty()) s.m_Playing = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (s.m_Playing) s.m_Paused = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        s.m_Particles.clear();
        // A system that still emits plays on from an empty list; otherwise nothing is left to wait
        // for.
        if (!s.m_Emitting) s.m_Playing = false;
    });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
    if (!std::isfinite(t) || t < 0.0f) return;
    ForTree(withChildren, [&](ParticleSystem& s) {
        if (restart || !s.m_Playing) s.Restart();
        s.m_Paused = false;
        const float speed = std::max(s.m_Main.simulationSpeed, 0.0f);
        float left = t;
        const float step = fixedTimeStep ? Time::fixedDeltaTime() : t;
        // The last step is cut to what remains: 0.05 s in steps of 0.02 runs as 0.02, 0.02 and
        // 0.01. The tolerance keeps a rounding remainder from adding another step.
        while (left > kTimeTolerance) {
            const float dt = std::min(step, left);
            // Advance scales by simulationSpeed; Simulate's time is already system time.
            s.Advance(speed > 0.0f ? dt / speed : 0.0f);
            left -= dt;
        }
        // A system that finished during the run ends up stopped, not paused, so a later Play
        // restarts it instead of resuming.
        s.m_Paused = s.m_Playing;
    });
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = m_Particles;
    return particleCount();
}

Vector3 ParticleSystem::Direction() {
    if (!m_Shape.enabled) return Vector3(0, 0, 1);
    switch (m_Shape.shapeType) {
    case ParticleSystemShapeType::Circle:
    case ParticleSystemShapeType::Sphere:
    case ParticleSystemShapeType::Hemisphere: {
        const float a = m_Random.Value() * 2.0f * kPi;
        return Vector3(std::cos(a), std::sin(a), 0.0f);
    }
    case ParticleSystemShapeType::Cone: {
        // The direction tilts in the XZ plane only. At an angle of 25 degrees spread lies between
        // about -0.47 and 0.47 before normalizing.
        const float spread = std::tan(m_Shape.angle * kPi / 180.0f) * (m_Random.Value() * 2.0f - 1.0f);
        return Vector3(spread, 0.0f, 1.0f).normalized();
    }
    default: return Vector3(0, 0, 1);
    }
}

void ParticleSystem::Emit(int count) {
    const float duration = m_Main.duration > 0.0f ? m_Main.duration : 1.0f;
    EmitAt(m_Time / duration, count);
    if (count > 0) Running().Enlist(this, &Pump);
}

void ParticleSystem::EmitAt(float normalizedTime, int count) {
    const Vector3 origin = Owner() ? Owner()->RawTransform()->position() : Vector3();
    // The cap is tested before each particle, so a burst of 50 with room for 20 adds 20 and the
    // rest are lost, not postponed.
    for (int i = 0; i < count && particleCount() < m_Main.maxParticles; ++i) {
        Particle p;
        p.lerp = m_Random.Value();
        p.startLifetime = std::max(m_Main.startLifetime.Evaluate(normalizedTime, p.lerp), 0.0f);
        p.remainingLifetime = p.startLifetime;
        p.position = origin;
        p.velocity = Direction() * m_Main.startSpeed.Evaluate(normalizedTime, p.lerp);
        p.color = m_Main.startColor.Evaluate(normalizedTime);
        // A particle with no lifetime is not stored, though its random draws have been spent.
        if (p.startLifetime > 0.0f) m_Particles.push_back(p);
    }
}

// System time runs in segments that end at the loop's end. A burst goes
// off in the segment [from, to) holding its time, so one at 0 opens each loop.
void ParticleSystem::RunEmission(float seconds) {
    const float duration = std::max(m_Main.duration, kTimeTolerance);
    while (seconds > 0.0f && m_Emitting) {
        const float from = m_Time;
        // With a duration of 5, a clock at 4.9 and 0.3 s to run, one segment covers 4.9 to 5 and,
        // when looping, a second covers 0 to 0.2.
        const float to = std::min(from + seconds, duration);
        if (!(to > from)) break; // what's left is below the clock's resolution
        seconds -= to - from;
        if (m_Emission.enabled) {
            for (const Burst& burst : m_Emission.bursts)
                if (burst.time >= from && burst.time < to) EmitAt(burst.time / duration, burst.count);
            // A random value is drawn for each segment even when the rate is constant, so the
            // stream depends on how time is divided into steps.
            const float rate = std::max(m_Emission.rateOverTime.Evaluate(from / duration, m_Random.Value()), 0.0f);
            m_EmitCarry += rate * (to - from);
            // At 10 per second, 0.25 s adds 2.5: two particles are emitted and 0.5 carries over.
            // The tolerance can round a count up, hence the clamp at zero below.
            const int count = static_cast<int>(m_EmitCarry + kTimeTolerance);
            m_EmitCarry = std::max(m_EmitCarry - static_cast<float>(count), 0.0f);
            EmitAt(to / duration, count);
        }
        m_Time = to;
        if (to + kTimeTolerance < duration) continue;
        if (m_Main.loop)
            m_Time = 0.0f;
        else
            m_Emitting = false;
    }
}

void ParticleSystem::Advance(float seconds) {
    if (!m_Playing || m_Paused || !(seconds > 0.0f)) return;
    float dt = seconds * std::max(m_Main.simulationSpeed, 0.0f);
    for (Particle& p : m_Particles) {
        p.remainingLifetime -= dt;
        // Age runs from 0 at birth to 1 at death: 3 s remaining of 4 gives 0.25.
        const float age = p.startLifetime > 0.0f ? 1.0f - p.remainingLifetime / p.startLifetime : 1.0f;
        Vector3 v = p.velocity;
        if (m_Velocity.enabled)
            v += Vector3(m_Velocity.x.Evaluate(age, p.lerp), m_Velocity.y.Evaluate(age, p.lerp),
                         m_Velocity.z.Evaluate(age, p.lerp));
        p.position += v * dt;
        if (m_Colour.enabled) p.color = m_Main.startColor.Evaluate(0.0f) * m_Colour.color.Evaluate(age);
    }
    // Removal precedes emission, so expired particles free their places under maxParticles, and
    // new ones first age in the next step.
    std::erase_if(m_Particles, [](const Particle& p) { return p.remainingLifetime <= kTimeTolerance; });
    if (m_Emitting && m_Delay > 0.0f) {
        m_Delay -= dt;
        if (m_Delay > kTimeTolerance) return;
        // The part of the step beyond the delay goes to emission: a delay of 0.02 with a step of
        // 0.05 leaves 0.03.
        dt = std::max(-m_Delay, 0.0f);
        m_Delay = 0.0f;
    }
    if (m_Emitting) RunEmission(dt);
    if (!m_Emitting && m_Particles.empty()) m_Playing = false;
}

void ParticleSystem::OnEnable() {
    if (m_Main.playOnAwake) Play(false);
}

// Disabling discards the whole play, so enabling again starts afresh, and only if playOnAwake is
// set.
void ParticleSystem::OnDisable() {
    m_Particles.clear();
    m_Emitting = false;
    m_Playing = false;
    m_Paused = false;
}

} // namespace KilnEngine

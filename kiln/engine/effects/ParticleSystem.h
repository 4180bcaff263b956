#pragma once
// ParticleSystem: a headless particle emitter. Nothing is drawn; what it
// keeps is exact and deterministic: which particles live, how old, how
// fast, their colour, so `particleCount` and the system's timing can be
// relied on. It runs on the frame loop's scaled time (or unscaled, per the
// main module) times simulationSpeed, in a frame hook that exists only
// while a system plays.
//
// One play: after startDelay, the system's time runs over `duration`,
// emitting rateOverTime (read at the normalised system time) per second,
// accumulated so fractions carry over, plus its bursts when their time is
// passed; at the end it starts over when `loop`, else it stops emitting and
// is stopped once its last particle died. A particle lives its
// startLifetime, moves at startSpeed along its shape's direction plus the
// velocity over lifetime, and takes its colour from the start colour times
// colour over lifetime. At most maxParticles live at once. Random picks come
// from the system's own stream, seeded at each restart from randomSeed (or,
// with useAutoRandomSeed, from the engine's Random).
//
// Play, Stop, Pause, Clear and Simulate act on the system and, with
// withChildren, every particle system below it, inactive ones included.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Random.h"
#include "kiln/engine/effects/MinMaxCurve.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace KilnEngine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType { Sphere = 0, Hemisphere = 1, Cone = 4, Box = 5, Circle = 10, Edge = 12, Rectangle = 18 };

class ParticleSystem : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.ParticleSystem";

    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        MinMaxCurve startDelay = 0.0f;
        MinMaxCurve startLifetime = 5.0f;
        MinMaxCurve startSpeed = 5.0f;
        MinMaxCurve startSize = 1.0f;
        MinMaxGradient startColor;
        float simulationSpeed = 1.0f;
        int maxParticles = 1000;
        bool playOnAwake = true;
        bool useUnscaledTime = false;

        // The constant in constant mode, else the curve multiplier.
        static float Multiplier(const MinMaxCurve& curve) {
            return curve.mode == ParticleSystemCurveMode::Constant || curve.mode == ParticleSystemCurveMode::TwoConstants
                       ? curve.constantMax
                       : curve.curveMultiplier;
        }
        float startDelayMultiplier() const { return Multiplier(startDelay); }
        float startLifetimeMultiplier() const { return Multiplier(startLifetime); }
    };
    struct Burst {
        float time = 0.0f;
        int count = 0;
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime = 10.0f;
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1.0f;
        float angle = 25.0f;
    };
    struct VelocityOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve x, y, z; // read at the particle's normalised age
        float yMultiplier() const { return MainModule::Multiplier(y); }
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color;
    };
    struct Particle {
        Vector3 position;
        Vector3 velocity; // from the start speed; velocity over lifetime comes on top
        Color color;
        float startLifetime = 0.0f;
        float remainingLifetime = 0.0f;
        float lerp = 0.0f; // this particle's pick for two-value modules
    };

    ParticleSystem() = default;
    // A copy keeps the modules, not the particles or the play state.
    ParticleSystem(const ParticleSystem& other);

    MainModule& main() noexcept { return m_Main; }
    EmissionModule& emission() noexcept { return m_Emission; }
    ShapeModule& shape() noexcept { return m_Shape; }
    VelocityOverLifetimeModule& velocityOverLifetime() noexcept { return m_Velocity; }
    ColorOverLifetimeModule& colorOverLifetime() noexcept { return m_Colour; }
    const MainModule& main() const noexcept { return m_Main; }
    const EmissionModule& emission() const noexcept { return m_Emission; }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Advances `t` seconds at once (in fixed steps when fixedTimeStep), from
    // the start when restart; the system is paused afterwards.
    void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);

    bool isPlaying() const noexcept { return m_Playing && !m_Paused; }
    bool isPaused() const noexcept { return m_Paused; }
    bool isStopped() const noexcept { return !m_Playing && !m_Paused; }
    bool isEmitting() const noexcept { return m_Emitting; }
    int particleCount() const noexcept { return static_cast<int>(m_Particles.size()); }
    // Seconds into the current loop (0 during the start delay).
    float time() const noexcept { return m_Time; }
    uint32_t randomSeed() const noexcept { return m_Seed; }
    void set_randomSeed(uint32_t value) noexcept { m_Seed = value; }
    bool useAutoRandomSeed() const noexcept { return m_AutoSeed; }
    void set_useAutoRandomSeed(bool value) noexcept { m_AutoSeed = value; }
    // Copies the live particles; returns their count.
    int GetParticles(std::vector<Particle>& out) const;
    // Emits `count` particles now (the system needn't play).
    void Emit(int count);

    // One step of `seconds` of system time (before simulationSpeed); the frame hook calls it.
    void Advance(float seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class Act>
    void ForTree(bool withChildren, Act&& act);
    void Restart();
    void PlaySelf();
    void EmitAt(float normalizedTime, int count);
    void RunEmission(float seconds);
    Vector3 Direction();

    MainModule m_Main;
    EmissionModule m_Emission;
    ShapeModule m_Shape;
    VelocityOverLifetimeModule m_Velocity;
    ColorOverLifetimeModule m_Colour;
    std::vector<Particle> m_Particles;
    Random::Stream m_Random;
    float m_Time = 0.0f;
    float m_Delay = 0.0f;
    float m_EmitCarry = 0.0f;
    uint32_t m_Seed = 0;
    bool m_AutoSeed = true;
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_Emitting = false;
};

} // namespace KilnEngine

#pragma once
// MinMaxCurve: a value of a particle module, read at a normalised time t
// (0..1 over the system's duration or the particle's life) with a pick
// `lerp` (0..1) drawn per particle: a constant, a pick between two
// constants, a curve times curveMultiplier, or a pick between two curves.
// MinMaxGradient is the same for colours (a colour or a gradient).

#include "kiln/engine/effects/AnimationCurve.h"
#include "kiln/engine/effects/Gradient.h"

#include <algorithm>
#include <initializer_list>

namespace KilnEngine {

enum class ParticleSystemCurveMode { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };

struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constantMin = 0.0f;
    float constantMax = 0.0f; // also the single constant
    float curveMultiplier = 1.0f;
    AnimationCurve curveMin;
    AnimationCurve curveMax; // also the single curve

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMax(constant) {} // NOLINT(google-explicit-constructor)
    MinMaxCurve(float min, float max) : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
    MinMaxCurve(float multiplier, AnimationCurve curve)
        : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curveMax(std::move(curve)) {}

    float constant() const noexcept { return constantMax; }
    void set_constant(float value) noexcept { constantMax = value; }

    float Evaluate(float time, float lerp = 1.0f) const {
        switch (mode) {
        case ParticleSystemCurveMode::Constant: return constantMax;
        case ParticleSystemCurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * lerp;
        case ParticleSystemCurveMode::Curve: return curveMax.Evaluate(time) * curveMultiplier;
        case ParticleSystemCurveMode::TwoCurves: break;
        }
        const float a = curveMin.Evaluate(time), b = curveMax.Evaluate(time);
        return (a + (b - a) * lerp) * curveMultiplier;
    }
    // What a system's length sums use: the largest the value can be.
    float Max() const {
        switch (mode) {
        case ParticleSystemCurveMode::Constant: return constantMax;
        case ParticleSystemCurveMode::TwoConstants: return std::max(constantMin, constantMax);
        default: break;
        }
        float best = 0.0f;
        for (const AnimationCurve* curve : {&curveMin, &curveMax})
            for (const Keyframe& key : curve->keys()) best = std::max(best, key.value);
        return best * curveMultiplier;
    }
};

enum class ParticleSystemGradientMode { Color = 0, Gradient = 1 };

struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    KilnEngine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    KilnEngine::Gradient gradient;

    MinMaxGradient() = default;
    MinMaxGradient(const KilnEngine::Color& c) : color(c) {} // NOLINT(google-explicit-constructor)
    MinMaxGradient(KilnEngine::Gradient g) : mode(ParticleSystemGradientMode::Gradient), gradient(std::move(g)) {} // NOLINT

    KilnEngine::Color Evaluate(float time) const {
        return mode == ParticleSystemGradientMode::Color ? color : gradient.Evaluate(time);
    }
};

} // namespace KilnEngine

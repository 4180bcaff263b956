#pragma once
// Gradient: a colour over 0..1 from colour keys (rgb) and alpha keys, each
// sorted by time. Blend mode interpolates between the keys around t; Fixed
// takes the first key at or after t. Outside the keys the nearest key
// holds. No keys read white, fully opaque.

#include "kiln/engine/math/Color.h"

#include <vector>

namespace KilnEngine {

struct GradientColorKey {
    Color color;
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

enum class GradientMode { Blend = 0, Fixed = 1 };

class Gradient {
public:
    Color Evaluate(float time) const;
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const noexcept { return m_ColorKeys; }
    const std::vector<GradientAlphaKey>& alphaKeys() const noexcept { return m_AlphaKeys; }
    GradientMode mode() const noexcept { return m_Mode; }
    void set_mode(GradientMode value) noexcept { m_Mode = value; }

private:
    std::vector<GradientColorKey> m_ColorKeys;
    std::vector<GradientAlphaKey> m_AlphaKeys;
    GradientMode m_Mode = GradientMode::Blend;
};

} // namespace KilnEngine

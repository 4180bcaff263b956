/*
 * Evaluates a colour gradient one channel at a time. SetKeys puts both key lists in time order,
 * which Sample relies on for its end checks and its search. Evaluate clamps the time, then calls
 * Sample three times on the colour keys and once on the alpha keys, so the two lists may differ in
 * length and times.
 */
#include "kiln/engine/effects/Gradient.h"

#include <algorithm>

namespace KilnEngine {

namespace {

// One channel at t: the nearest key outside the keys, else a blend of the
// two around t (Blend) or the key at or after t (Fixed).
template <class Key>
float Sample(const std::vector<Key>& keys, float t, GradientMode mode, float (*read)(const Key&), float fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return read(keys.front());
    if (t >= keys.back().time) return read(keys.back());
    // The two end checks leave only a t strictly between the first and last key, so there are at
    // least two keys and the search stops inside the list.
    size_t after = 1;
    while (after < keys.size() && keys[after].time < t) ++after;
    const Key& a = keys[after - 1];
    const Key& b = keys[after];
    if (mode == GradientMode::Fixed) return read(b);
    const float span = b.time - a.time;
    // Keys at 0.2 and 0.6 with t at 0.3 give s = 0.25, a quarter of the way from a to b.
    const float s = span > 0.0f ? (t - a.time) / span : 1.0f;
    return read(a) + (read(b) - read(a)) * s;
}

} // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    m_ColorKeys = std::move(colorKeys);
    m_AlphaKeys = std::move(alphaKeys);
    // Stable, so keys with equal times keep the order they were given in, and two such keys make a
    // hard step.
    std::stable_sort(m_ColorKeys.begin(), m_ColorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(m_AlphaKeys.begin(), m_AlphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float time) const {
    const float t = std::clamp(time, 0.0f, 1.0f);
    Color out;
    out.r = Sample<GradientColorKey>(m_ColorKeys, t, m_Mode, [](const GradientColorKey& k) { return k.color.r; }, 1.0f);
    out.g = Sample<GradientColorKey>(m_ColorKeys, t, m_Mode, [](const GradientColorKey& k) { return k.color.g; }, 1.0f);
    out.b = Sample<GradientColorKey>(m_ColorKeys, t, m_Mode, [](const GradientColorKey& k) { return k.color.b; }, 1.0f);
    out.a = Sample<GradientAlphaKey>(m_AlphaKeys, t, m_Mode, [](const GradientAlphaKey& k) { return k.alpha; }, 1.0f);
    return out;
}

} // namespace KilnEngine

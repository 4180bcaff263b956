/*
 * Computes one pixel's colour in software for outlined text and for emoji text. Outline samples
 * the texel under the pixel, finds the largest alpha on a ring around it and blends the two by
 * coverage; Emoji samples one of two textures. Both take their parameters from the fragment's
 * varyings and write four floats to out.
 */
#include "kiln/engine/render/UIShaders.h"

#include "kiln/engine/render/Rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace KilnEngine::Rendering::UIShaders {

namespace {

// Unit directions at 360 / n degree steps, made once per neighbourhood.
template <int N>
const std::array<std::array<float, 2>, N>& Ring() {
    // Built on the first call for each N and shared by later pixels, so the trigonometry isn't
    // repeated per fragment.
    static const auto s_Ring = [] {
        std::array<std::array<float, 2>, N> ring{};
        for (int k = 0; k < N; ++k) {
            const double angle = 2.0 * 3.14159265358979323846 * k / N;
            ring[static_cast<size_t>(k)] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
        }
        return ring;
    }();
    return s_Ring;
}

// Texel alpha at (u, v), 0 outside the rectangle.
float AlphaInside(const Fragment& in, float u, float v) {
    const float* var = in.varyings;
    if (u < var[Uv1X] || v < var[Uv1Y] || u > var[Uv2X] || v > var[Uv2Y]) return 0.0f;
    float texel[4];
    in.SampleMain(u, v, texel);
    return texel[3];
}

template <int N>
float RingAlpha(const Fragment& in) {
    const float du = in.varyings[Uv3X], dv = in.varyings[Uv3Y];
    float most = 0.0f;
    for (const auto& d : Ring<N>()) most = std::max(most, AlphaInside(in, in.u + d[0] * du, in.v + d[1] * dv));
    return most;
}

} // namespace

void Outline(const Fragment& in, float out[4]) {
    const float* var = in.varyings;
    float texel[4] = {0, 0, 0, 0};
    // Outside the rectangle texel stays zero, so own is 0 and just the ring can show.
    const bool inside = !(in.u < var[Uv1X] || in.v < var[Uv1Y] || in.u > var[Uv2X] || in.v > var[Uv2Y]);
    if (inside) in.SampleMain(in.u, in.v, texel);
    const float own = texel[3] * in.color[3];
    const uint32_t variant = in.state->variant;
    // The 12-point bit is tested first and wins when both bits are set.
    const float ring = ((variant & 2u) ? RingAlpha<12>(in) : (variant & 1u) ? RingAlpha<8>(in) : RingAlpha<4>(in)) *
                       std::clamp(var[TangentW], 0.0f, 1.0f);
    const float alpha = own + ring * (1.0f - own);
    out[3] = alpha;
    for (int i = 0; i < 3; ++i) {
        const float mine = texel[i] * in.color[i];
        const float edge = std::clamp(var[TangentX + i], 0.0f, 1.0f);
        // Dividing by alpha undoes the coverage weighting, and the test avoids 0 / 0. With own 0.5
        // and ring 1, alpha is 1 and each colour weighs half.
        out[i] = alpha > 0.0f ? (mine * own + edge * ring * (1.0f - own)) / alpha : 0.0f;
    }
}

void Emoji(const Fragment& in, float out[4]) {
    const float* var = in.varyings;
    if (var[Uv1X] != 0.0f || var[Uv1Y] != 0.0f) {
        in.SampleExtra(var[Uv1X], var[Uv1Y], out);
        // An emoji keeps its atlas colours; the vertex colour only fades it.
        out[3] *= in.color[3];
        return;
    }
    in.SampleMain(in.u, in.v, out);
    for (int i = 0; i < 4; ++i) out[i] *= in.color[i];
}

} // namespace KilnEngine::Rendering::UIShaders

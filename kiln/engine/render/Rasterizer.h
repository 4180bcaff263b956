#pragma once
// Rasterizer: the software screen view's triangle filler. It fills
// triangles into an RGBA8 target (rows bottom first, as textures) with a
// stencil byte per pixel:
// - pixel centres at (x + 0.5, y + 0.5); coordinates snap to 1/256 pixel;
//   a centre exactly on an edge belongs to the triangle when the edge is a
//   left or top one, so triangles that share an edge never fill a pixel
//   twice;
// - attributes (colour, uv, the clip space point) interpolate
//   perspective-correctly (affine when the triangle is flat to the view);
// - the texture is sampled at the nearest texel or bilinear, wrapping or
//   clamping per axis; the texel times the vertex colour is the colour;
// - optional clip rect (in the clip space the vertices carry) with a soft
//   edge, stencil test and write, colour write mask;
// - blending: source over (straight alpha), additive or opaque;
// - optional fragment function (FragmentShader.h) in place of texel times
//   colour, with up to MaxVaryings extra attributes interpolated for it.
// Triangles with a non-finite coordinate, or one beyond GuardBand pixels,
// are dropped whole. Everything is integer or single float in a fixed
// order, so a frame comes out bit-identical every time.

#include "kiln/engine/render/FragmentShader.h"
#include "kiln/engine/render/StencilState.h"

#include <cstdint>

namespace KilnEngine::Rendering {

enum class BlendMode { Alpha = 0, Additive = 1, Opaque = 2 };

struct RasterTarget {
    int width = 0;
    int height = 0;
    uint8_t* rgba = nullptr;
    uint8_t* stencil = nullptr; // may be null: no stencil
    // Pixels outside [x0, x1) x [y0, y1) are left alone.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline constexpr int MaxVaryings = 16;

struct RasterVertex {
    // Pixels, y up; w: the clip w (1 for screen-space drawing).
    float x = 0, y = 0, w = 1;
    float r = 1, g = 1, b = 1, a = 1;
    float u = 0, v = 0;
    // Where the vertex lies in the clip rect's space.
    float cx = 0, cy = 0;
    // Read only when the state has a fragment function (varyingCount of them).
    float varyings[MaxVaryings] = {};
};

struct RasterState {
    const uint8_t* texels = nullptr; // RGBA, bottom row first; null: white
    int textureWidth = 0;
    int textureHeight = 0;
    bool bilinear = true;
    bool repeatU = false;
    bool repeatV = false;

    bool clip = false;
    float clipMinX = 0, clipMinY = 0, clipMaxX = 0, clipMaxY = 0;
    float softnessX = 0, softnessY = 0;

    bool stencil = false;
    CompareFunction stencilCompare = CompareFunction::Always;
    StencilOp stencilPass = StencilOp::Keep;
    uint8_t stencilRef = 0;
    uint8_t stencilReadMask = 255;
    uint8_t stencilWriteMask = 255;

    // Red 8, green 4, blue 2, alpha 1 (ColorWriteMask).
    uint8_t colorMask = 15;
    BlendMode blend = BlendMode::Alpha;
    bool grayscale = false;

    // Null: texel times vertex colour.
    FragmentShader fragment = nullptr;
    int varyingCount = 0;
    RasterTexture extraTexture;
    // The shader variant's switches (bit per keyword, as the rule lists them).
    uint32_t variant = 0;
};

class Rasterizer {
public:
    static constexpr float GuardBand = 1 << 20;

    // False when the triangle was dropped (see above).
    static bool DrawTriangle(const RasterTarget& target, const RasterState& state, const RasterVertex& a,
                             const RasterVertex& b, const RasterVertex& c);
    // The texture's colour at (u, v), 0..1 per channel (white when null).
    static void SampleTexture(const RasterTexture& texture, float u, float v, float out[4]);
    // Every pixel (of the viewport) to the colour; the stencil to 0.
    static void Clear(const RasterTarget& target, const uint8_t rgba[4], bool color, bool stencil);
};

} // namespace KilnEngine::Rendering

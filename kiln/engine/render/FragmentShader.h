#pragma once
// FragmentShader: a per-pixel colour function of the software screen view,
// standing in for a content shader the view knows by name. It gets the
// interpolated vertex colour, uv0 and the extra varyings (laid out as
// UIVarying says for UI meshes), can sample the main and the extra texture,
// and answers a straight-alpha colour (0..1 per channel) that then clips,
// greys, stencils and blends as any other fragment.

#include <cstdint>

namespace KilnEngine::Rendering {

struct RasterState;

// A texture as the rasterizer reads it: RGBA, bottom row first.
struct RasterTexture {
    const uint8_t* texels = nullptr; // null: white
    int width = 0;
    int height = 0;
    bool bilinear = true;
    bool repeatU = false;
    bool repeatV = false;
};

// Where a UI vertex's extra channels sit among the varyings.
enum UIVarying : int {
    Uv1X, Uv1Y, Uv2X, Uv2Y, Uv3X, Uv3Y,
    TangentX, TangentY, TangentZ, TangentW,
    NormalX, NormalY, NormalZ,
    UIVaryingCount
};

struct Fragment {
    const RasterState* state = nullptr;
    float color[4] = {1, 1, 1, 1}; // vertex colour, 0..1
    float u = 0, v = 0;
    const float* varyings = nullptr;

    // 0..1 per channel.
    void SampleMain(float su, float sv, float out[4]) const;
    void SampleExtra(float su, float sv, float out[4]) const;
};

using FragmentShader = void (*)(const Fragment& in, float out[4]);

} // namespace KilnEngine::Rendering

#pragma once
// ScreenView: the software screen. Render draws a frame of the loaded
// scenes into the screen buffer (Screen.width x Screen.height RGBA, bottom
// row first):
//  1. the buffer is cleared to opaque black;
//  2. every enabled camera, lowest depth first, clears its target (its
//     targetTexture or the screen) as its clearFlags say, then draws, in
//     sorting order (sorting layer, order, hierarchy), the canvases that
//     render with it (screen-space-camera canvases naming it, world-space
//     canvases on layers of its cullingMask) and the sprite and line
//     renderers on those layers;
//  3. screen-space overlay canvases (and camera canvases without a camera)
//     are drawn over the screen in sorting order.
// Within a canvas graphics draw in hierarchy order; a nested canvas that
// sorts on its own is a batch of its own. Each drawn CanvasRenderer gets its
// place in its batch as depth (Graphic::depth). Particles, meshes and
// skeletons are not drawn.
//
// Materials draw by the rule registered for their shader's name
// (RegisterShader): "UI/Default", "UI/Default Font", "Sprites/Default" blend
// texture times vertex colour over the target, "UI/ImageGrayable" the same
// in grey; "UI/Outline" and "UI/Emoji" through their fragment functions
// (UIShaders.h); an unknown name draws as "UI/Default", logged once per name.
// A rule with a fragment function gets a UI mesh's extra channels (uv1-uv3,
// tangent, normal; the directions turned into the root canvas's space, as a
// canvas batch holds them) as varyings, the texture named by
// extraTexture, and a variant bit for each of its keywords the material has on.
// Stencil and colour-mask properties of masks apply (StencilState.h).
// Camera::Render draws one camera this way (without the overlay canvases).
//
// Main thread only. The buffers are kept between frames.

#include "kiln/engine/render/Rasterizer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {
class Camera;
}

namespace KilnEngine::Rendering {

struct ShaderRule {
    BlendMode blend = BlendMode::Alpha;
    bool grayscale = false;
    FragmentShader fragment = nullptr;
    std::string extraTexture;
    std::vector<std::string> keywords;
};

class ScreenView {
public:
    static void Render();
    static void RenderCamera(Camera& camera);

    static int width() noexcept;
    static int height() noexcept;
    // The last frame (empty before the first Render).
    static std::span<const uint8_t> pixels() noexcept;

    static void RegisterShader(std::string name, ShaderRule rule);
    static ShaderRule RuleFor(std::string_view shaderName);

    static void ResetForTests();
};

} // namespace KilnEngine::Rendering

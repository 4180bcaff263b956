#pragma once
// AdditionalCameraData: the render pipeline's per-camera settings beside the
// camera itself: the overlay cameras drawn on top of a base camera (in stack
// order), post-processing, and whether the camera makes a depth and an opaque
// (colour) texture for its shaders. Headless: the settings are kept and read,
// nothing is drawn.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <vector>

namespace KilnEngine {

class Camera;

namespace Rendering {

class AdditionalCameraData : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.Rendering.AdditionalCameraData";

    AdditionalCameraData() = default;
    AdditionalCameraData(const AdditionalCameraData& other) = default;

    // The overlay stack, read and edited in place.
    std::vector<Ref<Camera>>& cameraStack() noexcept { return m_CameraStack; }
    const std::vector<Ref<Camera>>& cameraStack() const noexcept { return m_CameraStack; }

    bool renderPostProcessing() const noexcept { return m_RenderPostProcessing; }
    void set_renderPostProcessing(bool value) noexcept { m_RenderPostProcessing = value; }
    bool requiresDepthTexture() const noexcept { return m_RequiresDepthTexture; }
    void set_requiresDepthTexture(bool value) noexcept { m_RequiresDepthTexture = value; }
    bool requiresColorTexture() const noexcept { return m_RequiresColorTexture; }
    void set_requiresColorTexture(bool value) noexcept { m_RequiresColorTexture = value; }

private:
    std::vector<Ref<Camera>> m_CameraStack;
    bool m_RenderPostProcessing = false;
    bool m_RequiresDepthTexture = false;
    bool m_RequiresColorTexture = false;
};

} // namespace Rendering
} // namespace KilnEngine

#pragma once
// CameraAdaptable: changes a perspective camera's vertical field of view so
// a world region stays in view. On screens as narrow as the design screen
// or narrower the bounds' full width is shown; wider screens keep the
// authored field of view unless the width visible with it exceeds
// WorldMaxSize.x (and EnableAdjustMaxSize is on), in which case they are
// narrowed to that width. The authored field of view is captured on the
// first adaptation with a camera. A camera with no aspect (0 or less)
// keeps its field of view.

#include "ui/adaptable/ViewAdaptableBase.h"

#include "kiln/engine/math/Bounds.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/render/Camera.h"

namespace UC::Adaptable {

class CameraAdaptable : public ViewAdaptableBase {
public:
    static constexpr const char* TypeName = "UC.Adaptable.CameraAdaptable";
    static constexpr float REF_RESOLUTION_ASPECT_RATIO = 0.5622189f;

    void Adapt(std::optional<KilnEngine::ScreenOrientation> orientation, int screenWidth, int screenHeight) override;
    // The world width and height visible at the bounds' centre with the
    // authored field of view.
    KilnEngine::Vector2 GetCameraViewSize();

    KilnEngine::Bounds WorldBounds() const noexcept { return m_worldBounds; }
    void set_WorldBounds(const KilnEngine::Bounds& value);
    KilnEngine::Vector2 WorldMaxSize() const noexcept { return m_worldMaxSize; }
    void set_WorldMaxSize(const KilnEngine::Vector2& value);
    bool EnableAdjustMaxSize() const noexcept { return m_enableAdjustMaxSize; }
    void set_EnableAdjustMaxSize(bool value);
    // The first camera in its subtree, inactive ones included.
    KilnEngine::Ref<KilnEngine::Camera> Cam();

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    KilnEngine::Bounds m_worldBounds;
    KilnEngine::Vector2 m_worldMaxSize;
    bool m_enableAdjustMaxSize = true;

private:
    void Readapt();
    float Distance(const KilnEngine::Camera& camera) const;

    float m_baseFOV = 0.0f;
    KilnEngine::Ref<KilnEngine::Camera> m_Cam;
};

} // namespace UC::Adaptable

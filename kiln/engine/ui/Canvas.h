#pragma once
// Canvas: the root of a piece of UI. Graphics under it are drawn in the
// canvas's sorting order; a nested canvas with overrideSorting sorts on its
// own (by sorting layer, sortingOrder, then hierarchy) instead of drawing in
// its place within the parent canvas.
//
// A root canvas in a screen-space mode is laid over the whole screen: its
// RectTransform is sized to Screen.width/height divided by scaleFactor and
// scaled by scaleFactor; in ScreenSpaceOverlay its world space is screen
// pixels, in ScreenSpaceCamera with a worldCamera it stands planeDistance in
// front of that camera, filling its view (without a camera it behaves as an
// overlay). The fit is redone when the canvas is enabled, when the screen,
// the scale or the camera moved (checked by the canvas update step) and on
// ForceUpdateCanvases. World-space and nested canvases keep their own
// RectTransform values.
//
// The canvas update step (PlayerLoop.h) runs per frame: root canvases
// follow the screen, the CanvasUpdateRegistry rebuilds layouts, clipping
// and graphics, then willRenderCanvases is raised. ForceUpdateCanvases runs
// the same at once.
//
// Like the engine's canvas it needs a RectTransform: one replaces the plain
// Transform when the canvas wakes. Enabling or disabling a canvas is heard
// by the UI behaviours under it (OnCanvasHierarchyChanged).

#include "kiln/base/Event.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/ui/AdditionalCanvasShaderChannels.h"
#include "kiln/engine/ui/RenderMode.h"

#include <string>
#include <vector>

namespace KilnEngine {

class Camera;
class Material;
class RectTransform;

class Canvas : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.Canvas";
    static constexpr const char* DefaultSortingLayerName = "Default";
    // Sorting orders are 16-bit in the engine; values outside are clamped.
    static constexpr int MinSortingOrder = -32768;
    static constexpr int MaxSortingOrder = 32767;
    static constexpr float DefaultPlaneDistance = 100.0f;
    static constexpr float DefaultReferencePixelsPerUnit = 100.0f;

    // Raised by the canvas update step after the UI rebuilt (): Lua makes
    // listeners of this type.
    struct WillRenderCanvases : System::Delegate<void()> {
        using System::Delegate<void()>::Delegate;
    };

    Canvas() = default;
    Canvas(const Canvas& other);
    ~Canvas() override;

    RenderMode renderMode() const noexcept { return m_RenderMode; }
    void set_renderMode(RenderMode value);
    int sortingOrder() const noexcept { return m_SortingOrder; }
    void set_sortingOrder(int value);
    bool overrideSorting() const noexcept { return m_OverrideSorting; }
    void set_overrideSorting(bool value) { m_OverrideSorting = value; }
    // Unknown names and ids read as the Default layer (SortingLayer.h).
    std::string sortingLayerName() const;
    void set_sortingLayerName(std::string value);
    int sortingLayerID() const noexcept { return m_SortingLayerId; }
    void set_sortingLayerID(int value);
    Ref<Camera> worldCamera() const;
    void set_worldCamera(const Ref<Camera>& value);
    float planeDistance() const noexcept { return m_PlaneDistance; }
    void set_planeDistance(float value);
    // Sprite pixels per UI unit at which a sprite shows at its native size.
    float referencePixelsPerUnit() const noexcept { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value);
    float scaleFactor() const noexcept { return m_ScaleFactor; }
    // Must be finite and above 0, else System::ArgumentOutOfRangeException.
    void set_scaleFactor(float value);
    // Snap graphics to whole screen pixels (screen-space modes).
    bool pixelPerfect() const noexcept { return m_PixelPerfect; }
    void set_pixelPerfect(bool value);
    AdditionalCanvasShaderChannels additionalShaderChannels() const noexcept { return m_Channels; }
    void set_additionalShaderChannels(AdditionalCanvasShaderChannels value);

    // No enabled canvas above it.
    bool isRootCanvas() const;
    // The topmost enabled canvas at or above this one (this one when it is a root).
    Ref<Canvas> rootCanvas() const;
    Ref<RectTransform> rectTransform() const;
    // Engine internals, without handles: rootCanvas, and the nearest enabled
    // canvas at or above an object (null when there is none).
    const Canvas* RawRoot() const;
    static const Canvas* RawNearest(const SceneObject* object);
    // The screen rect the canvas covers, in pixels (screen-space roots).
    Rect pixelRect() const;
    // The material graphics without their own draw with ("UI/Default").
    static Ref<Material> GetDefaultCanvasMaterial();
    static Ref<Material> GetETC1SupportedCanvasMaterial() { return GetDefaultCanvasMaterial(); }

    // The canvas update step, now.
    static void ForceUpdateCanvases();
    static System::BasicEvent<WillRenderCanvases>& willRenderCanvases();
    // Enabled canvases in the order they were enabled.
    static const std::vector<Canvas*>& EnabledCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Engine internals: the step the frame loop runs (see above).
    static void PerformCanvasUpdate();
    // Makes sure the frame loop runs the step.
    static void EnsureCanvasUpdateStep();

protected:
    // Fits a root screen-space canvas to the screen; nothing for the others.
    virtual void FitToScreen();

private:
    // What the last fit used; a change makes the step fit again.
    struct FitKey {
        int width = 0;
        int height = 0;
        float scaleFactor = 0.0f;
        RenderMode mode = RenderMode::WorldSpace;
        Vector3 cameraPosition;
        Quaternion cameraRotation;
        float cameraScale = 0.0f;
        bool fitted = false;
    };
    bool NeedsFit() const;

    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    int m_SortingLayerId = 0;
    Ref<Camera> m_WorldCamera;
    float m_PlaneDistance = DefaultPlaneDistance;
    float m_ReferencePixelsPerUnit = DefaultReferencePixelsPerUnit;
    float m_ScaleFactor = 1.0f;
    bool m_PixelPerfect = false;
    AdditionalCanvasShaderChannels m_Channels = AdditionalCanvasShaderChannels::None;
    FitKey m_Fit;
};

} // namespace KilnEngine

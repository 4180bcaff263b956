#pragma once
// Canvas: the root of a piece of UI. Graphics under it are drawn in the
// canvas's sorting order; a nested canvas with overrideSorting sorts on its
// own instead of inheriting its parent canvas's place.
//
// A root canvas in a screen-space mode is laid over the whole screen: when it
// is enabled (and on ForceUpdateCanvases) its RectTransform is sized to
// Screen.width/height divided by scaleFactor and centred on the screen,
// scaled by scaleFactor. World-space and nested canvases keep their own
// RectTransform values.
//
// Like the engine's canvas it needs a RectTransform: one replaces the plain
// Transform when the canvas wakes.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ui/RenderMode.h"

#include <string>

namespace KilnEngine {

class Camera;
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

    Canvas() = default;
    Canvas(const Canvas& other) = default;

    RenderMode renderMode() const noexcept { return m_RenderMode; }
    void set_renderMode(RenderMode value);
    int sortingOrder() const noexcept { return m_SortingOrder; }
    void set_sortingOrder(int value);
    bool overrideSorting() const noexcept { return m_OverrideSorting; }
    void set_overrideSorting(bool value) { m_OverrideSorting = value; }
    const std::string& sortingLayerName() const noexcept { return m_SortingLayerName; }
    // An empty name reads as the default layer.
    void set_sortingLayerName(std::string value);
    Ref<Camera> worldCamera() const { return m_WorldCamera; }
    void set_worldCamera(const Ref<Camera>& value) { m_WorldCamera = value; }
    float planeDistance() const noexcept { return m_PlaneDistance; }
    void set_planeDistance(float value) { m_PlaneDistance = value; }
    // Sprite pixels per UI unit at which a sprite shows at its native size.
    float referencePixelsPerUnit() const noexcept { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float scaleFactor() const noexcept { return m_ScaleFactor; }
    // Must be finite and above 0, else System::ArgumentOutOfRangeException.
    void set_scaleFactor(float value);

    // No enabled canvas above it.
    bool isRootCanvas() const;
    // The topmost enabled canvas at or above this one (this one when it is a root).
    Ref<Canvas> rootCanvas() const;
    Ref<RectTransform> rectTransform() const;

    // Lays every enabled root screen-space canvas over the screen again
    // (after a screen size change).
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;

protected:
    // Sizes a root screen-space canvas to the screen; nothing for the others.
    virtual void FitToScreen();

private:
    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    std::string m_SortingLayerName = DefaultSortingLayerName;
    Ref<Camera> m_WorldCamera;
    float m_PlaneDistance = DefaultPlaneDistance;
    float m_ReferencePixelsPerUnit = DefaultReferencePixelsPerUnit;
    float m_ScaleFactor = 1.0f;
};

} // namespace KilnEngine

#pragma once
// CanvasScaler: sets the scale factor (and reference pixels per unit) of
// the root canvas on its object from the screen:
// - ConstantPixelSize: scaleFactor as set;
// - ScaleWithScreenSize: the screen against referenceResolution; with
//   MatchWidthOrHeight the two ratios are blended in log space by
//   matchWidthOrHeight (0 width, 1 height), Expand takes the smaller
//   ratio (the whole reference fits), Shrink the larger (it fills);
// - ConstantPhysicalSize: the screen's dpi (fallbackScreenDPI when
//   unknown) over the physical unit.
// A world-space canvas gets dynamicPixelsPerUnit. The scale is worked out
// again only when the screen or a setting changed.

#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/UIBehaviour.h"

namespace KilnEngine {
class Canvas;
}

namespace KilnEngine::UI {

class CanvasScaler : public EventSystems::UIBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.CanvasScaler";

    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler& other);

    ScaleMode uiScaleMode() const noexcept { return m_Mode; }
    void set_uiScaleMode(ScaleMode value) { Set(m_Mode, value); }
    float referencePixelsPerUnit() const noexcept { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { Set(m_ReferencePixelsPerUnit, value); }
    float scaleFactor() const noexcept { return m_ScaleFactor; }
    // At least 0.01.
    void set_scaleFactor(float value);
    Vector2 referenceResolution() const noexcept { return m_ReferenceResolution; }
    // Sides at least 0.00001.
    void set_referenceResolution(const Vector2& value);
    ScreenMatchMode screenMatchMode() const noexcept { return m_MatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { Set(m_MatchMode, value); }
    float matchWidthOrHeight() const noexcept { return m_Match; }
    void set_matchWidthOrHeight(float value) { Set(m_Match, value); }
    Unit physicalUnit() const noexcept { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { Set(m_PhysicalUnit, value); }
    float fallbackScreenDPI() const noexcept { return m_FallbackDpi; }
    void set_fallbackScreenDPI(float value) { Set(m_FallbackDpi, value); }
    float defaultSpriteDPI() const noexcept { return m_SpriteDpi; }
    void set_defaultSpriteDPI(float value) { Set(m_SpriteDpi, value); }
    float dynamicPixelsPerUnit() const noexcept { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { Set(m_DynamicPixelsPerUnit, value); }

    // Works the scale out now.
    void Handle();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    template <class T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = value;
        m_Dirty = true;
    }
    Canvas* RootCanvas() const;
    void Apply(Canvas& canvas, float scale, float referencePixels);

    ScaleMode m_Mode = ScaleMode::ConstantPixelSize;
    float m_ReferencePixelsPerUnit = 100.0f;
    float m_ScaleFactor = 1.0f;
    Vector2 m_ReferenceResolution{800.0f, 600.0f};
    ScreenMatchMode m_MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_Match = 0.0f;
    Unit m_PhysicalUnit = Unit::Points;
    float m_FallbackDpi = 96.0f;
    float m_SpriteDpi = 96.0f;
    float m_DynamicPixelsPerUnit = 1.0f;
    // The inputs of the last scale, to skip unchanged frames.
    bool m_Dirty = true;
    int m_LastWidth = 0;
    int m_LastHeight = 0;
    float m_LastDpi = 0.0f;
};

} // namespace KilnEngine::UI

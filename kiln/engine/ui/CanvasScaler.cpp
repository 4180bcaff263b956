/*
 * Turns the screen size, dpi and the scaler's settings into a scale factor and reference pixels
 * per unit for the root canvas on the same object. Setters only mark the scaler dirty; Update
 * compares the screen with the values Handle last saw and calls it when something differs. Handle
 * picks the formula and passes the result through Apply, and OnDisable puts the canvas defaults
 * back.
 */
#include "kiln/engine/ui/CanvasScaler.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine::UI {

namespace {
constexpr float kMinScaleFactor = 0.01f;
constexpr float kMinReferenceSide = 0.00001f;

float UnitsPerInch(CanvasScaler::Unit unit) {
    switch (unit) {
    case CanvasScaler::Unit::Centimeters: return 2.54f;
    case CanvasScaler::Unit::Millimeters: return 25.4f;
    case CanvasScaler::Unit::Inches: return 1.0f;
    case CanvasScaler::Unit::Points: return 72.0f;
    case CanvasScaler::Unit::Picas: return 6.0f;
    }
    // Reached only by a value outside the enum, which counts as inches.
    return 1.0f;
}
} // namespace

// The dirty flag and last screen values are left at their defaults, so a copy works the scale out
// afresh for its own canvas.
CanvasScaler::CanvasScaler(const CanvasScaler& other)
    : UIBehaviour(other),
      m_Mode(other.m_Mode),
      m_ReferencePixelsPerUnit(other.m_ReferencePixelsPerUnit),
      m_ScaleFactor(other.m_ScaleFactor),
      m_ReferenceResolution(other.m_ReferenceResolution),
      m_MatchMode(other.m_MatchMode),
      m_Match(other.m_Match),
      m_PhysicalUnit(other.m_PhysicalUnit),
      m_FallbackDpi(other.m_FallbackDpi),
      m_SpriteDpi(other.m_SpriteDpi),
      m_DynamicPixelsPerUnit(other.m_DynamicPixelsPerUnit) {}

// With the constant as first argument, std::max also turns NaN into 0.01.
void CanvasScaler::set_scaleFactor(float value) { Set(m_ScaleFactor, std::max(kMinScaleFactor, value)); }

void CanvasScaler::set_referenceResolution(const Vector2& value) {
    // Keeps both sides above zero, as Handle divides by them.
    const Vector2 clamped(std::max(kMinReferenceSide, value.x), std::max(kMinReferenceSide, value.y));
    if (m_ReferenceResolution.Equals(clamped)) return;
    m_ReferenceResolution = clamped;
    m_Dirty = true;
}

Canvas* CanvasScaler::RootCanvas() const {
    SceneObject* owner = Owner();
    if (!owner) return nullptr;
    for (size_t i = 0; i < owner->GetComponentCount(); ++i)
        if (auto* canvas = ComponentCast<Canvas>(owner->RawComponent(i)); canvas && canvas->isRootCanvas()) return canvas;
    return nullptr;
}

void CanvasScaler::Apply(Canvas& canvas, float scale, float referencePixels) {
    // set_scaleFactor throws on such values. A screen of width 0 under Expand gives scale 0, for
    // instance, and the canvas then keeps its previous factor.
    if (std::isfinite(scale) && scale > 0.0f) canvas.set_scaleFactor(scale);
    canvas.set_referencePixelsPerUnit(referencePixels);
}

void CanvasScaler::Handle() {
    Canvas* canvas = RootCanvas();
    // Recorded before the early returns, so a scaler without a root canvas doesn't repeat the work
    // each frame.
    m_Dirty = false;
    m_LastWidth = Screen::width();
    m_LastHeight = Screen::height();
    m_LastDpi = Screen::dpi();
    if (!canvas) return;
    if (canvas->renderMode() == RenderMode::WorldSpace) {
        Apply(*canvas, m_DynamicPixelsPerUnit, m_ReferencePixelsPerUnit);
        return;
    }
    const float width = static_cast<float>(m_LastWidth), height = static_cast<float>(m_LastHeight);
    switch (m_Mode) {
    case ScaleMode::ConstantPixelSize: Apply(*canvas, m_ScaleFactor, m_ReferencePixelsPerUnit); break;
    case ScaleMode::ScaleWithScreenSize: {
        // A 1600x600 screen against 800x600 gives ratios 2 and 1: Expand takes 1, Shrink 2, and a
        // match of 0.5 gives 2^0.5, about 1.41.
        const float byWidth = width / m_ReferenceResolution.x, byHeight = height / m_ReferenceResolution.y;
        float scale = 1.0f;
        if (m_MatchMode == ScreenMatchMode::MatchWidthOrHeight) {
            // In log space, so 2x wider and 2x narrower weigh the same.
            const float blended = Mathf::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), m_Match);
            scale = std::pow(2.0f, blended);
        } else if (m_MatchMode == ScreenMatchMode::Expand) {
            scale = std::min(byWidth, byHeight);
        } else {
            scale = std::max(byWidth, byHeight);
        }
        Apply(*canvas, scale, m_ReferencePixelsPerUnit);
        break;
    }
    case ScaleMode::ConstantPhysicalSize: {
        const float dpi = m_LastDpi > 0.0f ? m_LastDpi : m_FallbackDpi;
        const float target = UnitsPerInch(m_PhysicalUnit);
        // At 96 dpi in points the scale is 96/72 = 1.33 and the reference pixels 100 * 72 / 96 =
        // 75. The unit cancels out in their product, which stays 100 here whichever unit is
        // chosen.
        Apply(*canvas, dpi / target, m_ReferencePixelsPerUnit * target / m_SpriteDpi);
        break;
    }
    }
}

void CanvasScaler::OnEnable() {
    m_Dirty = true;
    Handle();
}

void CanvasScaler::OnDisable() {
    if (Canvas* canvas = RootCanvas()) Apply(*canvas, 1.0f, Canvas::DefaultReferencePixelsPerUnit);
}

void CanvasScaler::Update() {
    if (m_Dirty || m_LastWidth != Screen::width() || m_LastHeight != Screen::height() || m_LastDpi != Screen::dpi())
        Handle();
}

} // namespace KilnEngine::UI

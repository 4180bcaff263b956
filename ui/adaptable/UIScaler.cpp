/*
 * Shrinks a transform according to the screen's width against the height left beside the notch.
 * The first UpdateScale records the authored scale and later ones multiply from it, so repeated
 * events never compound. OnEnable runs it once before subscribing, and screen size and orientation
 * events repeat it until OnDisable.
 */
#include "ui/adaptable/UIScaler.h"

#include "ui/adaptable/ScreenSizeChangeListener.h"
#include "ui/adaptable/ViewAdaptableBase.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

namespace UC::Adaptable {

namespace {
constexpr float kWidestUsableAspect = 0.75f;
}

void UIScaler::UpdateScale() {
    if (!_isInit) {
        _isInit = true;
        // Without an assigned target the component scales its own transform.
        if (!_scalerTrans) _scalerTrans = transform();
        _regionScale = _scalerTrans->localScale();
    }
    if (!_scalerTrans) return;
    const float a = SafeAreaAdaptable::GetNotchHeight();
    if (a == 0.0f) {
        _scalerTrans->set_localScale(_regionScale);
        return;
    }
    const float b = SafeAreaAdaptable::GetTopNotchOffset();
    // With no safe area assigned, both sides are taken as inset.
    const float c = _safeArea && _safeArea->adaptType() != SafeAreaAdaptable::AdaptType::BothSide ? a : 2.0f * a;
    // The inset is in design units, so it is applied as a share of the design height: 60 on both
    // sides leaves 1 - 120 / 1334, about 0.91, and a 1000 high screen keeps about 910.
    float d = (1.0f - (b + c) / static_cast<float>(ViewAdaptableBase::REF_RESOLUTION_Y)) *
              static_cast<float>(Screen::height());
    // An authored scale of 0.5 doubles the usable height in its own units, which makes the aspect
    // half as wide.
    if (_effectByRegionScale) d /= _regionScale.y;
    const float r = static_cast<float>(Screen::width()) / d;
    // Capped at 1, so nothing is enlarged. A width of 750 over 910 is about 0.824, which gives s =
    // 0.75 / 0.824, about 0.91.
    const float s = r > kWidestUsableAspect ? kWidestUsableAspect / r : 1.0f;
    _scalerTrans->set_localScale(_regionScale * s);
}

void UIScaler::OnResized(int, int) { UpdateScale(); }

void UIScaler::OnEnable() {
    UpdateScale();
    ScreenSizeChangeListener::OnOrientationChanged += System::Action<>::FromMethod(this, &UIScaler::UpdateScale);
    ScreenSizeChangeListener::OnScreenResized += System::Action<int, int>::FromMethod(this, &UIScaler::OnResized);
}

void UIScaler::OnDisable() {
    ScreenSizeChangeListener::OnOrientationChanged -= System::Action<>::FromMethod(this, &UIScaler::UpdateScale);
    ScreenSizeChangeListener::OnScreenResized -= System::Action<int, int>::FromMethod(this, &UIScaler::OnResized);
}

void UIScaler::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void UIScaler::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<UIScaler>(TypeName, S::Field("_scalerTrans", &UIScaler::_scalerTrans),
                          S::Field("_safeArea", &UIScaler::_safeArea),
                          S::Field("_effectByRegionScale", &UIScaler::_effectByRegionScale));
}

} // namespace UC::Adaptable

/*
 * Turns several notch sources into one height and insets a panel by it. GetNotchHeight is static
 * and holds no cached result, so each adaptation asks the sources again. Awake must store the
 * authored offsets before OnEnable, which adapts at once and then follows orientation and size
 * events. OnAfterAdapted runs at the end of each adaptation, even when the object has no
 * rectangle.
 */
#include "ui/adaptable/SafeAreaAdaptable.h"

#include "ui/adaptable/ScreenSizeChangeListener.h"

#include "startup/lua/LuaUtil.h"

#include "foundation/config/AppConst.h"
#include "foundation/seams/sdk/SdkFacades.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

namespace UC::Adaptable {

namespace {
// A positive inset serves only as a sign that there is a notch: 1 and 132 both become 60.
float Clearance(float inset) { return inset > 0.0f ? SafeAreaAdaptable::NotchClearance : inset; }
} // namespace

float SafeAreaAdaptable::GetNotchHeight() {
    // The simulated value skips Clearance, so 44 stays 44, and 0 simulates a screen without a
    // notch.
    if (simulateNotchHeight != -1.0f) return simulateNotchHeight;
    float v = 0.0f;
    if (AppConst::SdkMode()) {
        int bottom = 0, left = 0, right = 0, top = 0;
        Foundation::Seams::SdkFacades::Current()->GetSafeRectArea(bottom, left, right, top);
        v = static_cast<float>(top);
    }
    const Rect safe = Screen::safeArea();
    if (v == 0.0f) v = safe.y;
    if (v != 0.0f) return Clearance(v);
    // The safe area starts at 0 but does not span the screen, so the cut is at the other end: a
    // height of 2304 on a 2436 screen gives 60.
    if (safe.height != static_cast<float>(Screen::height())) return NotchClearance;
    if (BackupSafeAreaFunc) return Clearance(BackupSafeAreaFunc());
    return 0.0f;
}

void SafeAreaAdaptable::Awake() {
    _rectTrans = GetComponent<RectTransform>();
    if (!_rectTrans) return;
    _regionMin = _rectTrans->offsetMin();
    _regionMax = _rectTrans->offsetMax();
}

// Adding and removing both build their delegate here, so the removal names the same object and
// method as the addition.
System::Action<> SafeAreaAdaptable::AdaptHandler() {
    return System::Action<>::FromMethod(this, &SafeAreaAdaptable::Adapt);
}
System::Action<int, int> SafeAreaAdaptable::ResizeHandler() {
    return System::Action<int, int>::FromMethod(this, &SafeAreaAdaptable::OnResized);
}

void SafeAreaAdaptable::OnEnable() {
    ScreenSizeChangeListener::OnOrientationChanged += AdaptHandler();
    ScreenSizeChangeListener::OnScreenResized += ResizeHandler();
    Adapt();
}

void SafeAreaAdaptable::OnDisable() {
    ScreenSizeChangeListener::OnOrientationChanged -= AdaptHandler();
    ScreenSizeChangeListener::OnScreenResized -= ResizeHandler();
}

void SafeAreaAdaptable::Start() { Adapt(); }

void SafeAreaAdaptable::OnDestroy() {
    // Handed over before it is cleared, while the member still holds the handler.
    LuaFramework::LuaUtil::Dispose(OnAfterAdapted);
    OnAfterAdapted = nullptr;
}

void SafeAreaAdaptable::OnResized(int, int) { Adapt(); }

void SafeAreaAdaptable::Adapt() {
    if (_rectTrans) {
        const float a = GetNotchHeight();
        if (a > 0.0f) {
            const float b = GetTopNotchOffset();
            // With authored offsets of 0 and a height of 60, the top edge goes to -60, and the
            // bottom edge to 60 for BothSide or 0 for NotchSide.
            _rectTrans->set_offsetMax({_regionMax.x, _regionMax.y - (a + b)});
            _rectTrans->set_offsetMin(_adaptType == AdaptType::BothSide ? Vector2{_regionMin.x, _regionMin.y + a}
                                                                         : _regionMin);
        } else {
            // Puts the authored edges back, which undoes an earlier inset once the notch height is
            // no longer positive.
            _rectTrans->set_offsetMin(_regionMin);
            _rectTrans->set_offsetMax(_regionMax);
        }
    }
    if (OnAfterAdapted) OnAfterAdapted();
}

void SafeAreaAdaptable::RegisterSerialization() {
    ComponentSerialization::Register<SafeAreaAdaptable>(
        TypeName, ComponentSerialization::Field("_adaptType", &SafeAreaAdaptable::_adaptType));
}

void SafeAreaAdaptable::ResetForTests() {
    simulateNotchHeight = -1.0f;
    BackupSafeAreaFunc = nullptr;
}

} // namespace UC::Adaptable

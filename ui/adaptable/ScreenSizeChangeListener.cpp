/*
 * Polls the screen against cached values and tells the adapters about changes through static
 * events. Awake fills the cache, so the first Update reports nothing unless the screen has changed
 * since. Canvas resizing takes a separate path, straight from the engine's callback to its event
 * without passing through Check.
 */
#include "ui/adaptable/ScreenSizeChangeListener.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/ui/Canvas.h"

using namespace KilnEngine;

namespace UC::Adaptable {

namespace {
// Leaked: a handle must not be released during static destruction, after the engine is gone.
Ref<ScreenSizeChangeListener>& Instance() {
    static auto* s_Instance = new Ref<ScreenSizeChangeListener>();
    return *s_Instance;
}
} // namespace

Ref<ScreenSizeChangeListener> ScreenSizeChangeListener::instance() { return Instance(); }

void ScreenSizeChangeListener::ForceUpdateSize() {
    const Ref<ScreenSizeChangeListener> live = Instance();
    if (!live) return;
    // No real screen is 0 wide, so Check sees a difference and stores the true width again. The
    // orientation is still compared normally.
    live->_width = 0;
    live->Check();
}

void ScreenSizeChangeListener::Awake() {
    // The watcher that woke last becomes the registered one.
    Instance() = Ref<ScreenSizeChangeListener>(this);
    _width = Screen::width();
    _height = Screen::height();
    _orientation = Screen::orientation();
}

void ScreenSizeChangeListener::Update() { Check(); }

void ScreenSizeChangeListener::Check() {
    const int width = Screen::width();
    const int height = Screen::height();
    if (width != _width || height != _height) {
        _width = width;
        _height = height;
        Debug::Log(System::Format("ScreenSizeChangeListener.Update>屏幕尺寸变化！新尺寸:{0}*{1}", width, height));
        Screen::SetResolution(width, height, true);
        // Done before the event so that handlers measuring canvas rectangles see the new layout.
        Canvas::ForceUpdateCanvases();
        if (OnScreenResized) OnScreenResized(width, height);
    }
    // Tested apart from the size: turning 750 x 1334 into 1334 x 750 raises both events, size
    // first, and a component listening to both adapts twice.
    const ScreenOrientation orientation = Screen::orientation();
    if (orientation != _orientation) {
        _orientation = orientation;
        Debug::Log(std::string("ScreenSizeChangeListener.Update>屏幕方向变化！新方向:") +
                   ScreenOrientationName(orientation));
        if (OnOrientationChanged) OnOrientationChanged();
    }
}

void ScreenSizeChangeListener::OnRectTransformDimensionsChange() {
    if (OnRootCanvasResized) OnRootCanvasResized();
}

void ScreenSizeChangeListener::OnDestroy() {
    // Clears the handle only if it still points here, so destroying an old watcher does not
    // unregister a newer one that has already woken.
    if (Instance().TryGet() == this) Instance() = nullptr;
}

void ScreenSizeChangeListener::RegisterSerialization() {
    ComponentSerialization::Register<ScreenSizeChangeListener>(TypeName);
}

void ScreenSizeChangeListener::ResetForTests() {
    Instance() = nullptr;
    OnScreenResized = nullptr;
    OnOrientationChanged = nullptr;
    OnRootCanvasResized = nullptr;
}

} // namespace UC::Adaptable

#pragma once
// ScreenSizeChangeListener: watches the screen once a frame. A new size is
// logged, requested as the full-screen resolution, makes every canvas rebuild
// at once and raises OnScreenResized(width, height); then, on its own, a new
// orientation is logged and raises OnOrientationChanged. The watcher sits on
// the root canvas object, so its own rect changing size is the root canvas
// being resized: that raises OnRootCanvasResized.
//
// The three events are static and keep their handlers across scene loads;
// the components that add handlers remove them when disabled. Main thread.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Screen.h"

namespace UC::Adaptable {

class ScreenSizeChangeListener : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Adaptable.ScreenSizeChangeListener";

    static inline System::Action<int, int> OnScreenResized;
    static inline System::Action<> OnOrientationChanged;
    static inline System::Action<> OnRootCanvasResized;

    // The live watcher runs its check now as if the size were new; without
    // one, nothing.
    static void ForceUpdateSize();
    static KilnEngine::Ref<ScreenSizeChangeListener> instance();

    void Awake() override;
    void Update() override;
    void OnRectTransformDimensionsChange() override;
    void OnDestroy() override;

    static void RegisterSerialization();
    // Forgets the watcher and every handler.
    static void ResetForTests();

private:
    void Check();

    int _width = 0;
    int _height = 0;
    KilnEngine::ScreenOrientation _orientation = KilnEngine::ScreenOrientation::Unknown;
};

} // namespace UC::Adaptable

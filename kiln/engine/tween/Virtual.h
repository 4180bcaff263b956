#pragma once
// Virtual tweens: timed work without a component. DelayedCall runs a
// callback once after a delay (unscaled time by default, so a paused game
// clock doesn't hold it); Float and Int tween a number and hands each value to a
// callback. Both are registered and playing; kill them like any tween.

#include "kiln/base/Delegate.h"
#include "kiln/engine/tween/Tweener.h"

#include <memory>

namespace KilnEngine::Tweening {

class Virtual {
public:
    static std::shared_ptr<IntervalTween> DelayedCall(float delay, System::Action<> callback,
                                                      bool ignoreTimeScale = true);
    static std::shared_ptr<Tweener<float>> Float(float from, float to, float duration,
                                                 System::Action<float> onVirtualUpdate);
    // Whole numbers on the way, each step rounded to the nearest.
    static std::shared_ptr<Tweener<int>> Int(int from, int to, float duration, System::Action<int> onVirtualUpdate);
};

} // namespace KilnEngine::Tweening

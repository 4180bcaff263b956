/*
 * Builds ready-made tweens and hands them to TweenManager::Add, which registers them and returns
 * the same pointer. Number tweens run on a private value cell instead of a component's property.
 */
#include "kiln/engine/tween/Virtual.h"

#include "kiln/engine/tween/TweenManager.h"


namespace KilnEngine::Tweening {

std::shared_ptr<IntervalTween> Virtual::DelayedCall(float delay, System::Action<> callback, bool ignoreTimeScale) {
    auto tween = std::make_shared<IntervalTween>(delay);
    tween->SetEase(Ease::Linear).SetUpdate(ignoreTimeScale).OnComplete(std::move(callback));
    return TweenManager::Add(tween);
}

namespace {

template <class T>
std::shared_ptr<Tweener<T>> MakeVirtual(T from, T to, float duration, System::Action<T> onVirtualUpdate) {
    // Getter and setter both capture this pointer, so the cell lives as long as the tween's
    // closures and the getter returns the last value set.
    auto value = std::make_shared<T>(from);
    auto tween = std::make_shared<Tweener<T>>([value] { return *value; },
                                              [value, onVirtualUpdate](const T& next) {
                                                  *value = next;
                                                  // A null callback is allowed: the cell still follows
                                                  // the tween.
                                                  if (!onVirtualUpdate.IsNull()) onVirtualUpdate.Invoke(next);
                                              },
                                              to, duration);
    // Makes startValue() correct before the first move; otherwise it would be T{} until Startup
    // reads the getter.
    tween->ChangeStartValue(from);
    return TweenManager::Add(tween);
}

} // namespace

std::shared_ptr<Tweener<float>> Virtual::Float(float from, float to, float duration,
                                               System::Action<float> onVirtualUpdate) {
    return MakeVirtual<float>(from, to, duration, std::move(onVirtualUpdate));
}

std::shared_ptr<Tweener<int>> Virtual::Int(int from, int to, float duration, System::Action<int> onVirtualUpdate) {
    return MakeVirtual<int>(from, to, duration, std::move(onVirtualUpdate));
}

} // namespace KilnEngine::Tweening

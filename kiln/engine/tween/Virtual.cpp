#include "kiln/engine/tween/Virtual.h"

#include "kiln/engine/tween/TweenManager.h"


namespace KilnEngine::Tweening {

std::shared_ptr<IntervalTween> Virtual::DelayedCall(float delay, System::Action<> callback, bool ignoreTimeScale) {
    auto tween = std::make_shared<IntervalTween>(delay);
    tween->SetEase(Ease::Linear).SetUpdate(ignoreTimeScale).OnComplete(std::move(callback));
    return TweenManager::Add(tween);
}

std::shared_ptr<Tweener<float>> Virtual::Float(float from, float to, float duration,
                                               System::Action<float> onVirtualUpdate) {
    auto value = std::make_shared<float>(from);
    auto tween = std::make_shared<Tweener<float>>([value] { return *value; },
                                                  [value, onVirtualUpdate](const float& next) {
                                                      *value = next;
                                                      if (!onVirtualUpdate.IsNull()) onVirtualUpdate.Invoke(next);
                                                  },
                                                  to, duration);
    tween->ChangeStartValue(from);
    return TweenManager::Add(tween);
}

} // namespace KilnEngine::Tweening

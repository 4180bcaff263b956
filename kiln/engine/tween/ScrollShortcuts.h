#pragma once
// Shortcuts of a scroll view's normalised position. They take any component
// with normalizedPosition / horizontalNormalizedPosition /
// verticalNormalizedPosition and their setters (the UI's ScrollRect and its
// subclasses), so the tween package needs nothing of the widget's own code.

#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/tween/ComponentTween.h"

namespace KilnEngine::Tweening {

template <class Scroll>
std::shared_ptr<Tweener<Vector2>> DONormalizedPos(const Ref<Scroll>& target, const Vector2& endValue, float duration,
                                                  bool snapping = false) {
    return MakeComponentTween<Vector2>(
        target, endValue, duration, [](const Scroll& scroll) { return scroll.normalizedPosition(); },
        [](Scroll& scroll, const Vector2& value) { scroll.set_normalizedPosition(value); }, snapping);
}

template <class Scroll>
std::shared_ptr<Tweener<float>> DOHorizontalNormalizedPos(const Ref<Scroll>& target, float endValue, float duration,
                                                          bool snapping = false) {
    return MakeComponentTween<float>(
        target, endValue, duration, [](const Scroll& scroll) { return scroll.horizontalNormalizedPosition(); },
        [](Scroll& scroll, float value) { scroll.set_horizontalNormalizedPosition(value); }, snapping);
}

template <class Scroll>
std::shared_ptr<Tweener<float>> DOVerticalNormalizedPos(const Ref<Scroll>& target, float endValue, float duration,
                                                        bool snapping = false) {
    return MakeComponentTween<float>(
        target, endValue, duration, [](const Scroll& scroll) { return scroll.verticalNormalizedPosition(); },
        [](Scroll& scroll, float value) { scroll.set_verticalNormalizedPosition(value); }, snapping);
}

} // namespace KilnEngine::Tweening

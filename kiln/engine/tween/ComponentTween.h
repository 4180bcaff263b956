#pragma once
// MakeComponentTween: the shortcuts' common form. The tween reads and writes
// its component through a handle, so a dead target is never touched; a
// null or destroyed target gives a tween that is already killed. With
// snapping, every number or vector component set is rounded to a whole number.

#include "kiln/engine/Ref.h"
#include "kiln/engine/tween/TweenManager.h"
#include "kiln/engine/tween/Tweener.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

namespace KilnEngine::Tweening {

template <class T>
T SnapValue(const T& value) {
    if constexpr (requires(T v) { v.z; }) {
        return T(std::round(value.x), std::round(value.y), std::round(value.z));
    } else if constexpr (requires(T v) { v.y; }) {
        return T(std::round(value.x), std::round(value.y));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return static_cast<T>(std::round(value));
    } else {
        return value; // colours and texts have no whole units
    }
}

template <class V, class C, class Get, class Set>
std::shared_ptr<Tweener<V>> MakeComponentTween(const Ref<C>& target, V endValue, float duration, Get get, Set set,
                                               bool snapping = false) {
    Ref<C> handle = target;
    auto tween = std::make_shared<Tweener<V>>(
        [handle, get]() -> V { return handle ? get(*handle) : V{}; },
        [handle, set, snapping](const V& value) {
            if (handle) set(*handle, snapping ? SnapValue(value) : value);
        },
        std::move(endValue), duration);
    if (!target) {
        tween->Kill();
        return tween;
    }
    tween->SetTarget(target);
    return TweenManager::Add(tween);
}

} // namespace KilnEngine::Tweening

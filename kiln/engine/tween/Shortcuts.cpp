#include "kiln/engine/tween/Shortcuts.h"

#include "kiln/engine/tween/TweenManager.h"

namespace KilnEngine::Tweening {

namespace {

// The tween reads and writes through the handle, so a dead target is never touched.
template <class V, class C, class Get, class Set>
std::shared_ptr<Tweener<V>> Make(const Ref<C>& target, V endValue, float duration, Get get, Set set) {
    Ref<C> handle = target;
    auto tween = std::make_shared<Tweener<V>>(
        [handle, get]() -> V { return handle ? get(*handle) : V{}; },
        [handle, set](const V& value) {
            if (handle) set(*handle, value);
        },
        std::move(endValue), duration);
    if (!target) {
        tween->Kill();
        return tween;
    }
    tween->SetTarget(target);
    return TweenManager::Add(tween);
}

} // namespace

std::shared_ptr<Tweener<float>> DOFade(const Ref<CanvasGroup>& target, float endValue, float duration) {
    return Make<float>(
        target, endValue, duration, [](const CanvasGroup& group) { return group.alpha(); },
        [](CanvasGroup& group, float value) { group.set_alpha(value); });
}

std::shared_ptr<Tweener<float>> DOFade(const Ref<UI::Graphic>& target, float endValue, float duration) {
    return Make<float>(
        target, endValue, duration, [](const UI::Graphic& graphic) { return graphic.color().a; },
        [](UI::Graphic& graphic, float value) {
            Color color = graphic.color();
            color.a = value;
            graphic.set_color(color);
        });
}

std::shared_ptr<Tweener<Color>> DOColor(const Ref<UI::Graphic>& target, const Color& endValue, float duration) {
    return Make<Color>(
        target, endValue, duration, [](const UI::Graphic& graphic) { return graphic.color(); },
        [](UI::Graphic& graphic, const Color& value) { graphic.set_color(value); });
}

std::shared_ptr<Tweener<std::string>> DOText(const Ref<UI::Text>& target, std::string endValue, float duration) {
    return Make<std::string>(
        target, std::move(endValue), duration, [](const UI::Text& text) { return text.text(); },
        [](UI::Text& text, const std::string& value) { text.set_text(value); });
}

std::shared_ptr<Tweener<Vector3>> DOScale(const Ref<Transform>& target, const Vector3& endValue, float duration) {
    return Make<Vector3>(
        target, endValue, duration, [](const Transform& transform) { return transform.localScale(); },
        [](Transform& transform, const Vector3& value) { transform.set_localScale(value); });
}

std::shared_ptr<Tweener<Vector3>> DOScale(const Ref<Transform>& target, float endValue, float duration) {
    return DOScale(target, Vector3(endValue, endValue, endValue), duration);
}

std::shared_ptr<Tweener<Vector3>> DOLocalMove(const Ref<Transform>& target, const Vector3& endValue, float duration) {
    return Make<Vector3>(
        target, endValue, duration, [](const Transform& transform) { return transform.localPosition(); },
        [](Transform& transform, const Vector3& value) { transform.set_localPosition(value); });
}

std::shared_ptr<Tweener<Vector3>> DOMove(const Ref<Transform>& target, const Vector3& endValue, float duration) {
    return Make<Vector3>(
        target, endValue, duration, [](const Transform& transform) { return transform.position(); },
        [](Transform& transform, const Vector3& value) { transform.set_position(value); });
}

std::shared_ptr<Tweener<Vector2>> DOAnchorPos(const Ref<RectTransform>& target, const Vector2& endValue,
                                              float duration) {
    return Make<Vector2>(
        target, endValue, duration, [](const RectTransform& rect) { return rect.anchoredPosition(); },
        [](RectTransform& rect, const Vector2& value) { rect.set_anchoredPosition(value); });
}

int DOKill(const Ref<Object>& target, bool complete) { return TweenManager::Kill(target, complete); }

} // namespace KilnEngine::Tweening

/*
 * Turns properties of engine components into tweens: a shortcut picks a getter and a setter for
 * one property and hands them, with the end value and duration, through Make to
 * MakeComponentTween. The two local-move shortcuts share LocalMoveAxis, which changes one
 * coordinate and leaves the rest. DOLocalRotate differs in that it works out its end angles up
 * front and reads its value from a copy shared by its two lambdas, not from the transform. DOKill
 * goes the other way and asks TweenManager to end what runs on a component.
 */
#include "kiln/engine/tween/Shortcuts.h"

#include "kiln/engine/tween/ComponentTween.h"
#include "kiln/engine/tween/TweenManager.h"

#include <cmath>

namespace KilnEngine::Tweening {

namespace {

// V is named by the caller because it can't be deduced from the lambdas alone; C, Get and Set are
// deduced. The end value is taken by value so that a string can be moved all the way through.
template <class V, class C, class Get, class Set>
std::shared_ptr<Tweener<V>> Make(const Ref<C>& target, V endValue, float duration, Get get, Set set,
                                 bool snapping = false) {
    return MakeComponentTween<V>(target, std::move(endValue), duration, get, set, snapping);
}

// The signed turn from `from` to `to` the short way, in -180..180.
float ShortestTurn(float from, float to) {
    // fmod keeps the sign of the difference and leaves it strictly between -360 and 360, so a
    // single correction below is enough. From 350 to 10 the difference is -340, which becomes 20;
    // from 10 to 350 it is 340, which becomes -20.
    float delta = std::fmod(to - from, 360.0f);
    // The comparisons are strict, so an exact half turn keeps the direction of its sign: 180 stays
    // 180 and -180 stays -180.
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return delta;
}

// One axis of the local position; the others stay as they are.
std::shared_ptr<Tweener<float>> LocalMoveAxis(const Ref<Transform>& target, int axis, float endValue, float duration,
                                              bool snapping) {
    // The lambdas run after this function has returned, so they capture the axis by value. It
    // indexes the vector directly and must be a valid component; the callers pass 0 for x and 1
    // for y.
    return Make<float>(
        target, endValue, duration, [axis](const Transform& transform) { return transform.localPosition()[axis]; },
        [axis](Transform& transform, float value) {
            // The position is read again for each value set, so an x tween and a y tween can run
            // on one transform together. A position cached at the start would undo the other
            // tween's movement.
            Vector3 p = transform.localPosition();
            p[axis] = value;
            transform.set_localPosition(p);
        },
        snapping);
}

} // namespace

std::shared_ptr<Tweener<float>> DOFade(const Ref<CanvasGroup>& target, float endValue, float duration) {
    return Make<float>(
        target, endValue, duration, [](const CanvasGroup& group) { return group.alpha(); },
        [](CanvasGroup& group, float value) { group.set_alpha(value); });
}

// Only alpha is tweened. The colour is read afresh at each set, so red, green and blue changed
// elsewhere during the fade are kept.
std::shared_ptr<Tweener<float>> DOFade(const Ref<UI::Graphic>& target, float endValue, float duration) {
    return Make<float>(
        target, endValue, duration, [](const UI::Graphic& graphic) { return graphic.color().a; },
        [](UI::Graphic& graphic, float value) {
            Color color = graphic.color();
            color.a = value;
            graphic.set_color(color);
        });
}

// Alpha is part of the value here, so a DOFade on the same graphic at the same time writes the
// same channel and the later setter in a frame wins.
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

// Uniform scale: 2 becomes (2, 2, 2). Each axis still leaves from its own current scale, so an
// uneven start evens out along the way.
std::shared_ptr<Tweener<Vector3>> DOScale(const Ref<Transform>& target, float endValue, float duration) {
    return DOScale(target, Vector3(endValue, endValue, endValue), duration);
}

std::shared_ptr<Tweener<Vector3>> DOLocalMove(const Ref<Transform>& target, const Vector3& endValue, float duration) {
    return Make<Vector3>(
        target, endValue, duration, [](const Transform& transform) { return transform.localPosition(); },
        [](Transform& transform, const Vector3& value) { transform.set_localPosition(value); });
}

// Works in world space, while the DOLocalMove family works relative to the parent. It writes all
// three coordinates, so a single-axis tween on the same transform would be overwritten.
std::shared_ptr<Tweener<Vector3>> DOMove(const Ref<Transform>& target, const Vector3& endValue, float duration,
                                         bool snapping) {
    return Make<Vector3>(
        target, endValue, duration, [](const Transform& transform) { return transform.position(); },
        [](Transform& transform, const Vector3& value) { transform.set_position(value); }, snapping);
}

std::shared_ptr<Tweener<float>> DOLocalMoveX(const Ref<Transform>& target, float endValue, float duration,
                                             bool snapping) {
    return LocalMoveAxis(target, 0, endValue, duration, snapping);
}

std::shared_ptr<Tweener<float>> DOLocalMoveY(const Ref<Transform>& target, float endValue, float duration,
                                             bool snapping) {
    return LocalMoveAxis(target, 1, endValue, duration, snapping);
}

std::shared_ptr<Tweener<Vector3>> DOLocalRotate(const Ref<Transform>& target, const Vector3& endValue, float duration,
                                                RotateMode mode) {
    // The angles are tweened as numbers (a quaternion read back would fold
    // turns past 360), so the tween keeps its own copy of them.
    auto angles = std::make_shared<Vector3>(target ? target->localEulerAngles() : Vector3());
    // FastBeyond360 keeps this value as written: from 350 to 10 it turns back through 340 degrees.
    Vector3 end = endValue;
    const Vector3 start = *angles;
    switch (mode) {
    case RotateMode::Fast:
        // The end is expressed as start plus turn, so it may leave 0..360. With a start of 350 and
        // a wanted 10, the end is 370 and the numbers rise through 360 instead of falling back
        // through 180.
        end = Vector3(start.x + ShortestTurn(start.x, endValue.x), start.y + ShortestTurn(start.y, endValue.y),
                      start.z + ShortestTurn(start.z, endValue.z));
        break;
    case RotateMode::FastBeyond360: break;
    case RotateMode::LocalAxisAdd:
    // Both modes add the Euler angles axis by axis: a start of 90 and an added 360 give 450, one
    // full turn.
    case RotateMode::WorldAxisAdd: end = start + endValue; break;
    }
    // The getter ignores the transform, so a rotation set by other code after this point is not
    // picked up as the start; the end was computed from the same copy, and the two must agree.
    // Both lambdas share ownership of the copy, which therefore lives as long as they do.
    return Make<Vector3>(
        target, end, duration, [angles](const Transform&) { return *angles; },
        [angles](Transform& transform, const Vector3& value) {
            *angles = value;
            transform.set_localEulerAngles(value);
        });
}

std::shared_ptr<Tweener<Vector3>> DOAnchorPos3D(const Ref<RectTransform>& target, const Vector3& endValue,
                                                float duration, bool snapping) {
    return Make<Vector3>(
        target, endValue, duration, [](const RectTransform& rect) { return rect.anchoredPosition3D(); },
        [](RectTransform& rect, const Vector3& value) { rect.set_anchoredPosition3D(value); }, snapping);
}

std::shared_ptr<Tweener<float>> DOFillAmount(const Ref<UI::Image>& target, float endValue, float duration) {
    return Make<float>(
        target, endValue, duration, [](const UI::Image& image) { return image.fillAmount(); },
        [](UI::Image& image, float value) { image.set_fillAmount(value); });
}

std::shared_ptr<Tweener<Vector2>> DOAnchorPos(const Ref<RectTransform>& target, const Vector2& endValue,
                                              float duration) {
    return Make<Vector2>(
        target, endValue, duration, [](const RectTransform& rect) { return rect.anchoredPosition(); },
        [](RectTransform& rect, const Vector2& value) { rect.set_anchoredPosition(value); });
}

// Picks the overload of Kill that matches by target, not the one by id.
int DOKill(const Ref<Object>& target, bool complete) { return TweenManager::Kill(target, complete); }

} // namespace KilnEngine::Tweening

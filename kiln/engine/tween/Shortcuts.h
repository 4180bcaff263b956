#pragma once
// Shortcuts: tweens of the engine's components, each made, registered with
// TweenManager and playing at once, the component as its target (so
// destroying it kills the tween, and TweenManager::Kill(component) finds it).
// A null or destroyed component gives a tween that is already killed and
// does nothing, so chained settings stay safe.

#include "kiln/engine/Ref.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/tween/Tweener.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Text.h"

#include <memory>
#include <string>

namespace KilnEngine::Tweening {

// CanvasGroup.alpha to `endValue` (0..1).
std::shared_ptr<Tweener<float>> DOFade(const Ref<CanvasGroup>& target, float endValue, float duration);
// A graphic's colour alpha.
std::shared_ptr<Tweener<float>> DOFade(const Ref<UI::Graphic>& target, float endValue, float duration);
std::shared_ptr<Tweener<Color>> DOColor(const Ref<UI::Graphic>& target, const Color& endValue, float duration);
// The text grows into `endValue` character by character (TweenValue.h);
// with the text emptied first, "" to "..." shows ".", "..", "...".
std::shared_ptr<Tweener<std::string>> DOText(const Ref<UI::Text>& target, std::string endValue, float duration);
std::shared_ptr<Tweener<Vector3>> DOScale(const Ref<Transform>& target, const Vector3& endValue, float duration);
std::shared_ptr<Tweener<Vector3>> DOScale(const Ref<Transform>& target, float endValue, float duration);
std::shared_ptr<Tweener<Vector3>> DOLocalMove(const Ref<Transform>& target, const Vector3& endValue, float duration);
// With snapping, every value set is rounded to whole units.
std::shared_ptr<Tweener<Vector3>> DOMove(const Ref<Transform>& target, const Vector3& endValue, float duration,
                                         bool snapping = false);
std::shared_ptr<Tweener<float>> DOLocalMoveX(const Ref<Transform>& target, float endValue, float duration,
                                             bool snapping = false);
std::shared_ptr<Tweener<float>> DOLocalMoveY(const Ref<Transform>& target, float endValue, float duration,
                                             bool snapping = false);
// How DOLocalRotate reaches its angles: Fast takes the short way round on
// each axis (at most 180°), FastBeyond360 turns to the angles as written
// (720 is two turns), the Add modes turn by the angles from where it is.
// The way is fixed from the rotation the target has when the tween is made.
enum class RotateMode { Fast = 0, FastBeyond360 = 1, WorldAxisAdd = 2, LocalAxisAdd = 3 };
std::shared_ptr<Tweener<Vector3>> DOLocalRotate(const Ref<Transform>& target, const Vector3& endValue, float duration,
                                                RotateMode mode = RotateMode::Fast);
std::shared_ptr<Tweener<Vector2>> DOAnchorPos(const Ref<RectTransform>& target, const Vector2& endValue,
                                              float duration);
std::shared_ptr<Tweener<Vector3>> DOAnchorPos3D(const Ref<RectTransform>& target, const Vector3& endValue,
                                                float duration, bool snapping = false);
// Image.fillAmount (the image clamps it to 0..1).
std::shared_ptr<Tweener<float>> DOFillAmount(const Ref<UI::Image>& target, float endValue, float duration);
// Kills the component's tweens (completing them first when asked); how many.
int DOKill(const Ref<Object>& target, bool complete = false);

} // namespace KilnEngine::Tweening

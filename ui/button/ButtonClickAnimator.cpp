/*
 * Holds a resting and a pressed scale and tweens the target between them on pointer events.
 * InitScale fills both, and the down and up handlers then head for one or the other. _isDown links
 * them: only a press that passed CanScale sets it, so release and focus loss undo nothing but a
 * shrink that began.
 */
#include "ui/button/ButtonClickAnimator.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/tween/Shortcuts.h"
#include "kiln/engine/ui/Button.h"

namespace UC::Button_ {

using namespace KilnEngine;

namespace {

constexpr float kRealScale = 0.95f;

float Factor(ButtonClickAnimator::ButtonAnimatorMode mode, float custom) {
    switch (mode) {
    case ButtonClickAnimator::ButtonAnimatorMode::Big: return 0.98f;
    case ButtonClickAnimator::ButtonAnimatorMode::Custom: return custom;
    case ButtonClickAnimator::ButtonAnimatorMode::RealScale: return kRealScale;
    case ButtonClickAnimator::ButtonAnimatorMode::Small: return 0.95f;
    }
    return 0.0f;
}

} // namespace

void ButtonClickAnimator::InitScale() {
    // Runs once, so a later call cannot take an already shrunk scale as the resting one.
    if (_isInit) return;
    _isInit = true;
    if (!TargetTr) TargetTr = transform();
    m_InitScale = TargetTr->localScale();
    // A resting scale of 2 in Big mode gives 1.96. OrderScale is read only here, and only counts
    // in Custom mode, so set it before Start.
    m_OrderScale = m_InitScale * Factor(mode, OrderScale);
}

void ButtonClickAnimator::Start() { InitScale(); }

bool ButtonClickAnimator::CanScale() const {
    if (!TargetTr) return false;
    const Ref<UI::Button> button = TargetTr->gameObject()->GetComponent<UI::Button>();
    return !button || (button->enabled() && button->interactable());
}

void ButtonClickAnimator::OnPointerDown(EventSystems::PointerEventData&) {
    if (!CanScale()) return;
    _isDown = true;
    if (mode == ButtonAnimatorMode::RealScale) {
        m_InitScale = TargetTr->localScale();
        m_OrderScale = m_InitScale * kRealScale;
    }
    Tweening::DOScale(TargetTr, m_OrderScale, Duration);
}

void ButtonClickAnimator::OnPointerUp(EventSystems::PointerEventData&) {
    // Copied before the flag is cleared, so a second release without a new press does nothing.
    const bool shrank = _isDown;
    _isDown = false;
    if (shrank && TargetTr) Tweening::DOScale(TargetTr, m_InitScale, Duration);
}

void ButtonClickAnimator::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus && _isDown && TargetTr) TargetTr->set_localScale(m_InitScale);
}

void ButtonClickAnimator::OnDestroy() {
    if (TargetTr) Tweening::DOKill(TargetTr, false);
}

} // namespace UC::Button_

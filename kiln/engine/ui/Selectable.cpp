/*
 * Turns pointer, selection and property changes into one visual state and shows it as a tint, a
 * sprite or an animator trigger. Event handlers only record flags, currentSelectionState ranks
 * them, and DoStateTransition applies the result through the chosen transition. Enabled instances
 * also sit in one process-wide list, which OnEnable, OnDisable and the destructor keep in step
 * with m_Listed. Subclasses that override OnEnable or OnPointerDown need to call the base version,
 * or the list and the flags go stale.
 */
#include "kiln/engine/ui/Selectable.h"

#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"

#include <algorithm>

namespace KilnEngine::UI {

namespace {
// A function-local static is built on first use, so it exists whenever the first control is
// enabled. It holds raw pointers and owns nothing; each entry must be removed before its object
// dies.
std::vector<Selectable*>& Running() {
    static std::vector<Selectable*> list;
    return list;
}
} // namespace

// Pointer, press, selection and m_Listed flags keep their defaults. Copying m_Listed from an
// enabled source would make OnEnable skip the registration of the copy.
Selectable::Selectable(const Selectable& other)
    : UIBehaviour(other), m_Interactable(other.m_Interactable), m_TargetGraphic(other.m_TargetGraphic),
      m_Transition(other.m_Transition), m_Colors(other.m_Colors), m_SpriteState(other.m_SpriteState),
      m_AnimationTriggers(other.m_AnimationTriggers), m_Navigation(other.m_Navigation) {}

Selectable::~Selectable() {
    // Covers destruction without a preceding OnDisable, which would leave a dangling pointer in
    // the list.
    if (m_Listed) std::erase(Running(), this);
}

void Selectable::set_interactable(bool value) {
    if (m_Interactable == value) return;
    m_Interactable = value;
    if (!value) {
        EventSystems::EventSystem* system = EventSystems::EventSystem::RawCurrent();
        // Gives up the selection only if this object holds it. m_Interactable is already false
        // here, so an OnDeselect that arrives during the call clears its flag without starting a
        // transition; OnSetProperty below then shows Disabled.
        if (system && Owner() && system->currentSelectedGameObject().TryGet() == Owner())
            system->SetSelectedGameObject(nullptr);
    }
    OnSetProperty();
    OnInteractableChanged();
}

void Selectable::set_targetGraphic(const Ref<Graphic>& value) {
    m_TargetGraphic = value;
    OnSetProperty();
}

Ref<Image> Selectable::image() const { return m_TargetGraphic.Cast<Image>(); }
void Selectable::set_image(const Ref<Image>& value) { set_targetGraphic(Ref<Graphic>(value)); }

void Selectable::set_transition(Transition value) {
    if (m_Transition == value) return;
    m_Transition = value;
    OnSetProperty();
}
void Selectable::set_colors(const ColorBlock& value) {
    m_Colors = value;
    OnSetProperty();
}
void Selectable::set_spriteState(const SpriteState& value) {
    m_SpriteState = value;
    OnSetProperty();
}
void Selectable::set_animationTriggers(const AnimationTriggers& value) {
    m_AnimationTriggers = value;
    OnSetProperty();
}

bool Selectable::IsInteractable() const { return m_Interactable && CanvasGroup::AllowsInteraction(Owner()); }

Ref<RectTransform> Selectable::rectTransform() const {
    const SceneObject* owner = Owner();
    return RectTransform::Of(owner);
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order of these tests is the priority. A control that is pressed, selected and hovered
    // reports Pressed, and after release it reports Selected, not Highlighted.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_PointerDown) return SelectionState::Pressed;
    if (m_HasSelection) return SelectionState::Selected;
    if (m_PointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystems::EventSystem* system = EventSystems::EventSystem::RawCurrent();
    // Does nothing while the event system is in the middle of another selection change, so a call
    // from a select or deselect handler cannot nest.
    if (!system || system->alreadySelecting() || !Owner()) return;
    system->SetSelectedGameObject(Ref<SceneObject>(Owner()));
}

std::vector<Ref<Selectable>> Selectable::allSelectablesArray() {
    std::vector<Ref<Selectable>> out;
    out.reserve(Running().size());
    // Each raw pointer is wrapped in a Ref, so the caller gets a snapshot that later enabling or
    // disabling does not alter.
    for (Selectable* selectable : Running()) out.emplace_back(selectable);
    return out;
}

int Selectable::allSelectableCount() noexcept { return static_cast<int>(Running().size()); }

bool Selectable::IsPrimary(const EventSystems::PointerEventData& eventData) {
    return eventData.button == EventSystems::PointerEventData::InputButton::Left;
}

void Selectable::OnPointerDown(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData)) return;
    // Selection comes before the press flag is set, so the evaluation at the end sees both and
    // settles on Pressed.
    if (IsInteractable() && m_Navigation.mode != Navigation::Mode::None && eventData.eventSystem() && Owner())
        eventData.eventSystem()->SetSelectedGameObject(Ref<SceneObject>(Owner()), eventData);
    // Recorded even when the control is not interactable. If it becomes interactable while the
    // button is still held, the next evaluation yields Pressed.
    m_PointerDown = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData)) return;
    m_PointerDown = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(EventSystems::PointerEventData&) {
    m_PointerInside = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(EventSystems::PointerEventData&) {
    m_PointerInside = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(EventSystems::BaseEventData&) {
    m_HasSelection = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(EventSystems::BaseEventData&) {
    m_HasSelection = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::Awake() { RectTransform::Ensure(Owner()); }

void Selectable::OnEnable() {
    // The flag keeps a repeated OnEnable from adding the same pointer twice.
    if (!m_Listed) {
        Running().push_back(this);
        m_Listed = true;
    }
    const EventSystems::EventSystem* system = EventSystems::EventSystem::RawCurrent();
    // The object may have been selected while this component was disabled, so the flag is read
    // from the event system and not assumed to be false.
    m_HasSelection = system && Owner() && system->currentSelectedGameObject().TryGet() == Owner();
    m_PointerDown = false;
    // Instant, so a control appears in its state at once and does not fade in from an older tint.
    DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() {
    if (m_Listed) {
        std::erase(Running(), this);
        m_Listed = false;
    }
    // Comes after the removal from the list and resets the look directly, because
    // DoStateTransition returns early for a component that is no longer active and enabled.
    InstantClearState();
}

void Selectable::OnCanvasGroupChanged() { OnSetProperty(); }

void Selectable::OnSetProperty() {
    // Unlike EvaluateAndTransitionToSelectionState, this also runs when the control is not
    // interactable; that is how the Disabled look gets applied and refreshed.
    if (isActiveAndEnabled()) DoStateTransition(currentSelectionState(), false);
}

void Selectable::EvaluateAndTransitionToSelectionState() {
    // Pointer and selection events change flags on a non-interactable control but start no
    // transition, since the state would be Disabled before and after.
    if (!IsActive() || !IsInteractable()) return;
    DoStateTransition(currentSelectionState(), false);
}

void Selectable::InstantClearState() {
    m_PointerInside = false;
    m_PointerDown = false;
    m_HasSelection = false;
    switch (m_Transition) {
    // White is the neutral tint, so the graphic returns to its own colour whatever normalColor
    // says.
    case Transition::ColorTint: StartColorTween(Color::white(), true); break;
    case Transition::SpriteSwap: DoSpriteSwap(nullptr); break;
    case Transition::Animation: TriggerAnimation(m_AnimationTriggers.normalTrigger); break;
    case Transition::None: break;
    }
}

// Gathers tint, sprite and trigger for the state first, then uses just the one that m_Transition
// asks for. Only the colour tint honours `instant`.
void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (!isActiveAndEnabled()) return;
    Color tint;
    Ref<Sprite> sprite;
    // Each state below must assign this, because the Animation branch dereferences it without a
    // check. `sprite` may stay null, as it does for Normal.
    const std::string* trigger = nullptr;
    switch (state) {
    case SelectionState::Normal:
        tint = m_Colors.normalColor;
        trigger = &m_AnimationTriggers.normalTrigger;
        break;
    case SelectionState::Highlighted:
        tint = m_Colors.highlightedColor;
        sprite = m_SpriteState.highlightedSprite;
        trigger = &m_AnimationTriggers.highlightedTrigger;
        break;
    case SelectionState::Pressed:
        tint = m_Colors.pressedColor;
        sprite = m_SpriteState.pressedSprite;
        trigger = &m_AnimationTriggers.pressedTrigger;
        break;
    case SelectionState::Selected:
        tint = m_Colors.selectedColor;
        sprite = m_SpriteState.selectedSprite;
        trigger = &m_AnimationTriggers.selectedTrigger;
        break;
    case SelectionState::Disabled:
        tint = m_Colors.disabledColor;
        sprite = m_SpriteState.disabledSprite;
        trigger = &m_AnimationTriggers.disabledTrigger;
        break;
    }
    switch (m_Transition) {
    case Transition::ColorTint: StartColorTween(tint * m_Colors.colorMultiplier, instant); break;
    case Transition::SpriteSwap: DoSpriteSwap(sprite); break;
    case Transition::Animation: TriggerAnimation(*trigger); break;
    case Transition::None: break;
    }
}

void Selectable::StartColorTween(const Color& target, bool instant) {
    Graphic* graphic = m_TargetGraphic.TryGet();
    if (!graphic) return;
    graphic->CrossFadeColor(target, instant ? 0.0f : m_Colors.fadeDuration, true, true);
}

void Selectable::DoSpriteSwap(const Ref<Sprite>& sprite) {
    // Sets the override and leaves the image's own sprite alone, so passing null brings that one
    // back. A target graphic that is not an image is skipped.
    if (const Ref<Image> target = image()) target->set_overrideSprite(sprite);
}

void Selectable::TriggerAnimation(const std::string& trigger) {
    const SceneObject* owner = Owner();
    // An empty name leaves the animator untouched, including triggers set earlier.
    if (!owner || trigger.empty()) return;
    ITriggerAnimator* animator = nullptr;
    // The search stops at the first component that implements ITriggerAnimator; later ones are
    // ignored.
    for (size_t i = 0; i < owner->GetComponentCount() && !animator; ++i)
        animator = ComponentCast<ITriggerAnimator>(owner->RawComponent(i));
    if (!animator || !animator->isTriggerAnimatorReady()) return;
    // Clears all five before setting one, so a trigger from an earlier state that was not yet
    // consumed cannot fire after the new one.
    for (const std::string* name :
         {&m_AnimationTriggers.normalTrigger, &m_AnimationTriggers.highlightedTrigger,
          &m_AnimationTriggers.pressedTrigger, &m_AnimationTriggers.selectedTrigger,
          &m_AnimationTriggers.disabledTrigger})
        animator->ResetTrigger(*name);
    animator->SetTrigger(trigger);
}

void Selectable::RemapReferences(const ObjectRemap& remap) { m_TargetGraphic = remap(m_TargetGraphic); }

} // namespace KilnEngine::UI

#pragma once
// Selectable: the base of UI controls (buttons, sliders, toggles, fields).
// A control answers input only while it is active and interactable, and
// interactable means its own switch and every enabled CanvasGroup above it
// agree.
//
// Its state follows the pointer and the selection: Disabled when not
// interactable, else Pressed while the primary button is held on it,
// Selected while the event system has it selected, Highlighted while the
// pointer is over it, Normal otherwise. Every change runs DoStateTransition:
// - ColorTint: targetGraphic fades to the state's colour of `colors` (times
//   colorMultiplier) over fadeDuration seconds of unscaled time;
// - SpriteSwap: the target image shows the state's sprite of `spriteState`
//   (the image's own sprite for Normal);
// - Animation: the animator on the object gets the state's trigger set and
//   the others reset.
// A press selects the control unless its navigation mode is None.
// Disabling it clears the state at once (InstantClearState).
// allSelectablesArray lists the running selectables, in the order they
// were enabled.

#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/ui/AnimationTriggers.h"
#include "kiln/engine/ui/ColorBlock.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/Navigation.h"
#include "kiln/engine/ui/SpriteState.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <vector>

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class Image;

class Selectable : public EventSystems::UIBehaviour,
                   public EventSystems::IPointerDownHandler,
                   public EventSystems::IPointerUpHandler,
                   public EventSystems::IPointerEnterHandler,
                   public EventSystems::IPointerExitHandler,
                   public EventSystems::ISelectHandler,
                   public EventSystems::IDeselectHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Selectable";

    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    bool interactable() const noexcept { return m_Interactable; }
    void set_interactable(bool value);
    Ref<Graphic> targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(const Ref<Graphic>& value);
    // targetGraphic as an image (null when it is another graphic).
    Ref<Image> image() const;
    void set_image(const Ref<Image>& value);

    Transition transition() const noexcept { return m_Transition; }
    void set_transition(Transition value);
    const ColorBlock& colors() const noexcept { return m_Colors; }
    void set_colors(const ColorBlock& value);
    const SpriteState& spriteState() const noexcept { return m_SpriteState; }
    void set_spriteState(const SpriteState& value);
    const AnimationTriggers& animationTriggers() const noexcept { return m_AnimationTriggers; }
    void set_animationTriggers(const AnimationTriggers& value);
    const Navigation& navigation() const noexcept { return m_Navigation; }
    void set_navigation(const Navigation& value) { m_Navigation = value; }

    // interactable, and no enabled CanvasGroup above says otherwise.
    virtual bool IsInteractable() const;
    Ref<RectTransform> rectTransform() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const noexcept { return m_PointerInside; }
    bool isPointerDown() const noexcept { return m_PointerDown; }
    bool hasSelection() const noexcept { return m_HasSelection; }

    // Makes it the event system's selected object.
    virtual void Select();

    static std::vector<Ref<Selectable>> allSelectablesArray();
    static int allSelectableCount() noexcept;

    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(EventSystems::PointerEventData& eventData) override;
    void OnPointerEnter(EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(EventSystems::PointerEventData& eventData) override;
    void OnSelect(EventSystems::BaseEventData& eventData) override;
    void OnDeselect(EventSystems::BaseEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;

protected:
    Selectable() = default;
    Selectable(const Selectable& other);
    ~Selectable() override;

    // Instantiate: a target graphic inside the copied tree becomes its copy.
    void RemapReferences(const ObjectRemap& remap) override;
    // Runs when `interactable` changes (after the transition).
    virtual void OnInteractableChanged() {}
    virtual void DoStateTransition(SelectionState state, bool instant);
    // Back to no pointer, no press, no selection, shown at once.
    virtual void InstantClearState();
    void EvaluateAndTransitionToSelectionState();
    // Whether the event comes from the primary button.
    static bool IsPrimary(const EventSystems::PointerEventData& eventData);

private:
    void StartColorTween(const Color& target, bool instant);
    void DoSpriteSwap(const Ref<Sprite>& sprite);
    void TriggerAnimation(const std::string& trigger);
    void OnSetProperty();

    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    AnimationTriggers m_AnimationTriggers;
    Navigation m_Navigation;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    bool m_HasSelection = false;
    bool m_Listed = false;
};

} // namespace KilnEngine::UI

#pragma once
// Button: a control that raises onClick when it is clicked with the primary
// button while active and interactable. Listeners added at run time belong
// to this button: a copy made by Instantiate starts without them, as in the
// engine.

#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/ui/Selectable.h"

namespace KilnEngine::UI {

class Button : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Button";

    class ButtonClickedEvent : public Events::KilnEvent<> {};

    Button() = default;
    Button(const Button& other) : Selectable(other) {}

    ButtonClickedEvent& onClick() noexcept { return m_OnClick; }
    const ButtonClickedEvent& onClick() const noexcept { return m_OnClick; }
    void set_onClick(ButtonClickedEvent value) { m_OnClick = std::move(value); }

    // A click from the event system (other buttons than the primary are ignored).
    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    // A click without a pointer (scripts, tests): raises onClick when the
    // button is active and interactable.
    virtual void OnPointerClick();
    void OnSubmit(EventSystems::BaseEventData& eventData) override;

private:
    ButtonClickedEvent m_OnClick;
};

} // namespace KilnEngine::UI

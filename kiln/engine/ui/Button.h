#pragma once
// Button: a control that raises onClick when it is clicked while active and
// interactable. Listeners added at run time belong to this button: a copy
// made by Instantiate starts without them, as in the engine.

#include "kiln/engine/ui/Selectable.h"
#include "kiln/engine/events/KilnEvent.h"

namespace KilnEngine::UI {

class Button : public Selectable {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Button";

    class ButtonClickedEvent : public Events::KilnEvent<> {};

    Button() = default;
    Button(const Button& other) : Selectable(other) {}

    ButtonClickedEvent& onClick() noexcept { return m_OnClick; }
    const ButtonClickedEvent& onClick() const noexcept { return m_OnClick; }
    void set_onClick(ButtonClickedEvent value) { m_OnClick = std::move(value); }

    // A completed click on the button (the pointer layer calls it):
    // raises onClick when the button is active and interactable.
    virtual void OnPointerClick();

private:
    ButtonClickedEvent m_OnClick;
};

} // namespace KilnEngine::UI

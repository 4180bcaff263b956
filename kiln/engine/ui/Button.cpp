/*
 * Routes pointer clicks, submits and script clicks into the parameterless OnPointerClick, which
 * raises onClick. Only pointer clicks must pass IsPrimary first.
 */
#include "kiln/engine/ui/Button.h"

#include "kiln/engine/eventsystems/PointerEventData.h"

namespace KilnEngine::UI {

void Button::OnPointerClick() {
    if (!IsActive() || !IsInteractable()) return;
    m_OnClick.Invoke();
}

void Button::OnPointerClick(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData)) return;
    OnPointerClick();
}

void Button::OnSubmit(EventSystems::BaseEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    OnPointerClick();
}

} // namespace KilnEngine::UI

/*
 * Forwards three pointer events to optional callbacks, each with its own heap copy of the record,
 * so a receiver may keep it after the handler returns without holding the caller's object.
 */
#include "ui/clickable/ClickHandler.h"

#include "kiln/engine/eventsystems/PointerEventData.h"

namespace UC::Click {

using KilnEngine::EventSystems::PointerEventData;

void ClickHandler::OnPointerClick(PointerEventData& eventData) {
    // Checking first also avoids copying the record when nobody listens.
    if (!onClick.IsNull()) onClick.Invoke(std::make_shared<PointerEventData>(eventData));
}
void ClickHandler::OnPointerDown(PointerEventData& eventData) {
    if (!onClickDown.IsNull()) onClickDown.Invoke(std::make_shared<PointerEventData>(eventData));
}
void ClickHandler::OnPointerUp(PointerEventData& eventData) {
    if (!onClickUp.IsNull()) onClickUp.Invoke(std::make_shared<PointerEventData>(eventData));
}

void ClickHandler::OnDestroy() {
    onClick = {};
    onClickDown = {};
    onClickUp = {};
}

} // namespace UC::Click

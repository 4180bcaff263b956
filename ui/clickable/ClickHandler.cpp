#include "ui/clickable/ClickHandler.h"

namespace UC::Click {

using KilnEngine::EventSystems::PointerEventData;

void ClickHandler::OnPointerClick(PointerEventData& eventData) {
    if (!onClick.IsNull()) onClick.Invoke(&eventData);
}
void ClickHandler::OnPointerDown(PointerEventData& eventData) {
    if (!onClickDown.IsNull()) onClickDown.Invoke(&eventData);
}
void ClickHandler::OnPointerUp(PointerEventData& eventData) {
    if (!onClickUp.IsNull()) onClickUp.Invoke(&eventData);
}

void ClickHandler::OnDestroy() {
    onClick = {};
    onClickDown = {};
    onClickUp = {};
}

} // namespace UC::Click

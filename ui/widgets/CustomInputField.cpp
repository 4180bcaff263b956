/*
 * After the base field has handled a press, a focused field restarts its editing, and a coroutine
 * moves the caret once the frame's other work is done.
 */
#include "ui/widgets/CustomInputField.h"

#include "kiln/engine/YieldInstructions.h"

namespace UC::InputField_ {

using namespace KilnEngine;

void CustomInputField::OnPointerDown(EventSystems::PointerEventData& eventData) {
    InputField::OnPointerDown(eventData);
    if (!isFocused()) return;
    DeactivateInputField();
    ActivateInputField();
    StartCoroutine(MoveToEndAtFrameEnd());
}

Routine CustomInputField::MoveToEndAtFrameEnd() {
    co_await WaitForEndOfFrame{};
    MoveTextEnd(true);
}

} // namespace UC::InputField_

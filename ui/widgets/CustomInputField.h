#pragma once
// UC.InputField_.CustomInputField: an input field that, tapped again while
// it is being edited, restarts editing and puts the caret at the end of the
// text (selection-extending, as a shift move) once the frame ends.

#include "kiln/engine/Routine.h"
#include "kiln/engine/ui/InputField.h"

namespace UC::InputField_ {

class CustomInputField : public KilnEngine::UI::InputField {
public:
    static constexpr const char* TypeName = "UC.InputField_.CustomInputField";

    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;

private:
    KilnEngine::Routine MoveToEndAtFrameEnd();
};

} // namespace UC::InputField_

#pragma once
// InputFieldCaret: the graphic an input field puts over its text component
// while focused: the blinking caret, or the selection's quads. It has no
// look of its own; its field says what to draw.

#include "kiln/engine/ui/MaskableGraphic.h"

namespace KilnEngine::UI {

class InputField;

class InputFieldCaret : public MaskableGraphic {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.InputFieldCaret";

    InputFieldCaret() = default;
    InputFieldCaret(const InputFieldCaret& other) : MaskableGraphic(other), m_Field(other.m_Field) {}

    Ref<InputField> field() const { return m_Field; }
    void set_field(const Ref<InputField>& value);

protected:
    void OnPopulateMesh(VertexHelper& vertices) override;
    void RemapReferences(const ObjectRemap& remap) override;

private:
    Ref<InputField> m_Field;
};

} // namespace KilnEngine::UI

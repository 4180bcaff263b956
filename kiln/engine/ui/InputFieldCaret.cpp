/*
 * Draws a field's caret or selection by handing mesh building back to that field, which decides
 * visibility and supplies the quads.
 */
#include "kiln/engine/ui/InputFieldCaret.h"

#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/VertexHelper.h"

namespace KilnEngine::UI {

void InputFieldCaret::set_field(const Ref<InputField>& value) {
    m_Field = value;
    SetVerticesDirty();
}

void InputFieldCaret::OnPopulateMesh(VertexHelper& vertices) {
    // Clearing comes first, so a hidden caret or a field that is gone leaves an empty mesh.
    vertices.Clear();
    if (InputField* field = m_Field.TryGet(); field && field->CaretVisible()) field->PopulateCaret(vertices);
}

void InputFieldCaret::RemapReferences(const ObjectRemap& remap) {
    MaskableGraphic::RemapReferences(remap);
    m_Field = remap(m_Field);
}

} // namespace KilnEngine::UI

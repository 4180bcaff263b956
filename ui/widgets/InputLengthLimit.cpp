/*
 * Refuses typed units once a text's weight would pass a limit. Awake settles which field is
 * watched, Start installs the validator, and each typed unit is then weighed together with the
 * whole current text.
 */
#include "ui/widgets/InputLengthLimit.h"

#include "kiln/engine/ui/InputField.h"

namespace UC::InputField_ {

using namespace KilnEngine;

int InputLengthLimit::Weight(std::string_view utf8) {
    int weight = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            weight += 1;
            i += 1;
        } else if (lead >= 0xF0) {
            weight += 4; // two units, 2 each
            i += 4;
        } else {
            weight += 2;
            // A stray continuation byte advances by one, so the loop moves on even in malformed
            // text.
            i += lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        }
    }
    return weight;
}

int InputLengthLimit::Weight(char16_t unit) {
    if (unit < 0x80) return 1;
    if (unit >= 0xD800 && unit <= 0xDBFF) return 4; // the pair it opens
    return 2;
}

char16_t InputLengthLimit::Validate(std::string_view text, int, char16_t added) const {
    // With a limit of 14 and a text weighing 11, a high surrogate makes 15 and is refused, while
    // an ordinary non-ASCII unit makes 13 and passes.
    return Weight(text) + Weight(added) > MaxLimit ? u'\0' : added;
}

void InputLengthLimit::Awake() {
    if (!m_inputField) m_inputField = GetComponent<UI::InputField>();
}

void InputLengthLimit::Start() {
    if (!m_inputField) return;
    // The field may outlive the limit: then nothing is refused any more.
    m_inputField->set_onValidateInput(UI::InputField::OnValidateInput(
        [self = Ref<InputLengthLimit>(this)](std::string text, int index, char16_t added) {
            return self ? self->Validate(text, index, added) : added;
        }));
}

} // namespace UC::InputField_

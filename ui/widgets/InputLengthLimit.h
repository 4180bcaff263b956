#pragma once
// UC.InputField_.InputLengthLimit: caps an input field by weight: each
// UTF-16 unit below U+0080 weighs 1, every other unit 2 (a character
// beyond U+FFFF, two units, weighs 4). It installs itself as the field's
// validator when it starts (the field on its own object unless set); a
// unit that would take the whole text over MaxLimit is refused. A high
// surrogate passes only when its whole pair fits, so a full field never
// keeps half a character.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <string_view>

namespace KilnEngine::UI {
class InputField;
}

namespace UC::InputField_ {

class InputLengthLimit : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.InputField_.InputLengthLimit";

    int32_t MaxLimit = 14;
    KilnEngine::Ref<KilnEngine::UI::InputField> m_inputField;

    // The unit to insert, or 0 to refuse it.
    char16_t Validate(std::string_view text, int index, char16_t added) const;
    static int Weight(std::string_view utf8);
    static int Weight(char16_t unit);

    void Awake() override;
    void Start() override;
};

} // namespace UC::InputField_

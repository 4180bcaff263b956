#pragma once
// UC.Text_.NonBreakingSpaceTextComponent: whenever its text's vertices turn
// dirty, every space of the text becomes a no-break space (U+00A0), so the
// text never breaks a line at a space.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/MonoBehaviour.h"

namespace KilnEngine::UI {
class Text;
}

namespace UC::Text_ {

class NonBreakingSpaceTextComponent : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Text_.NonBreakingSpaceTextComponent";
    // U+00A0 in UTF-8.
    static constexpr const char* NO_BREAKING_SPACE = "\xC2\xA0";

    void Awake() override;
    void OnDestroy() override;
    void OnTextChange();

    KilnEngine::Ref<KilnEngine::UI::Text> text;

private:
    System::Action<> m_OnDirty;
};

// Every U+0020 of `text` as U+00A0; false when there was none.
bool ReplaceSpacesWithNoBreak(std::string& text);

} // namespace UC::Text_

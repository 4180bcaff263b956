/*
 * Checks an input field from focus to the end of the edit: typing, validation, limits, selection,
 * the clipboard and passwords. Tests focus the field with a tap, feed characters or keys through
 * Input, and step frames so that the field picks them up. Change, end and submit events go into
 * one log, where their order can be checked. Lengths and positions count UTF-16 units, while the
 * strings here are UTF-8, so a character outside the basic plane is four bytes but two units.
 */
#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/Clipboard.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/Text.h"

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using namespace KilnTests;

namespace {

constexpr Vector2 kCentre{375.0f, 667.0f};

class InputFieldTest : public EventTest {
protected:
    InputFieldTest() {
        Ref<SceneObject> object = Target("field", kCentre, {400, 60});
        label = MakeRect("label", object, {380, 50})->AddComponent<UI::Text>();
        placeholder = MakeRect("hint", object, {380, 50})->AddComponent<UI::Text>();
        field = object->AddComponent<UI::InputField>();
        field->set_textComponent(label);
        field->set_placeholder(placeholder);
        field->onValueChanged().AddListener([this](std::string t) { log.Add("change:" + t); });
        field->onEndEdit().AddListener([this](std::string t) { log.Add("end:" + t); });
        field->onSubmit().AddListener([this](std::string t) { log.Add("submit:" + t); });
    }
    // Taps the field and lets it activate.
    void Focus() {
        pointer.Tap(kCentre);
        // The tap alone isn't enough: focus is checked after one more frame.
        frames.Step();
        ASSERT_TRUE(field->isFocused());
        // Puts the caret at the end with nothing selected, since a field may select all its text
        // on focus and the first typed character would then replace it.
        field->MoveTextEnd(false);
    }
    void Type(const std::string& text) {
        Input::AppendInputString(text);
        frames.Step();
    }
    // The modifier goes down before the key and up after it, so the key is seen with it held. The
    // frame after the release keeps a later press of the same key separate.
    void Press(KeyCode key, KeyCode modifier = KeyCode::None) {
        if (modifier != KeyCode::None) Input::PressKey(modifier);
        Input::PressKey(key);
        frames.Step();
        Input::ReleaseKey(key);
        if (modifier != KeyCode::None) Input::ReleaseKey(modifier);
        frames.Step();
    }

    Ref<UI::Text> label;
    Ref<UI::Text> placeholder;
    Ref<UI::InputField> field;
};

TEST_F(InputFieldTest, TypingEditsTheTextAndReturnSubmitsThenEndsTheEdit) {
    Focus();
    EXPECT_TRUE(placeholder->enabled());
    Type("hi");
    EXPECT_EQ(field->text(), "hi");
    EXPECT_EQ(label->text(), "hi");
    EXPECT_FALSE(placeholder->enabled()) << "the placeholder hides once there is text";
    // Handled in order within one frame: "hi!" loses two characters to become "h", then gains the
    // "o".
    Type("!\b\bo");
    EXPECT_EQ(field->text(), "ho");
    Take();
    // Return submits first and ends the edit second, and both events carry the final text.
    Type("\n");
    EXPECT_EQ(Take(), "submit:ho end:ho");
    EXPECT_FALSE(field->isFocused());
    Type("x");
    EXPECT_EQ(field->text(), "ho") << "no typing once deactivated";
}

TEST_F(InputFieldTest, EscapeRestoresTheTextFromActivation) {
    field->set_text("old");
    Focus();
    // The text is "older" at this point; Escape goes back to what it was on activation and reports
    // that as a change.
    Type("er");
    Take();
    Press(KeyCode::Escape);
    EXPECT_EQ(field->text(), "old");
    EXPECT_EQ(Take(), "change:old end:old") << "no submit on cancel";
}

TEST_F(InputFieldTest, TheValidatorSeesEveryUnitAndZeroRefuses) {
    std::vector<std::string> seen;
    field->set_onValidateInput(UI::InputField::OnValidateInput([&](std::string text, int index, char16_t unit) {
        seen.push_back(text + "|" + std::to_string(index) + "|" + std::to_string(static_cast<int>(unit)));
        // The returned unit is what gets inserted, and 0 drops it. The dropped x doesn't move the
        // caret, so the next call still has index 1.
        return unit == u'x' ? char16_t(0) : unit;
    }));
    Focus();
    // U+1F600 is the pair 0xD83D, 0xDE00, or 55357 and 56832, and the validator gets one half at a
    // time.
    Type("ax\xF0\x9F\x98\x80"); // a, x, U+1F600 (two units)
    EXPECT_EQ(field->text(), "a\xF0\x9F\x98\x80");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "|0|97");
    EXPECT_EQ(seen[1], "a|1|120");
    EXPECT_EQ(seen[2], "a|1|55357") << "the high half";
    EXPECT_EQ(seen[3], "a\xEF\xBF\xBD|2|56832") << "the low half, after the high one (a lone half reads as U+FFFD)";

    seen.clear();
    Clipboard::set_text("bxc");
    Press(KeyCode::V, KeyCode::LeftControl);
    EXPECT_EQ(field->text(), "a\xF0\x9F\x98\x80" "bc") << "a paste goes through the validator unit by unit";
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(InputFieldTest, TheLimitCountsUnitsAndKeepsPairsWhole) {
    field->set_characterLimit(4);
    Focus();
    Type("abc\xF0\x9F\x98\x80");
    EXPECT_EQ(field->text(), "abc") << "the pair doesn't fit in the one unit left";
    // The refused pair left nothing behind, so the fourth unit is still free for one plain
    // character.
    Type("d");
    EXPECT_EQ(field->text(), "abcd");
    Type("e");
    EXPECT_EQ(field->text(), "abcd");
    field->set_text("123456");
    EXPECT_EQ(field->text(), "1234");
    field->set_text("12\xF0\x9F\x98\x80" "3");
    EXPECT_EQ(field->text(), "12\xF0\x9F\x98\x80");
    // Three digits and a pair make five units. Cutting at four would keep half the pair, so the
    // cut moves back to three.
    field->set_text("123\xF0\x9F\x98\x80");
    EXPECT_EQ(field->text(), "123") << "a cut never splits a pair";
}

TEST_F(InputFieldTest, BuiltInValidationTable) {
    struct Case {
        UI::InputField::ContentType type;
        const char* typed;
        const char* result;
    };
    // A minus counts only at the start, and a decimal keeps its first point only. Names get a
    // capital after a space and small letters elsewhere. An address refuses a second dot in a row
    // and a second @.
    const std::vector<Case> cases = {
        {UI::InputField::ContentType::IntegerNumber, "-12a-3.4", "-1234"},
        {UI::InputField::ContentType::DecimalNumber, "1.2.3,4", "1.234"},
        {UI::InputField::ContentType::Alphanumeric, "a b_9", "ab9"},
        {UI::InputField::ContentType::Name, "john smITH", "John Smith"},
        {UI::InputField::ContentType::EmailAddress, "a..b@c@d", "a.b@cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->set_contentType(c.type);
        // Empties the field after the type change, so each row starts without text from the row
        // before.
        field->set_text("");
        Focus();
        Type(c.typed);
        EXPECT_EQ(field->text(), c.result);
        // Ends the edit so that the next row's Focus activates the field afresh under its new
        // type.
        field->DeactivateInputField();
    }
}

TEST_F(InputFieldTest, MoveTextEndWithShiftSelectsAndDeactivatingEndsTheEdit) {
    field->set_text("hello");
    field->set_onFocusSelectAll(false);
    Focus();
    // The anchor stays at 1 while the shifted move takes the focus end to 5, which selects "ello".
    field->set_caretPosition(1);
    field->MoveTextEnd(true);
    EXPECT_EQ(field->selectionAnchorPosition(), 1);
    EXPECT_EQ(field->selectionFocusPosition(), 5);
    EXPECT_EQ(field->selectedText(), "ello");
    Press(KeyCode::C, KeyCode::LeftControl);
    EXPECT_EQ(Clipboard::text(), "ello");
    Type("i");
    EXPECT_EQ(field->text(), "hi") << "typing replaces the selection";
    field->MoveTextStart(false);
    EXPECT_EQ(field->caretPosition(), 0);
    Take();
    // The field is 60 high, so 400 above its centre is well outside it.
    pointer.Click(kCentre + Vector2(0, 400)); // elsewhere: the selection goes, the edit ends
    EXPECT_EQ(Take(), "end:hi");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, ReadOnlyFieldsSelectButTakeNoEdits) {
    field->set_text("fixed");
    field->set_readOnly(true);
    Focus();
    Take();
    // In an editable field x and a backspace would also leave "fixed", so the log is checked for
    // change events as well.
    Type("x\b");
    EXPECT_EQ(field->text(), "fixed");
    // Read-only stops the user's edits, not code: the text changes, and without an event.
    field->SetTextWithoutNotify("quiet");
    EXPECT_EQ(field->text(), "quiet");
    EXPECT_EQ(Take().find("change"), std::string::npos);
}

TEST_F(InputFieldTest, TheClipboardIsCappedOnAWholeCharacter) {
    // One byte of room is left and the character needs three, so all of it is dropped and the
    // result is one byte under the cap.
    std::string big(Clipboard::kMaxBytes - 1, 'a');
    big += "\xE4\xB8\xAD"; // a three-byte character across the cap
    Clipboard::set_text(big);
    EXPECT_EQ(Clipboard::text().size(), Clipboard::kMaxBytes - 1);
}

TEST_F(InputFieldTest, APasswordShowsAsterisksPerCharacter) {
    field->set_contentType(UI::InputField::ContentType::Password);
    // Four units but three characters, so the label shows three asterisks.
    field->set_text("ab\xF0\x9F\x98\x80");
    EXPECT_EQ(label->text(), "***");
}

} // namespace

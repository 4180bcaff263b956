/*
 * Keeps the typed text as UTF-16 in m_Text, with a selection between an anchor and a focus index,
 * and mirrors it into a Text component. Activation is only flagged at first; LateUpdate then takes
 * the focus, and from there OnUpdateSelected polls the keyboard until editing finishes. Typed and
 * pasted characters go through AppendCharacter, which validates them, and Insert, which applies
 * the limit. Edits are reported by SendOnValueChanged and shown by UpdateLabel. Selection indices
 * count units of m_Text, not of the shown text, and must stay within its size. The caret is a
 * separate object whose mesh PopulateCaret builds from the label's text layout.
 */
#include "kiln/engine/ui/InputField.h"

#include "kiln/base/Utf.h"
#include "kiln/engine/Clipboard.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/InputFieldCaret.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine::UI {

namespace {

using System::Text::Utf16ToUtf8;
using System::Text::Utf8ToUtf16;

// UTF-16 stores a character above U+FFFF as a high half followed by a low half: U+1F600 is D83D
// DE00. Editing code must move or delete both together.
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
// ASCII only, like the tests it uses, so the built-in validation does not count accented letters
// as letters.
bool IsLetter(char16_t c) { return IsUpper(c) || IsLower(c); }

// The length of `text` cut to `limit` units without splitting a pair.
size_t CutAt(const std::u16string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // With limit 3 and "ab" plus a pair (4 units), unit 2 is a high half, so the cut falls at 2
    // and the pair goes as a whole.
    return limit > 0 && IsHigh(text[limit - 1]) ? limit - 1 : limit;
}

bool CommandHeld() {
    // Control and Command both count, whatever the platform.
    return Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl) ||
           Input::GetKey(KeyCode::LeftCommand) || Input::GetKey(KeyCode::RightCommand);
}
bool ShiftHeld() { return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift); }

} // namespace

// Copies the text, references and settings only. Focus, selection, callbacks and the caret start
// afresh: a shared m_Caret would make EnsureCaret skip creating one, and OnDestroy would destroy
// the other field's. The references still name the source's objects until RemapReferences runs.
InputField::InputField(const InputField& other)
    : Selectable(other), m_Text(other.m_Text), m_TextComponent(other.m_TextComponent),
      m_Placeholder(other.m_Placeholder), m_CharacterLimit(other.m_CharacterLimit),
      m_ContentType(other.m_ContentType), m_LineType(other.m_LineType), m_InputType(other.m_InputType),
      m_CharacterValidation(other.m_CharacterValidation), m_ReadOnly(other.m_ReadOnly),
      m_AsteriskChar(other.m_AsteriskChar), m_OnFocusSelectAll(other.m_OnFocusSelectAll),
      m_ShouldActivateOnSelect(other.m_ShouldActivateOnSelect), m_CaretBlinkRate(other.m_CaretBlinkRate),
      m_CaretWidth(other.m_CaretWidth), m_CaretColor(other.m_CaretColor), m_SelectionColor(other.m_SelectionColor) {}

InputField::~InputField() = default;

std::string InputField::text() const { return Utf16ToUtf8(m_Text); }

// With a validator the text is rebuilt through AppendCharacter; otherwise it is cut to the limit
// and assigned. Setting an equal text refreshes the label but sends no callback.
void InputField::SetText(std::string_view value, bool sendCallback) {
    std::u16string next = Utf8ToUtf16(value);
    if (m_LineType == LineType::SingleLine)
        std::erase_if(next, [](char16_t c) { return c == u'\n' || c == u'\r' || c == u'\t'; });
    if (!m_OnValidateInput.IsNull() || m_CharacterValidation != CharacterValidation::None) {
        // m_Text is rebuilt in place, so the old text is kept to tell afterwards whether anything
        // changed.
        const std::u16string input = std::move(next);
        const std::u16string previous = m_Text;
        // The units go in one by one; only the whole change is reported.
        m_SuppressChange = true;
        m_Text.clear();
        // The old indices would point past the end of the emptied text, and Insert erases whatever
        // is selected.
        m_SelectAnchor = m_SelectFocus = 0;
        // Unit by unit as if typed at the end, keeping pairs whole.
        for (size_t i = 0; i < input.size(); ++i) {
            const int count = IsHigh(input[i]) && i + 1 < input.size() && IsLow(input[i + 1]) ? 2 : 1;
            m_SelectAnchor = m_SelectFocus = static_cast<int>(m_Text.size());
            // Read-only stops the user, not the program. AppendCharacter refuses everything while
            // it is set, so it is lifted for the call.
            const bool ro = m_ReadOnly;
            m_ReadOnly = false;
            // Insert drops what no longer fits, character by character: with limit 3, "ab", a pair
            // and "c" become "abc", as the pair needs two units and "c" one.
            AppendCharacter(&input[i], count);
            m_ReadOnly = ro;
            i += static_cast<size_t>(count - 1);
        }
        m_SelectAnchor = m_SelectFocus = static_cast<int>(m_Text.size());
        m_SuppressChange = false;
        if (m_Text == previous) {
            UpdateLabel();
            return;
        }
    } else {
        if (m_CharacterLimit > 0) next.resize(CutAt(next, static_cast<size_t>(m_CharacterLimit)));
        if (next == m_Text) {
            UpdateLabel();
            return;
        }
        m_Text = std::move(next);
    }
    // The new text may be shorter than the old selection indices.
    ClampPositions();
    // The label is updated after the callback, so text changed again by a handler is what gets
    // shown.
    if (sendCallback) SendOnValueChanged();
    UpdateLabel();
}

void InputField::set_textComponent(const Ref<Text>& value) {
    m_TextComponent = value;
    UpdateLabel();
}

void InputField::set_placeholder(const Ref<Graphic>& value) {
    m_Placeholder = value;
    UpdateLabel();
}

void InputField::set_characterLimit(int value) {
    // Negative values become 0, which means no limit.
    m_CharacterLimit = std::max(0, value);
    if (m_CharacterLimit > 0 && m_Text.size() > static_cast<size_t>(m_CharacterLimit)) {
        m_Text.resize(CutAt(m_Text, static_cast<size_t>(m_CharacterLimit)));
        ClampPositions();
        SendOnValueChanged();
    }
    UpdateLabel();
}

// A content type is a preset for the line type, input type and validation. The fields are written
// directly, because the setters would turn the content type into Custom. Text already present is
// not validated again.
void InputField::set_contentType(ContentType value) {
    m_ContentType = value;
    switch (value) {
    case ContentType::Standard:
        m_InputType = InputType::Standard;
        m_CharacterValidation = CharacterValidation::None;
        break;
    case ContentType::Autocorrected:
        m_InputType = InputType::AutoCorrect;
        m_CharacterValidation = CharacterValidation::None;
        break;
    case ContentType::IntegerNumber:
    case ContentType::DecimalNumber:
    case ContentType::Alphanumeric:
    case ContentType::Name:
    case ContentType::EmailAddress:
        m_LineType = LineType::SingleLine;
        m_InputType = InputType::Standard;
        m_CharacterValidation = value == ContentType::IntegerNumber   ? CharacterValidation::Integer
                                : value == ContentType::DecimalNumber ? CharacterValidation::Decimal
                                : value == ContentType::Alphanumeric  ? CharacterValidation::Alphanumeric
                                : value == ContentType::Name          ? CharacterValidation::Name
                                                                      : CharacterValidation::EmailAddress;
        break;
    case ContentType::Password:
        m_LineType = LineType::SingleLine;
        m_InputType = InputType::Password;
        m_CharacterValidation = CharacterValidation::None;
        break;
    case ContentType::Pin:
        m_LineType = LineType::SingleLine;
        m_InputType = InputType::Password;
        m_CharacterValidation = CharacterValidation::Integer;
        break;
    // Custom keeps the settings as they are.
    case ContentType::Custom: break;
    }
    UpdateLabel();
}

void InputField::set_lineType(LineType value) {
    m_LineType = value;
    // Standard and Autocorrected leave the line type open, so they survive a change of it; the
    // other presets are tied to SingleLine and become Custom.
    if (m_ContentType != ContentType::Standard && m_ContentType != ContentType::Autocorrected)
        m_ContentType = ContentType::Custom;
}

void InputField::set_inputType(InputType value) {
    m_InputType = value;
    m_ContentType = ContentType::Custom;
    UpdateLabel();
}

void InputField::set_characterValidation(CharacterValidation value) {
    // Applies to input from now on; the present text is left alone.
    m_CharacterValidation = value;
    m_ContentType = ContentType::Custom;
}

void InputField::set_asteriskChar(char16_t value) {
    m_AsteriskChar = value;
    UpdateLabel();
}

// The indices are cast to size_t for substr, erase and insert, where a negative or too large one
// would throw. Call this after shortening m_Text or setting an index from outside.
void InputField::ClampPositions() {
    const int size = static_cast<int>(m_Text.size());
    m_SelectAnchor = std::clamp(m_SelectAnchor, 0, size);
    m_SelectFocus = std::clamp(m_SelectFocus, 0, size);
}

void InputField::set_caretPosition(int value) {
    m_SelectAnchor = m_SelectFocus = value;
    ClampPositions();
    MarkCaretDirty();
}
void InputField::set_selectionAnchorPosition(int value) {
    m_SelectAnchor = value;
    ClampPositions();
    MarkCaretDirty();
}
void InputField::set_selectionFocusPosition(int value) {
    m_SelectFocus = value;
    ClampPositions();
    MarkCaretDirty();
}

// Works for a selection made in either direction: anchor 5 and focus 2 give the three units from 2
// up to 5.
std::string InputField::selectedText() const {
    const int from = std::min(m_SelectAnchor, m_SelectFocus), to = std::max(m_SelectAnchor, m_SelectFocus);
    return Utf16ToUtf8(std::u16string_view(m_Text).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void InputField::SendOnValueChanged() {
    // SetText suppresses the single insertions of its replay and then reports the result once.
    if (!m_SuppressChange) m_OnValueChanged.Invoke(text());
}

// ---- activation ----

void InputField::ActivateInputField() {
    // Only raises a flag; the focus is taken in LateUpdate. Without a text component or while
    // inactive the request is dropped.
    if (!m_TextComponent || !IsActive()) return;
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal() {
    // Key handling comes through the event system's selection, so the field makes itself selected
    // first. Should that raise the activation flag again through OnSelect, the next LateUpdate
    // clears it without activating twice.
    if (EventSystems::EventSystem* system = EventSystems::EventSystem::RawCurrent();
        system && Owner() && system->currentSelectedGameObject().TryGet() != Owner())
        system->SetSelectedGameObject(Ref<SceneObject>(Owner()));
    m_AllowInput = true;
    // The text that Escape brings back.
    m_OriginalText = m_Text;
    m_WasCanceled = false;
    // Starts the blink in its visible half.
    m_BlinkStart = Time::unscaledTimeAsDouble();
    if (m_OnFocusSelectAll)
        SelectAll();
    else
        MoveTextEnd(false);
    EnsureCaret();
    UpdateLabel();
}

// Also withdraws an activation that is still pending. m_AllowInput is cleared before any callback,
// so a handler that leads back here returns early and the end of editing is reported once.
void InputField::DeactivateInputField() {
    m_ShouldActivateNextUpdate = false;
    if (!m_AllowInput) return;
    m_AllowInput = false;
    // Restored before the end-edit callback, so its handlers receive the original text after a
    // cancel.
    if (m_WasCanceled && m_Text != m_OriginalText) {
        m_Text = m_OriginalText;
        ClampPositions();
        SendOnValueChanged();
    }
    m_WasCanceled = false;
    // Sent for a cancelled edit as well, unlike the submit callback.
    m_OnEndEdit.Invoke(text());
    m_SelectAnchor = m_SelectFocus = 0;
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift) {
    const int end = static_cast<int>(m_Text.size());
    m_SelectFocus = end;
    // With shift the anchor stays and the selection grows: anchor 2 in a text of 6 selects from 2
    // to 6.
    if (!shift) m_SelectAnchor = end;
    UpdateLabel();
}

void InputField::MoveTextStart(bool shift) {
    m_SelectFocus = 0;
    if (!shift) m_SelectAnchor = 0;
    UpdateLabel();
}

void InputField::SelectAll() {
    m_SelectAnchor = 0;
    m_SelectFocus = static_cast<int>(m_Text.size());
    MarkCaretDirty();
}

void InputField::OnSelect(EventSystems::BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    if (m_ShouldActivateOnSelect) ActivateInputField();
}

void InputField::OnDeselect(EventSystems::BaseEventData& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

bool InputField::MayDrag(const EventSystems::PointerEventData& eventData) const {
    return IsActive() && IsInteractable() && IsPrimary(eventData) && m_TextComponent;
}

void InputField::OnPointerDown(EventSystems::PointerEventData& eventData) {
    if (!MayDrag(eventData)) return;
    if (EventSystems::EventSystem* system = eventData.eventSystem(); system && Owner())
        system->SetSelectedGameObject(Ref<SceneObject>(Owner()), eventData);
    // Selecting the object can at most flag an activation, so this is still false on the press
    // that first focuses the field. The caret then gets its place from the activation, not from
    // the pointer.
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    if (hadFocus) {
        m_SelectAnchor = m_SelectFocus = IndexFromScreen(eventData);
        ClampPositions();
    }
    UpdateLabel();
    eventData.Use();
}

void InputField::OnPointerClick(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData)) return;
    ActivateInputField();
}

void InputField::OnBeginDrag(EventSystems::PointerEventData& eventData) { (void)eventData; }

void InputField::OnDrag(EventSystems::PointerEventData& eventData) {
    if (!MayDrag(eventData) || !m_AllowInput) return;
    // The anchor stays where the press put it; only the focus follows the pointer.
    m_SelectFocus = IndexFromScreen(eventData);
    ClampPositions();
    MarkCaretDirty();
}

void InputField::OnEndDrag(EventSystems::PointerEventData& eventData) { (void)eventData; }

void InputField::OnSubmit(EventSystems::BaseEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    // Submit only begins editing. During editing KeyPressed decides what Return does.
    if (!m_AllowInput) ActivateInputField();
}

// ---- typing ----

void InputField::OnUpdateSelected(EventSystems::BaseEventData& eventData) {
    if (!m_AllowInput) return;
    // Kept to see whether the keys changed the text; a change restarts the blink so the caret
    // stays visible while typing.
    const std::u16string before = m_Text;
    if (KeyPressed() == EditState::Finish) {
        // Finish comes from Escape or from a line end that closes the field, and only the latter
        // submits. Submit is sent before the end-edit callback.
        if (!m_WasCanceled) m_OnSubmit.Invoke(text());
        DeactivateInputField();
    }
    if (m_Text != before) m_BlinkStart = Time::unscaledTimeAsDouble();
    UpdateLabel();
    eventData.Use();
}

// Handles one update's keys in a fixed order: Escape, shortcuts, caret movement, Delete, then the
// typed characters. Escape wins over everything else pressed in the same update.
InputField::EditState InputField::KeyPressed() {
    if (Input::GetKeyDown(KeyCode::Escape)) {
        m_WasCanceled = true;
        return EditState::Finish;
    }
    const bool command = CommandHeld();
    const bool shift = ShiftHeld();
    if (command && Input::GetKeyDown(KeyCode::A)) SelectAll();
    if (command && (Input::GetKeyDown(KeyCode::C) || Input::GetKeyDown(KeyCode::X))) {
        // A password is not put on the clipboard, though cutting still deletes the selection.
        if (m_InputType != InputType::Password) Clipboard::set_text(selectedText());
        if (Input::GetKeyDown(KeyCode::X) && !m_ReadOnly) {
            DeleteSelection();
            SendOnValueChanged();
        }
    }
    if (command && Input::GetKeyDown(KeyCode::V)) {
        std::u16string pasted = Utf8ToUtf16(Clipboard::text());
        Append(pasted);
    }
    if (Input::GetKeyDown(KeyCode::Home)) MoveTextStart(shift);
    if (Input::GetKeyDown(KeyCode::End)) MoveTextEnd(shift);
    for (KeyCode key : {KeyCode::LeftArrow, KeyCode::RightArrow}) {
        if (!Input::GetKeyDown(key)) continue;
        const int step = key == KeyCode::LeftArrow ? -1 : 1;
        int at = m_SelectFocus;
        if (m_SelectAnchor != m_SelectFocus && !shift) {
            // An arrow without shift collapses a selection to the side it points to: with 2 to 6
            // selected, Left goes to 2 and Right to 6.
            at = step < 0 ? std::min(m_SelectAnchor, m_SelectFocus) : std::max(m_SelectAnchor, m_SelectFocus);
        } else {
            // In "a" plus a pair, Left from 3 gives 2, a low half, and so goes on to 1; Right from
            // 1 ends at 3.
            at += step;
            // Never land between the two halves of a pair.
            if (at > 0 && at < static_cast<int>(m_Text.size()) && IsLow(m_Text[static_cast<size_t>(at)])) at += step;
        }
        m_SelectFocus = at;
        if (!shift) m_SelectAnchor = at;
        // A step at either end gives -1 or size + 1, which is brought back here.
        ClampPositions();
    }
    if (Input::GetKeyDown(KeyCode::Delete)) ForwardSpace();

    // Backspace arrives in this string as a control character, so it keeps its order among the
    // letters typed in the same update.
    const std::u16string typed = Utf8ToUtf16(Input::inputString());
    for (size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        if (c == u'\b') {
            Backspace();
        } else if (c == 0x7F) {
            ForwardSpace();
        } else if (c == u'\r' || c == u'\n' || c == 0x03) {
            // Only MultiLineNewline takes the line end as text. Elsewhere it finishes editing, and
            // the rest of the typed string is dropped.
            if (m_LineType != LineType::MultiLineNewline) return EditState::Finish;
            // A carriage return is stored as a newline too.
            AppendCharacter(u"\n", 1);
        } else if (c >= u' ' || c == u'\t') {
            const int count = IsHigh(c) && i + 1 < typed.size() && IsLow(typed[i + 1]) ? 2 : 1;
            AppendCharacter(&typed[i], count);
            i += static_cast<size_t>(count - 1);
        }
    }
    return EditState::Continue;
}

// Entry for pasted text. Control characters other than tab and line breaks are skipped, and line
// breaks too unless the field is multi-line, so a paste cannot finish editing as a typed Return
// can.
void InputField::Append(std::u16string_view input) {
    if (m_ReadOnly) return;
    for (size_t i = 0; i < input.size(); ++i) {
        const char16_t c = input[i];
        const bool lineBreak = c == u'\n' || c == u'\r';
        if (c < u' ' && c != u'\t' && !lineBreak) continue;
        if (lineBreak && !multiLine()) continue;
        const int count = IsHigh(c) && i + 1 < input.size() && IsLow(input[i + 1]) ? 2 : 1;
        AppendCharacter(&input[i], count);
        i += static_cast<size_t>(count - 1);
    }
}

void InputField::Append(char16_t input) { AppendCharacter(&input, 1); }

// Validates one character, given as one unit or a surrogate pair, and inserts it at the selection.
// True means it passed validation; Insert may still leave it out for the character limit.
bool InputField::AppendCharacter(const char16_t* units, int count) {
    if (m_ReadOnly) return false;
    // A lone surrogate half is no character.
    if (count == 1 && (IsHigh(units[0]) || IsLow(units[0]))) return false;
    // Where the character will stand once Insert has removed the selection.
    const int insertAt = std::min(m_SelectAnchor, m_SelectFocus);
    char16_t checked[2] = {units[0], count > 1 ? units[1] : u'\0'};
    for (int k = 0; k < count; ++k) {
        // The second half is checked against the text with the first already in place: for a pair
        // at index 1 of "ab", that is "a", the high half, "b", with index 2.
        const std::u16string withEarlier = k == 0 ? m_Text : m_Text.substr(0, static_cast<size_t>(insertAt)) +
                                                                 checked[0] + m_Text.substr(static_cast<size_t>(insertAt));
        const int index = insertAt + k;
        if (!m_OnValidateInput.IsNull()) {
            try {
                // A custom validator replaces the built-in rules. It may return another unit, or 0
                // to refuse.
                checked[k] = m_OnValidateInput(Utf16ToUtf8(withEarlier), index, checked[k]);
            } catch (...) {
                // A throwing validator counts as a refusal. Letting the exception out would also
                // skip the lines in SetText that restore m_ReadOnly and m_SuppressChange.
                Debug::LogException(std::current_exception());
                return false;
            }
        } else if (m_CharacterValidation != CharacterValidation::None) {
            checked[k] = Validate(withEarlier, index, checked[k]);
        }
        if (checked[k] == 0) return false;
    }
    // The validator may have swapped units, so the result is checked again: a pair must still be a
    // pair, and a single unit must not have become half of one.
    if (count == 2 && (!IsHigh(checked[0]) || !IsLow(checked[1]))) return false;
    if (count == 1 && (IsHigh(checked[0]) || IsLow(checked[0]))) return false;
    Insert(checked, count);
    return true;
}

void InputField::Insert(const char16_t* units, int count) {
    // Removed before the limit is checked, so its room is free again: with limit 5, typing over
    // two letters of "hello" leaves 3 + 1 = 4 units.
    DeleteSelection();
    // A pair goes in whole or not at all.
    if (m_CharacterLimit > 0 && static_cast<int>(m_Text.size()) + count > m_CharacterLimit) return;
    m_Text.insert(static_cast<size_t>(m_SelectFocus), units, static_cast<size_t>(count));
    m_SelectAnchor = m_SelectFocus = m_SelectFocus + count;
    SendOnValueChanged();
}

// Does not report the change; callers do. That way typing over a selection gives one callback, not
// two.
void InputField::DeleteSelection() {
    if (m_SelectAnchor == m_SelectFocus) return;
    const int from = std::min(m_SelectAnchor, m_SelectFocus), to = std::max(m_SelectAnchor, m_SelectFocus);
    m_Text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    m_SelectAnchor = m_SelectFocus = from;
}

void InputField::Backspace() {
    if (m_ReadOnly) return;
    if (m_SelectAnchor != m_SelectFocus) {
        DeleteSelection();
        SendOnValueChanged();
        return;
    }
    if (m_SelectFocus <= 0) return;
    int from = m_SelectFocus - 1;
    // Behind a pair both halves go: with the caret at 3 in "a" plus a pair, units 1 and 2 are
    // erased.
    if (from > 0 && IsLow(m_Text[static_cast<size_t>(from)]) && IsHigh(m_Text[static_cast<size_t>(from - 1)])) --from;
    m_Text.erase(static_cast<size_t>(from), static_cast<size_t>(m_SelectFocus - from));
    m_SelectAnchor = m_SelectFocus = from;
    SendOnValueChanged();
}

void InputField::ForwardSpace() {
    if (m_ReadOnly) return;
    if (m_SelectAnchor != m_SelectFocus) {
        DeleteSelection();
        SendOnValueChanged();
        return;
    }
    // The caret stays put and the text behind it moves up, so no index needs changing.
    const size_t at = static_cast<size_t>(m_SelectFocus);
    if (at >= m_Text.size()) return;
    const size_t count = IsHigh(m_Text[at]) && at + 1 < m_Text.size() && IsLow(m_Text[at + 1]) ? 2 : 1;
    m_Text.erase(at, count);
    SendOnValueChanged();
}

// Returns the unit to insert, possibly with its case changed, or 0 to refuse it. The text is the
// one before insertion and pos the place the unit would take. Apart from None, the rules accept
// ASCII only, so surrogate halves are refused.
char16_t InputField::Validate(const std::u16string& text, int pos, char16_t ch) const {
    const size_t p = static_cast<size_t>(std::max(0, pos));
    // The start of the text counts as following a space, which makes it the beginning of a word
    // for Name.
    const char16_t last = p > 0 && p <= text.size() ? text[p - 1] : u' ';
    switch (m_CharacterValidation) {
    case CharacterValidation::None: return ch;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal: {
        const bool beforeDash = p == 0 && !text.empty() && text[0] == u'-';
        // Nothing may go in front of a leading minus: in "-5" position 0 is closed.
        if (beforeDash) return 0;
        if (IsDigit(ch)) return ch;
        if (ch == u'-' && p == 0 && text.find(u'-') == std::u16string::npos) return ch;
        // Dot and comma share one allowance, so "1,5" takes no further separator.
        if (m_CharacterValidation == CharacterValidation::Decimal && (ch == u'.' || ch == u',') &&
            text.find_first_of(u".,") == std::u16string::npos)
            return ch;
        return 0;
    }
    case CharacterValidation::Alphanumeric: return IsLetter(ch) || IsDigit(ch) ? ch : 0;
    case CharacterValidation::Name:
        if (IsLetter(ch)) {
            // Each word gets a capital and small letters after it, so "mARY" becomes "Mary". After
            // an apostrophe both cases pass, which keeps "O'Brien" intact.
            if (IsLower(ch) && (p == 0 || last == u' ')) return static_cast<char16_t>(ch - u'a' + u'A');
            if (IsUpper(ch) && p > 0 && last != u' ' && last != u'\'') return static_cast<char16_t>(ch - u'A' + u'a');
            return ch;
        }
        // One apostrophe in the whole text, and not at the start of a word.
        if (ch == u'\'') return last != u' ' && last != u'\'' && text.find(u'\'') == std::u16string::npos ? ch : 0;
        // No space at the start, after another space or after an apostrophe.
        if (ch == u' ') return p != 0 && last != u' ' && last != u'\'' ? ch : 0;
        return 0;
    case CharacterValidation::EmailAddress: {
        if (IsLetter(ch) || IsDigit(ch)) return ch;
        if (ch == u'@') return text.find(u'@') == std::u16string::npos ? ch : 0;
        static constexpr std::u16string_view kSpecial = u"!#$%&'*+-/=?^_`{|}~";
        if (kSpecial.find(ch) != std::u16string_view::npos) return ch;
        if (ch == u'.') {
            // A dot may not touch another on either side: in "a.b" one is refused at 1, before the
            // dot, and at 2, after it. The newline stands for the end of the text.
            const char16_t next = p < text.size() ? text[p] : u'\n';
            return last != u'.' && next != u'.' ? ch : 0;
        }
        return 0;
    }
    }
    return 0;
}

// ---- display ----

std::u16string InputField::DisplayText() const {
    if (m_InputType != InputType::Password) return m_Text;
    std::u16string masked;
    // One asterisk per character, not per unit: "a" plus a pair is 3 units but 2 asterisks. Shown
    // positions therefore differ from text indices, and PopulateCaret and IndexFromScreen convert
    // between them.
    for (size_t i = 0; i < m_Text.size(); ++i)
        if (!IsLow(m_Text[i])) masked += m_AsteriskChar;
    return masked;
}

// Brings the placeholder, label and caret in line with m_Text; call it after changing the text or
// how it is shown. Either component may be absent.
void InputField::UpdateLabel() {
    if (Graphic* placeholder = m_Placeholder.TryGet()) placeholder->set_enabled(m_Text.empty());
    if (Text* label = m_TextComponent.TryGet()) label->set_text(Utf16ToUtf8(DisplayText()));
    MarkCaretDirty();
}

void InputField::MarkCaretDirty() {
    if (InputFieldCaret* caret = m_Caret.TryGet()) caret->SetVerticesDirty();
}

void InputField::EnsureCaret() {
    // Made once, on the first activation that finds a usable label.
    if (m_Caret || !m_TextComponent || !m_TextComponent->Owner()) return;
    SceneObject* textObject = m_TextComponent->Owner();
    const RectTransform* textRect = RectTransform::RawOf(textObject);
    if (!textRect) return;
    Ref<SceneObject> caretObject = SceneObject::Create(name() + " Input Caret");
    Ref<RectTransform> rect = caretObject->AddComponent<RectTransform>();
    rect->SetParent(Ref<Transform>(textObject->RawParent() ? textObject->RawParent()->RawTransform() : nullptr),
                    false);
    // Takes the label's own place among the siblings, which puts the caret object before the
    // label, so the selection colour is drawn behind the letters.
    rect->SetSiblingIndex(textObject->RawTransform()->GetSiblingIndex());
    // PopulateCaret computes positions in the label's local space, so the caret's rect must match
    // the label's. The values are copied once, here.
    rect->set_anchorMin(textRect->anchorMin());
    rect->set_anchorMax(textRect->anchorMax());
    rect->set_pivot(textRect->pivot());
    rect->set_sizeDelta(textRect->sizeDelta());
    rect->set_anchoredPosition(textRect->anchoredPosition());
    rect->set_localRotation(textRect->localRotation());
    rect->set_localScale(textRect->localScale());
    m_Caret = caretObject->AddComponent<InputFieldCaret>();
    // The caret covers the label's area and must not take pointer events meant for the field.
    m_Caret->set_raycastTarget(false);
    m_Caret->set_field(Ref<InputField>(this));
}

bool InputField::CaretVisible() const {
    if (!m_AllowInput || !m_TextComponent) return false;
    // A selection is shown steadily, and so is the caret when the blink rate is 0 or less, which
    // also keeps the division below from a zero rate.
    if (m_SelectAnchor != m_SelectFocus) return true;
    if (m_CaretBlinkRate <= 0.0f) return true;
    // At a rate of 2 the period is 0.5 s: visible for the first 0.25 s, hidden for the rest.
    const double period = 1.0 / m_CaretBlinkRate;
    return std::fmod(Time::unscaledTimeAsDouble() - m_BlinkStart, period) < period / 2.0;
}

void InputField::PopulateCaret(VertexHelper& vertices) {
    Text* label = m_TextComponent.TryGet();
    const RectTransform* rect = label ? RectTransform::RawOf(label->Owner()) : nullptr;
    if (!rect) return;
    TextGenerator& generator = label->cachedTextGenerator();
    // The characters and lines read below must belong to the label's present text and size, so the
    // layout is generated first.
    generator.Populate(label->text(), label->GetGenerationSettings(rect->rect().size()));
    const auto& chars = generator.characters();
    const auto& lines = generator.lines();
    if (chars.empty() || lines.empty()) return;
    // The layout is in pixels and the mesh in local units. The lower bound avoids dividing by
    // zero.
    const float scale = 1.0f / std::max(label->pixelsPerUnit(), 1e-6f);
    const auto lineOf = [&](int index) {
        size_t line = 0;
        while (line + 1 < lines.size() && lines[line + 1].startCharIdx <= index) ++line;
        return line;
    };
    const auto quad = [&](float x0, float y0, float x1, float y1, const Color& color) {
        const int start = vertices.currentVertCount();
        const Color32 c = color;
        vertices.AddVert(Vector3(x0, y0, 0), c, Vector4());
        vertices.AddVert(Vector3(x0, y1, 0), c, Vector4());
        vertices.AddVert(Vector3(x1, y1, 0), c, Vector4());
        vertices.AddVert(Vector3(x1, y0, 0), c, Vector4());
        vertices.AddTriangle(start, start + 1, start + 2);
        vertices.AddTriangle(start + 2, start + 3, start);
    };
    // Display positions: a password shows one asterisk per character.
    const auto shown = [&](int index) {
        // The layout may hold fewer characters than the text, so positions are held to its last
        // entry.
        if (m_InputType != InputType::Password) return std::min(index, static_cast<int>(chars.size()) - 1);
        int units = 0;
        for (int i = 0; i < index && i < static_cast<int>(m_Text.size()); ++i)
            if (!IsLow(m_Text[static_cast<size_t>(i)])) ++units;
        return std::min(units, static_cast<int>(chars.size()) - 1);
    };
    const int from = shown(std::min(m_SelectAnchor, m_SelectFocus));
    const int to = shown(std::max(m_SelectAnchor, m_SelectFocus));
    if (from == to) {
        const UICharInfo& at = chars[static_cast<size_t>(from)];
        const UILineInfo& line = lines[lineOf(from)];
        const float x = at.cursorPos.x * scale;
        const float top = at.cursorPos.y * scale;
        // The caret hangs down from the cursor position by the line's height. Its width is already
        // in local units and is not scaled.
        quad(x, top - static_cast<float>(line.height) * scale, x + static_cast<float>(m_CaretWidth), top, m_CaretColor);
        return;
    }
    // One rectangle per line touched. With lines starting at 0 and 5, a selection from 2 to 7
    // gives one from 2 to 4 and one from 5 to 7.
    for (size_t l = lineOf(from); l <= lineOf(to) && l < lines.size(); ++l) {
        const int lineStart = std::max(from, lines[l].startCharIdx);
        const int lineEnd = l + 1 < lines.size() ? std::min(to, lines[l + 1].startCharIdx - 1) : to;
        const UICharInfo& a = chars[static_cast<size_t>(lineStart)];
        // Keeps the right edge from falling before the left when a line has no characters of its
        // own.
        const UICharInfo& b = chars[static_cast<size_t>(std::max(lineStart, lineEnd))];
        const float top = lines[l].topY * scale;
        quad(a.cursorPos.x * scale, top - static_cast<float>(lines[l].height) * scale, b.cursorPos.x * scale, top,
             m_SelectionColor);
    }
}

// The reverse of PopulateCaret's positions: from a screen point to an index in m_Text. Gives 0
// when there is no label or layout, or the point cannot be converted.
int InputField::IndexFromScreen(const EventSystems::PointerEventData& eventData) const {
    Text* label = m_TextComponent.TryGet();
    const Ref<RectTransform> rect = label ? RectTransform::Of(label->Owner()) : nullptr;
    if (!rect) return 0;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData.position,
                                                                  eventData.pressEventCamera(), local))
        return 0;
    TextGenerator& generator = label->cachedTextGenerator();
    generator.Populate(label->text(), label->GetGenerationSettings(rect->rect().size()));
    const auto& chars = generator.characters();
    const auto& lines = generator.lines();
    if (chars.empty() || lines.empty()) return 0;
    const float ppu = std::max(label->pixelsPerUnit(), 1e-6f);
    // From local units to the layout's pixels.
    const Vector2 p = local * ppu;
    // y grows upwards, so the search moves on while the point lies below the next line's top.
    // Points above the text fall on the first line, those below it on the last.
    size_t line = 0;
    while (line + 1 < lines.size() && p.y < lines[line + 1].topY + 0.0f) ++line;
    const int start = lines[line].startCharIdx;
    // On all but the last line the end is its last character, so a click far to the right stays on
    // that line and does not jump to the start of the next.
    const int end = line + 1 < lines.size() ? lines[line + 1].startCharIdx - 1 : static_cast<int>(chars.size()) - 1;
    int index = end;
    for (int i = start; i < end; ++i) {
        const UICharInfo& c = chars[static_cast<size_t>(i)];
        // The middle of a character decides: at x 10 with width 8, a point left of 14 goes before
        // it, others go on to the next.
        if (p.x < c.cursorPos.x + c.charWidth / 2.0f) {
            index = i;
            break;
        }
    }
    if (m_InputType == InputType::Password) {
        // Back from asterisks to units of the text.
        int units = 0;
        for (int shown = 0; shown < index && static_cast<size_t>(units) < m_Text.size(); ++units)
            if (!IsLow(m_Text[static_cast<size_t>(units)])) ++shown;
        index = units;
    }
    // An index on a low half moves back to the start of its pair.
    if (index > 0 && index < static_cast<int>(m_Text.size()) && IsLow(m_Text[static_cast<size_t>(index)])) --index;
    return index;
}

// ---- lifecycle ----

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Ends editing first, so the end-edit callback is still sent when the field is disabled while
    // focused.
    DeactivateInputField();
    if (InputFieldCaret* caret = m_Caret.TryGet()) caret->SetVerticesDirty();
    Selectable::OnDisable();
}

void InputField::OnDestroy() {
    // The caret sits beside the label, not necessarily below this field, so it has to be destroyed
    // explicitly.
    if (m_Caret) Object::Destroy(m_Caret->gameObject());
}

void InputField::LateUpdate() {
    if (m_ShouldActivateNextUpdate) {
        // Cleared before activating, so a request made during the activation is kept for the next
        // update.
        m_ShouldActivateNextUpdate = false;
        if (!m_AllowInput) {
            ActivateInputFieldInternal();
            return;
        }
    }
    const bool shown = CaretVisible();
    // Redraws only when the blink or focus changes the visibility, not in every frame.
    if (shown != m_CaretShown) {
        m_CaretShown = shown;
        MarkCaretDirty();
    }
}

// Redirects the references taken over by the copy constructor to the objects the remap gives for
// them.
void InputField::RemapReferences(const ObjectRemap& remap) {
    Selectable::RemapReferences(remap);
    m_TextComponent = remap(m_TextComponent);
    m_Placeholder = remap(m_Placeholder);
}

} // namespace KilnEngine::UI

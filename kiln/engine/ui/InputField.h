#pragma once
// InputField: a one- or multi-line text field. Selecting it (a press)
// activates it in the next LateUpdate: it takes typed text from Input each
// frame (Input::inputString, plus the arrow, Home, End, Delete and Escape
// keys and Ctrl/Cmd + A, C, V, X) until it is deselected or submitted.
//
// Text is kept as UTF-16 units, as the game counts it: characterLimit,
// the caret and selection positions and the validator's index are units.
// - Every added unit, typed or pasted, goes through onValidateInput (text,
//   index, unit -> unit; 0 refuses) or, without one, the characterValidation
//   rules; a character of two units goes in whole or not at all (both
//   units must pass and fit the limit).
// - Setting `text` strips line breaks on a single line, validates it unit by
//   unit when a validator is set and cuts it at characterLimit.
// - Return submits a single-line (and MultiLineSubmit) field: onSubmit,
//   then it deactivates; Escape cancels (the text from activation comes
//   back). Deactivating raises onEndEdit.
// - onValueChanged follows every change of the text (not the Without-Notify
//   setter). readOnly fields take no edits but select and copy.
// - The text component shows the text (asterisks for passwords); the
//   placeholder shows while the text is empty. While focused a caret (or
//   the selection) is drawn over the text by a child graphic.
// Pasted text is the clipboard's, capped at Clipboard::kMaxBytes.

#include "kiln/base/Delegate.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/Selectable.h"

#include <string>
#include <string_view>

namespace KilnEngine::UI {

class Text;
class InputFieldCaret;

class InputField : public Selectable,
                   public EventSystems::IUpdateSelectedHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IPointerClickHandler,
                   public EventSystems::ISubmitHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.InputField";

    enum class ContentType {
        Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4,
        Name = 5, EmailAddress = 6, Password = 7, Pin = 8, Custom = 9,
    };
    enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };
    enum class CharacterValidation { None = 0, Integer = 1, Decimal = 2, Alphanumeric = 3, Name = 4, EmailAddress = 5 };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    struct OnValidateInput : System::Delegate<char16_t(std::string, int, char16_t)> {
        using System::Delegate<char16_t(std::string, int, char16_t)>::Delegate;
    };
    class SubmitEvent : public Events::KilnEvent<std::string> {};
    class EndEditEvent : public Events::KilnEvent<std::string> {};
    class OnChangeEvent : public Events::KilnEvent<std::string> {};

    InputField() = default;
    // Copies start without run-time listeners (see Button).
    InputField(const InputField& other);
    ~InputField() override;

    std::string text() const;
    void set_text(std::string_view value) { SetText(value, true); }
    void SetTextWithoutNotify(std::string_view value) { SetText(value, false); }
    Ref<Text> textComponent() const { return m_TextComponent; }
    void set_textComponent(const Ref<Text>& value);
    Ref<Graphic> placeholder() const { return m_Placeholder; }
    void set_placeholder(const Ref<Graphic>& value);

    // 0: no limit. Counted in UTF-16 units.
    int characterLimit() const noexcept { return m_CharacterLimit; }
    void set_characterLimit(int value);
    ContentType contentType() const noexcept { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType lineType() const noexcept { return m_LineType; }
    void set_lineType(LineType value);
    InputType inputType() const noexcept { return m_InputType; }
    void set_inputType(InputType value);
    CharacterValidation characterValidation() const noexcept { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    bool multiLine() const noexcept { return m_LineType != LineType::SingleLine; }
    bool readOnly() const noexcept { return m_ReadOnly; }
    void set_readOnly(bool value) noexcept { m_ReadOnly = value; }
    char16_t asteriskChar() const noexcept { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool onFocusSelectAll() const noexcept { return m_OnFocusSelectAll; }
    void set_onFocusSelectAll(bool value) noexcept { m_OnFocusSelectAll = value; }
    bool shouldActivateOnSelect() const noexcept { return m_ShouldActivateOnSelect; }
    void set_shouldActivateOnSelect(bool value) noexcept { m_ShouldActivateOnSelect = value; }
    float caretBlinkRate() const noexcept { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value) noexcept { m_CaretBlinkRate = value; }
    int caretWidth() const noexcept { return m_CaretWidth; }
    void set_caretWidth(int value) noexcept { m_CaretWidth = value; }
    Color caretColor() const noexcept { return m_CaretColor; }
    void set_caretColor(const Color& value) noexcept { m_CaretColor = value; }
    Color selectionColor() const noexcept { return m_SelectionColor; }
    void set_selectionColor(const Color& value) noexcept { m_SelectionColor = value; }

    OnChangeEvent& onValueChanged() noexcept { return m_OnValueChanged; }
    EndEditEvent& onEndEdit() noexcept { return m_OnEndEdit; }
    SubmitEvent& onSubmit() noexcept { return m_OnSubmit; }
    const OnValidateInput& onValidateInput() const noexcept { return m_OnValidateInput; }
    void set_onValidateInput(OnValidateInput value) { m_OnValidateInput = std::move(value); }

    bool isFocused() const noexcept { return m_AllowInput; }
    // Positions in UTF-16 units; setting the caret clears the selection.
    int caretPosition() const noexcept { return m_SelectFocus; }
    void set_caretPosition(int value);
    int selectionAnchorPosition() const noexcept { return m_SelectAnchor; }
    void set_selectionAnchorPosition(int value);
    int selectionFocusPosition() const noexcept { return m_SelectFocus; }
    void set_selectionFocusPosition(int value);
    // The text between anchor and focus.
    std::string selectedText() const;

    // Selects the field and starts editing in the next LateUpdate.
    void ActivateInputField();
    // Stops editing (onEndEdit; Escape's cancel restores the old text first).
    void DeactivateInputField();
    // Caret to the end (start); with shift the selection grows to it instead.
    void MoveTextEnd(bool shift);
    void MoveTextStart(bool shift);
    void SelectAll();
    void ForceLabelUpdate() { UpdateLabel(); }

    void OnSelect(EventSystems::BaseEventData& eventData) override;
    void OnDeselect(EventSystems::BaseEventData& eventData) override;
    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnUpdateSelected(EventSystems::BaseEventData& eventData) override;
    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // For the caret graphic: the caret (or selection) quads in the text
    // component's local space; false when nothing is to be drawn.
    bool CaretVisible() const;
    void PopulateCaret(class VertexHelper& vertices);

protected:
    // One unit typed or pasted (validated, then inserted).
    virtual void Append(char16_t input);
    // Pasted or typed text, unit by unit.
    virtual void Append(std::u16string_view input);
    // The built-in validation of one added unit (0 refuses).
    char16_t Validate(const std::u16string& text, int pos, char16_t ch) const;
    virtual void UpdateLabel();
    void RemapReferences(const ObjectRemap& remap) override;

private:
    enum class EditState { Continue, Finish };

    void SetText(std::string_view value, bool sendCallback);
    void SendOnValueChanged();
    void ActivateInputFieldInternal();
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    EditState KeyPressed();
    void Backspace();
    void ForwardSpace();
    void DeleteSelection();
    // Validates and inserts one character (one or two units); false when refused.
    bool AppendCharacter(const char16_t* units, int count);
    void Insert(const char16_t* units, int count);
    void ClampPositions();
    int IndexFromScreen(const EventSystems::PointerEventData& eventData) const;
    void EnsureCaret();
    std::u16string DisplayText() const;
    void MarkCaretDirty();

    std::u16string m_Text;
    std::u16string m_OriginalText;
    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;
    Ref<InputFieldCaret> m_Caret;
    int m_CharacterLimit = 0;
    ContentType m_ContentType = ContentType::Standard;
    LineType m_LineType = LineType::SingleLine;
    InputType m_InputType = InputType::Standard;
    CharacterValidation m_CharacterValidation = CharacterValidation::None;
    bool m_ReadOnly = false;
    char16_t m_AsteriskChar = u'*';
    bool m_OnFocusSelectAll = true;
    bool m_ShouldActivateOnSelect = true;
    float m_CaretBlinkRate = 0.85f;
    int m_CaretWidth = 1;
    Color m_CaretColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    Color m_SelectionColor{168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f};
    OnChangeEvent m_OnValueChanged;
    EndEditEvent m_OnEndEdit;
    SubmitEvent m_OnSubmit;
    OnValidateInput m_OnValidateInput;

    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_WasCanceled = false;
    bool m_CaretShown = false;
    bool m_SuppressChange = false;
    double m_BlinkStart = 0.0;
    int m_SelectAnchor = 0;
    int m_SelectFocus = 0;
};

} // namespace KilnEngine::UI

/*
 * Paints one button from two independent inputs, its colour type and whether it is interactable,
 * which PickState turns into a state record. DoTextColorSwap applies that record and caches both
 * inputs, so the frequent state transitions repaint only after a change. set_IsEnabled and
 * SetBtnColorType change the type and force a repaint, while DoStateTransition adds the tint and
 * catches changes of interactability. The Refresh methods set texts, icon and visibility only, not
 * colours.
 */
#include "ui/button/CommonButton.h"

#include "ui/effects/UIOutline.h"
#include "ui/multilang/LText.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Text.h"

namespace UC::Button_ {

using namespace KilnEngine;

// Runs once, from Awake or from set_IsEnabled, whichever comes first. Without the flag, an Awake
// that follows set_IsEnabled(false) would overwrite the remembered type with eGray.
void CommonButton::FirstSetup() {
    if (!isFirst) return;
    _lastColorType = _btnColorType;
    isFirst = false;
}

void CommonButton::Awake() {
    Button::Awake();
    FirstSetup();
}

void CommonButton::OnEnable() {
    Button::OnEnable();
    _curColorType = _btnColorType;
    _lastInteractable = IsInteractable();
    // Forced, because the cached values were just made equal to the current ones and an unforced
    // call would return at once.
    DoTextColorSwap(true);
}

const CommonButtonState* CommonButton::PickState() const {
    if (!_btnSetting) return nullptr;
    const CommonButtonSetting& s = _btnSetting->value();
    // Tested before the colour type, so disableState wins over it. A button greyed by
    // set_IsEnabled(false) that is still interactable gets grayState instead.
    if (!IsInteractable()) return &s.disableState;
    switch (_btnColorType) {
    case ButtonColorType::eYellow: return &s.yellowState;
    case ButtonColorType::eBlack: return &s.blackState;
    case ButtonColorType::eGray: return &s.grayState;
    case ButtonColorType::eActivityYellowState: return &s.activityYellowState;
    case ButtonColorType::eRed: return &s.redState;
    case ButtonColorType::eGreen: return &s.greenState;
    default: return &s.blueState;
    }
}

void CommonButton::DoTextColorSwap(bool force) {
    const bool interactable = IsInteractable();
    if (!force && _curColorType == _btnColorType && interactable == _lastInteractable) return;
    // Cached before the lookup, so without settings the unforced calls also stop at the comparison
    // above until an input changes.
    _curColorType = _btnColorType;
    _lastInteractable = interactable;
    const CommonButtonState* state = PickState();
    if (!state) {
        // Once per button: a missing asset would otherwise log on every refresh.
        if (!m_NoSettingLogged) Debug::LogError(kNoSettingLog + name());
        m_NoSettingLogged = true;
        return;
    }
    if (_btnBg) {
        _btnBg->set_sprite(state->bgSprite);
        _btnBg->set_color(interactable ? Color::white() : _disableColor);
    }
    SetTextState(_txtPrice.TryGet(), *state, false);
    SetTextState(_txtContent.TryGet(), *state, true);
}

void CommonButton::SetTextState(UI::Text* text, const CommonButtonState& state, bool isContent) {
    if (!text) return;
    const bool priceShown = _txtPrice && _txtPrice->gameObject()->activeInHierarchy();
    // A hidden price label still gets priceColor, so its colour is in place when it is shown;
    // contentColor is used only for the content label while no price is visible.
    text->set_color(priceShown ? state.priceColor : isContent ? state.contentColor : state.priceColor);
    if (!isContent) return;
    if (const Ref<UC::UI_::UIOutline> outline = text->GetComponent<UC::UI_::UIOutline>()) {
        outline->set_enabled(state.showContentOutLine);
        if (state.showContentOutLine) outline->set_OutlineColor(state.contentOutLineColor);
    }
}

void CommonButton::DoStateTransition(SelectionState state, bool instant) {
    // An inactive button is skipped here; OnEnable repaints the record when it comes back.
    if (!gameObject()->activeInHierarchy()) return;
    // States without a case below keep this normal tint.
    Color tint = _colorBlock.normalColor;
    switch (state) {
    case SelectionState::Highlighted: tint = _colorBlock.highlightedColor; break;
    case SelectionState::Pressed: tint = _colorBlock.pressedColor; break;
    case SelectionState::Selected: tint = _colorBlock.selectedColor; break;
    default: break;
    }
    if (_btnBg) _btnBg->CrossFadeColor(tint, instant ? 0.0f : _colorBlock.fadeDuration, true, true);
    DoTextColorSwap(false);
}

void CommonButton::InstantClearState() {
    Button::InstantClearState();
    if (_btnBg) _btnBg->CrossFadeColor(Color::white(), 0.0f, true, true);
}

void CommonButton::set_IsEnabled(bool value) {
    FirstSetup();
    if (value != _isEnabled) {
        const ButtonColorType target = value ? _lastColorType : ButtonColorType::eGray;
        if (target != _btnColorType) {
            // The two types trade places. For a yellow button, false stores yellow and shows
            // eGray; true then targets yellow and stores eGray, ready for the next false.
            _lastColorType = _btnColorType;
            _btnColorType = target;
            DoTextColorSwap(true);
        }
    }
    _isEnabled = value;
}

void CommonButton::SetBtnColorType(ButtonColorType colorType) {
    if (colorType == _btnColorType) return;
    _lastColorType = _btnColorType;
    _btnColorType = colorType;
    DoTextColorSwap(true);
}

void CommonButton::RefreshIconAndPrice(const Ref<Sprite>& icon, const std::string& price, bool nativeSize) {
    if (_objIconParent) {
        // A null icon hides the whole parent object, and the image is touched only when that
        // parent is set.
        _objIconParent->SetActive(icon != nullptr);
        if (_imgIcon) {
            _imgIcon->set_sprite(icon);
            if (nativeSize) _imgIcon->SetNativeSize();
        }
    }
    if (_txtPrice) {
        _txtPrice->gameObject()->SetActive(!price.empty());
        _txtPrice->set_text(price);
    }
}

void CommonButton::ShowContent(const std::string& content) {
    if (!_txtContent) return;
    _txtContent->gameObject()->SetActive(!content.empty());
    _txtContent->set_text(content);
}

void CommonButton::SetBtnName(const std::string& content) { ShowContent(content); }

void CommonButton::RefreshBySpriteAndContent(const Ref<Sprite>& icon, const std::string& price,
                                             const std::string& content, bool nativeSize) {
    RefreshIconAndPrice(icon, price, nativeSize);
    ShowContent(content);
}

void CommonButton::RefreshBySpriteAndLangKey(const Ref<Sprite>& icon, const std::string& price,
                                             const std::string& contentKey, bool nativeSize) {
    RefreshIconAndPrice(icon, price, nativeSize);
    if (!_txtContent) return;
    // Visibility follows the key, not the text it leads to: an empty key hides the label.
    _txtContent->gameObject()->SetActive(!contentKey.empty());
    _txtContent->set_LangKey(contentKey);
}

void CommonButton::OnDestroy() {
    Button::OnDestroy();
    onClick().RemoveAllListeners();
}

} // namespace UC::Button_

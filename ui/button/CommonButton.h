#pragma once
// UC.Button_.CommonButton: the game's standard button. Its colour type picks
// a state record of the shared settings (disableState while not
// interactable, blueState for eBlue and any unknown value): the background
// sprite (white when interactable, _disableColor when not), the label and
// price colours (a visible price paints both in priceColor) and the label's
// outline. IsEnabled false swaps in eGray and true swaps back the remembered
// type; clicks still go through either way. The background's tint follows
// the selection state over the colour block's fade on unscaled time.
// Without a settings asset the record step is skipped (one error log).

#include "ui/button/CommonButtonSettingAsset.h"

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/ColorBlock.h"

#include <memory>
#include <string>

namespace KilnEngine::UI {
class Image;
class Text;
}

namespace UC::MultiLang {
class LText;
}

namespace UC::Button_ {

class CommonButton : public KilnEngine::UI::Button {
public:
    static constexpr const char* TypeName = "UC.Button_.CommonButton";
    static constexpr const char* kNoSettingLog = "CommonButton: no button settings on ";

    enum class ButtonColorType : int32_t {
        eBlue = 0, eYellow = 1, eBlack = 2, eGray = 3, eActivityYellowState = 4, eRed = 5, eGreen = 6,
    };

    KilnEngine::Ref<KilnEngine::UI::Image> _btnBg;
    KilnEngine::Ref<KilnEngine::SceneObject> _objIconParent;
    KilnEngine::Ref<KilnEngine::UI::Image> _imgIcon;
    KilnEngine::Ref<KilnEngine::UI::Text> _txtPrice;
    KilnEngine::Ref<UC::MultiLang::LText> _txtContent;
    ButtonColorType _btnColorType = ButtonColorType::eBlue;
    KilnEngine::Ref<CommonButtonSettingAsset> _btnSetting;
    KilnEngine::UI::ColorBlock _colorBlock = KilnEngine::UI::ColorBlock::defaultColorBlock();
    KilnEngine::Color _disableColor{27.0f / 255.0f, 27.0f / 255.0f, 31.0f / 255.0f, 1.0f};

    bool IsEnabled() const noexcept { return _isEnabled; }
    void set_IsEnabled(bool value);
    void SetBtnColorType(ButtonColorType colorType);
    void SetBtnName(const std::string& content);
    void RefreshBySpriteAndContent(const KilnEngine::Ref<KilnEngine::Sprite>& icon, const std::string& price,
                                   const std::string& content, bool nativeSize);
    void RefreshBySpriteAndLangKey(const KilnEngine::Ref<KilnEngine::Sprite>& icon, const std::string& price,
                                   const std::string& contentKey, bool nativeSize);

    ButtonColorType colorType() const noexcept { return _btnColorType; }
    ButtonColorType lastColorType() const noexcept { return _lastColorType; }
    // The record the current case uses (null without settings).
    const CommonButtonState* PickState() const;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

protected:
    void DoStateTransition(SelectionState state, bool instant) override;
    void InstantClearState() override;

private:
    void FirstSetup();
    void DoTextColorSwap(bool force);
    void SetTextState(KilnEngine::UI::Text* text, const CommonButtonState& state, bool isContent);
    void RefreshIconAndPrice(const KilnEngine::Ref<KilnEngine::Sprite>& icon, const std::string& price,
                             bool nativeSize);
    void ShowContent(const std::string& content);

    bool _lastInteractable = false;
    ButtonColorType _curColorType = ButtonColorType::eBlue;
    ButtonColorType _lastColorType = ButtonColorType::eBlue;
    bool _isEnabled = true;
    bool isFirst = true;
    bool m_NoSettingLogged = false;
};

} // namespace UC::Button_

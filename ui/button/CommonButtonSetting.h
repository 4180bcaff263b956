#pragma once
// UC.Button_.CommonButtonState / CommonButtonSetting: the looks of the
// game's standard button per colour type (background sprite, text colours,
// content outline), shared by many buttons. Authored with the screens.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/math/Color.h"

namespace UC::Button_ {

struct CommonButtonState {
    KilnEngine::Ref<KilnEngine::Sprite> bgSprite;
    KilnEngine::Color contentColor = KilnEngine::Color::white();
    KilnEngine::Color priceColor = KilnEngine::Color::white();
    bool showContentOutLine = false;
    KilnEngine::Color contentOutLineColor = KilnEngine::Color::black();
};

struct CommonButtonSetting {
    static constexpr const char* TypeName = "UC.Button_.CommonButtonSetting";

    CommonButtonState blueState;
    CommonButtonState yellowState;
    CommonButtonState activityYellowState;
    CommonButtonState blackState;
    CommonButtonState grayState;
    CommonButtonState disableState;
    CommonButtonState redState;
    CommonButtonState greenState;
};

} // namespace UC::Button_

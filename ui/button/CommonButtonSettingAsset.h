#pragma once
// The stored form of CommonButtonSetting (asset type
// "UC.Button_.CommonButtonSetting"): JSON with one member per state record,
// each {"bgSprite": "<sprite asset name>", "contentColor": {...},
// "priceColor": {...}, "showContentOutLine": bool, "contentOutLineColor":
// {...}}; colours as {"r", "g", "b", "a"}, missing members keep the
// defaults. Sprites are found among the assets loaded with it; one that is
// not there is left empty, with one warning naming it.

#include "ui/button/CommonButtonSetting.h"

#include "kiln/engine/assets/AssetLoadContext.h"
#include "kiln/engine/assets/SettingsAsset.h"

#include <string_view>

namespace UC::Button_ {

using CommonButtonSettingAsset = KilnEngine::SettingsAsset<CommonButtonSetting>;

// Throws the JSON reader's exceptions for text that is no such record.
CommonButtonSetting ReadCommonButtonSetting(std::string_view json, const KilnEngine::AssetLoadContext& context);
// The asset type's decoder (call once at start, and in tests).
void RegisterCommonButtonSettingAsset();

} // namespace UC::Button_

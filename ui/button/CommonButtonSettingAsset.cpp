/*
 * Decodes the stored JSON of the button settings into the record that buttons read. Parsing goes
 * through the Stored structs, which mirror the runtime ones but hold the sprite as a name, and
 * Resolve then swaps each name for a loaded sprite. The registered decoder runs both steps and
 * wraps the result in a named asset. A new state or field has to be added to the runtime struct,
 * the stored struct, its Schema and the copying code.
 */
#include "ui/button/CommonButtonSettingAsset.h"

#include "ui/com/ColorJson.h"

#include "kiln/base/Json.h"
#include "kiln/base/JsonSchema.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"

#include <string>

namespace UC::Button_::detail {

// A state record as stored: the sprite by name.
struct StoredState {
    // Stays empty when the JSON has no such member, which Resolve takes as no sprite wanted.
    std::string bgSprite;
    // These defaults match CommonButtonState, since Resolve copies the stored values over the
    // runtime ones even when the JSON left them out.
    KilnEngine::Color contentColor = KilnEngine::Color::white();
    KilnEngine::Color priceColor = KilnEngine::Color::white();
    bool showContentOutLine = false;
    KilnEngine::Color contentOutLineColor = KilnEngine::Color::black();
};

struct StoredSetting {
    StoredState blueState, yellowState, activityYellowState, blackState, grayState, disableState, redState, greenState;
};

} // namespace UC::Button_::detail

// Both Schema specialisations must be declared before ReadCommonButtonSetting uses Parse, because
// C++ requires a specialisation to precede the first use that would instantiate the template.
template <>
struct System::Json::Schema<UC::Button_::detail::StoredState> {
    static constexpr const char* Name = "CommonButtonState";
    static auto Fields() {
        using S = UC::Button_::detail::StoredState;
        // The strings are the member names in the JSON, so renaming one changes the stored format,
        // while renaming only the C++ member does not.
        return std::tuple{Field("bgSprite", &S::bgSprite), Field("contentColor", &S::contentColor),
                          Field("priceColor", &S::priceColor), Field("showContentOutLine", &S::showContentOutLine),
                          Field("contentOutLineColor", &S::contentOutLineColor)};
    }
};

template <>
struct System::Json::Schema<UC::Button_::detail::StoredSetting> {
    static constexpr const char* Name = "CommonButtonSetting";
    static auto Fields() {
        using S = UC::Button_::detail::StoredSetting;
        return std::tuple{Field("blueState", &S::blueState),     Field("yellowState", &S::yellowState),
                          Field("activityYellowState", &S::activityYellowState),
                          Field("blackState", &S::blackState),   Field("grayState", &S::grayState),
                          Field("disableState", &S::disableState), Field("redState", &S::redState),
                          Field("greenState", &S::greenState)};
    }
};

namespace UC::Button_ {

using namespace KilnEngine;

namespace {

CommonButtonState Resolve(const detail::StoredState& stored, const AssetLoadContext& context) {
    CommonButtonState state;
    // An empty name leaves the sprite null without a warning; only a name that cannot be found is
    // logged, and loading goes on with the rest of the record.
    if (!stored.bgSprite.empty()) {
        state.bgSprite = context.Resolve<Sprite>(stored.bgSprite);
        if (!state.bgSprite)
            Debug::LogWarning("CommonButtonSetting: no sprite \"" + stored.bgSprite + "\" in " + context.sourceName());
    }
    state.contentColor = stored.contentColor;
    state.priceColor = stored.priceColor;
    state.showContentOutLine = stored.showContentOutLine;
    state.contentOutLineColor = stored.contentOutLineColor;
    return state;
}

} // namespace

CommonButtonSetting ReadCommonButtonSetting(std::string_view json, const AssetLoadContext& context) {
    // Parsing comes first, so text that makes it throw resolves no sprites and logs no sprite
    // warnings.
    const auto stored = System::Json::Parse<detail::StoredSetting>(json);
    CommonButtonSetting setting;
    setting.blueState = Resolve(stored.blueState, context);
    setting.yellowState = Resolve(stored.yellowState, context);
    setting.activityYellowState = Resolve(stored.activityYellowState, context);
    setting.blackState = Resolve(stored.blackState, context);
    setting.grayState = Resolve(stored.grayState, context);
    setting.disableState = Resolve(stored.disableState, context);
    setting.redState = Resolve(stored.redState, context);
    setting.greenState = Resolve(stored.greenState, context);
    return setting;
}

void RegisterCommonButtonSettingAsset() {
    AssetTypeRegistry::Register(CommonButtonSetting::TypeName,
                                [](const AssetBlob& blob, const AssetLoadContext& context) -> Ref<Object> {
                                    // An exception from ReadCommonButtonSetting leaves this
                                    // decoder uncaught, before an asset exists.
                                    Ref<CommonButtonSettingAsset> asset = Object::Create<CommonButtonSettingAsset>(
                                        CommonButtonSetting::TypeName, ReadCommonButtonSetting(blob.Text(), context));
                                    asset->set_name(blob.name);
                                    return asset;
                                });
}

} // namespace UC::Button_

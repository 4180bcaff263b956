#pragma once
// UC.Com.ColorSettings: the game's named colours (item quality, VIP names,
// guild members, common green and red), read from the settings asset
// "Setting/ColorSettings.asset" of the preloaded bundles. colorIns is the
// one shared instance scripts read and write: read on first need, again
// once its asset is gone, and nothing (with the bundle cache's error) while
// the asset's bundle is not preloaded.

#include "ui/com/ColorJson.h"

#include "kiln/base/JsonSchema.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/SettingsAsset.h"
#include "kiln/engine/math/Color.h"

#include <vector>
#include <memory>

namespace UC::Com {

class ColorSettings {
public:
    static constexpr const char* TypeName = "UC.Com.ColorSettings";
    static constexpr const char* kAssetPath = "Setting/ColorSettings.asset";

    static std::shared_ptr<ColorSettings> colorIns();
    // The asset type's reader (call once at start, and in tests).
    static void RegisterAssetType();
    // Forgets the kept instance; with an asset, keeps that one instead (as
    // if read from the bundles).
    static void ResetForTests(KilnEngine::Ref<KilnEngine::SettingsAsset<ColorSettings>> asset = nullptr);

    static constexpr KilnEngine::Color Rgb(int r, int g, int b) {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
    }

    KilnEngine::Color vipNameColor1 = Rgb(255, 113, 166);
    KilnEngine::Color vipNameColor2 = Rgb(255, 173, 85);
    KilnEngine::Color vipNameColor3 = Rgb(255, 241, 84);
    KilnEngine::Color qualityWhite = Rgb(177, 219, 251);
    KilnEngine::Color qualityBlue = Rgb(25, 204, 255);
    KilnEngine::Color qualityPurple = Rgb(238, 95, 255);
    KilnEngine::Color qualityOrange = Rgb(255, 206, 47);
    KilnEngine::Color qualityColorOrange = Rgb(253, 190, 48);
    KilnEngine::Color qualityColorPurple = Rgb(244, 102, 255);
    KilnEngine::Color qualityColorBlue = Rgb(49, 179, 254);
    std::vector<KilnEngine::Color> GuildMemberColor = {Rgb(255, 206, 47), Rgb(188, 87, 215), Rgb(25, 204, 255),
                                                       Rgb(61, 66, 77)};
    KilnEngine::Color commonGreen = Rgb(0, 255, 0);
    KilnEngine::Color commonRed = Rgb(255, 0, 0);
};

} // namespace UC::Com

template <>
struct System::Json::Schema<UC::Com::ColorSettings> {
    static constexpr const char* Name = "ColorSettings";
    static auto Fields() {
        using S = UC::Com::ColorSettings;
        return std::tuple{Field("vipNameColor1", &S::vipNameColor1),
                          Field("vipNameColor2", &S::vipNameColor2),
                          Field("vipNameColor3", &S::vipNameColor3),
                          Field("qualityWhite", &S::qualityWhite),
                          Field("qualityBlue", &S::qualityBlue),
                          Field("qualityPurple", &S::qualityPurple),
                          Field("qualityOrange", &S::qualityOrange),
                          Field("qualityColorOrange", &S::qualityColorOrange),
                          Field("qualityColorPurple", &S::qualityColorPurple),
                          Field("qualityColorBlue", &S::qualityColorBlue),
                          Field("GuildMemberColor", &S::GuildMemberColor),
                          Field("commonGreen", &S::commonGreen),
                          Field("commonRed", &S::commonRed)};
    }
};

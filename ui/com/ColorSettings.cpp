/*
 * Hands out one shared set of colours built from a settings asset. The asset handle and the
 * instance are kept as a pair, and the handle decides whether the instance may still be used.
 */
#include "ui/com/ColorSettings.h"

#include "startup/assets/cache/BundleCache.h"

#include "kiln/base/Json.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/assets/SettingsAsset.h"

namespace UC::Com {

namespace {

struct Kept {
    KilnEngine::Ref<KilnEngine::SettingsAsset<ColorSettings>> asset;
    std::shared_ptr<ColorSettings> instance;
};

Kept& Shared() {
    static Kept s_Kept;
    return s_Kept;
}

} // namespace

std::shared_ptr<ColorSettings> ColorSettings::colorIns() {
    Kept& kept = Shared();
    // An instance without its asset is not reused: it is dropped and built again, so values
    // scripts wrote to it do not carry over.
    if (kept.instance && kept.asset) return kept.instance;
    kept.instance.reset();
    kept.asset = Assets::BundleCache::GetObject<KilnEngine::SettingsAsset<ColorSettings>>(kAssetPath);
    // Built as a separate object, so writes to the shared colours leave the asset's own value
    // alone.
    if (kept.asset) kept.instance = std::make_shared<ColorSettings>(kept.asset->value());
    return kept.instance;
}

void ColorSettings::RegisterAssetType() { KilnEngine::AssetTypeRegistry::RegisterSettings<ColorSettings>(TypeName); }

void ColorSettings::ResetForTests(KilnEngine::Ref<KilnEngine::SettingsAsset<ColorSettings>> asset) {
    Shared() = Kept();
    if (!asset) return;
    Shared().asset = asset;
    Shared().instance = std::make_shared<ColorSettings>(asset->value());
}

} // namespace UC::Com

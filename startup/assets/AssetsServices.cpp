#include "startup/assets/AssetsServices.h"

#include "startup/assets/AssetsManager.h"

#include "foundation/config/seams/SettingsAssetLoader.h"
#include "foundation/manager/ManagerBuilder.h"

#include <memory>

namespace Assets {

namespace {

class ManagerSettingsAssetLoader final : public Foundation::Seams::ISettingsAssetLoader {
public:
    void LoadAssetAsync(const std::string& path, int32_t cacheLevel, FoundCallback onFound,
                        MissingCallback onMissing) override {
        KilnEngine::Ref<AssetsManager> manager = ManagerBuilder::Get<AssetsManager>();
        if (!manager) return;
        System::Action<KilnEngine::Ref<KilnEngine::Object>> found;
        if (onFound) found = std::move(onFound);
        System::Action<std::string> missing;
        if (onMissing) missing = std::move(onMissing);
        manager->LoadAssetAsync<KilnEngine::Object>(path, static_cast<AssetCacheLevel>(cacheLevel), found, missing);
    }
};

} // namespace

void AssetsServices::Install() {
    Foundation::Seams::SettingsAssetLoader::Set(std::make_shared<ManagerSettingsAssetLoader>());
}

void AssetsServices::Reset() {
    Foundation::Seams::SettingsAssetLoader::Reset();
}

} // namespace Assets

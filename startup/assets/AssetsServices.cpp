/*
 * Connects the settings and audio code to the asset manager through two adapters, so that neither
 * needs to know the manager's type. Install registers both and Reset takes them out again. The
 * adapters hold no state and look the manager up on each call, so they can be installed before it
 * is there.
 */
#include "startup/assets/AssetsServices.h"

#include "startup/assets/AssetsManager.h"

#include "client/audio/AudioAssets.h"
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
        // Without a manager neither callback runs, the same as for a load that comes back with an
        // empty item.
        if (!manager) return;
        System::Action<KilnEngine::Ref<KilnEngine::Object>> found;
        // Moved over only when set, so that an empty callback leaves `found` empty and the
        // manager's own test skips it.
        if (onFound) found = std::move(onFound);
        System::Action<std::string> missing;
        if (onMissing) missing = std::move(onMissing);
        manager->LoadAssetAsync<KilnEngine::Object>(path, static_cast<AssetCacheLevel>(cacheLevel), found, missing);
    }
};

class ManagerAudioAssets final : public Manager::IAudioAssets {
public:
    // The returned manager is dropped; the call is made only for what Get itself does.
    void Prepare() override { (void)ManagerBuilder::Get<AssetsManager>(); }

    // A failed bundle, or a missing or undecodable asset, reports the path:
    // the audio shell waiting for it is freed, never left loading.
    void LoadAssetAsync(const std::string& path, CacheLevel level, Loaded loaded, Failed failed) override {
        KilnEngine::Ref<AssetsManager> manager = ManagerBuilder::Get<AssetsManager>();
        if (!manager) {
            if (failed) failed(path);
            return;
        }
        // Uses the overload that hands over the item, because the typed one calls nothing for an
        // empty item, and the audio side must get the path back in that case too.
        manager->LoadAssetAsync(
            path, static_cast<AssetCacheLevel>(level),
            AssetItem::Callback([path, loaded = std::move(loaded), failed = std::move(failed)](
                                    std::shared_ptr<AssetItem> item) {
                KilnEngine::Ref<KilnEngine::Object> asset;
                if (item) asset = item->LoadAsset<KilnEngine::Object>(path, false);
                if (asset) {
                    if (loaded) loaded(asset);
                } else if (failed) {
                    failed(path);
                }
            }));
    }

    void UnLoadAsset(const std::string& path, bool unloadLoadedObjects) override {
        // Looks the manager up with Find, not Get as the loads do, and does nothing when there is
        // none.
        if (KilnEngine::Ref<AssetsManager> manager = ManagerBuilder::Find<AssetsManager>())
            manager->UnLoadAsset(path, unloadLoadedObjects);
    }

    void ReleaseReference(const std::string& path) override {
        // Gives back one reference per call and passes false for unloading the loaded objects.
        if (KilnEngine::Ref<AssetsManager> manager = ManagerBuilder::Find<AssetsManager>())
            manager->UnloadAssetRefCount(path, false, 1);
    }
};

} // namespace

void AssetsServices::Install() {
    Foundation::Seams::SettingsAssetLoader::Set(std::make_shared<ManagerSettingsAssetLoader>());
    Manager::AudioAssets::Set(std::make_shared<ManagerAudioAssets>());
}

void AssetsServices::Reset() {
    Foundation::Seams::SettingsAssetLoader::Reset();
    Manager::AudioAssets::Reset();
}

} // namespace Assets

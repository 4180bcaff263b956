/*
 * Gives the UI one asset loader, either the installed one or a default that forwards to the
 * AssetsManager. A default load takes two steps: the manager delivers an item, then the asset of
 * the wanted type is loaded from it and handed to the callback.
 */
#include "ui/seams/UIAssetLoader.h"

#include "startup/assets/AssetsManager.h"

#include "foundation/manager/ManagerBuilder.h"

namespace UC::Seams {

namespace {

class ManagerAssetLoader : public UIAssetLoader {
public:
    void LoadAsset(const std::string& path, Assets::AssetCacheLevel level, const KilnEngine::AssetType& type,
                   Loaded callback) override {
        // Only the address is captured, so type must outlive the asynchronous load; path and
        // callback are copied.
        const KilnEngine::AssetType* wanted = &type;
        ManagerBuilder::Get<Assets::AssetsManager>()->LoadAssetAsync(
            path, level, Assets::AssetItem::Callback([path, wanted, callback](std::shared_ptr<Assets::AssetItem> item) {
                // Without an item the callback is not run.
                if (!item) return;
                KilnEngine::Ref<KilnEngine::Object> asset = item->LoadAsset(path, *wanted, false);
                if (callback) callback(asset);
            }));
    }
    void UnLoadAsset(const std::string& path, bool unloadLoadedObjects) override {
        ManagerBuilder::Get<Assets::AssetsManager>()->UnLoadAsset(path, unloadLoadedObjects);
    }
};

std::shared_ptr<UIAssetLoader>& Installed() {
    static std::shared_ptr<UIAssetLoader> s_Loader;
    return s_Loader;
}

} // namespace

UIAssetLoader& UIAssetLoader::Current() {
    std::shared_ptr<UIAssetLoader>& loader = Installed();
    // Also runs after Reset or a null Set, so the returned reference has an object behind it.
    if (!loader) loader = std::make_shared<ManagerAssetLoader>();
    return *loader;
}

void UIAssetLoader::Set(std::shared_ptr<UIAssetLoader> loader) { Installed() = std::move(loader); }
void UIAssetLoader::Reset() { Installed().reset(); }

} // namespace UC::Seams

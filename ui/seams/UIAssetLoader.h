#pragma once
// UIAssetLoader: how the UI components load the assets they name by path
// (materials, fonts, the emoji table) and release them. The default asks the
// asset manager on the manager object; tests install a loader of their own.
// The callback runs on the main thread with the asset of the type asked
// for, or with null when the loaded item holds none; a load that yields no
// item calls nothing.

#include "startup/assets/AssetCacheLevel.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetType.h"

#include <memory>
#include <string>

namespace UC::Seams {

class UIAssetLoader {
public:
    using Loaded = System::Action<KilnEngine::Ref<KilnEngine::Object>>;

    virtual ~UIAssetLoader() = default;
    virtual void LoadAsset(const std::string& path, Assets::AssetCacheLevel level, const KilnEngine::AssetType& type,
                           Loaded callback) = 0;
    virtual void UnLoadAsset(const std::string& path, bool unloadLoadedObjects) = 0;

    static UIAssetLoader& Current();
    static void Set(std::shared_ptr<UIAssetLoader> loader);
    static void Reset();

    // The asset as T (null when it is something else).
    template <class T>
    static void Load(const std::string& path, Assets::AssetCacheLevel level, System::Action<KilnEngine::Ref<T>> callback) {
        Current().LoadAsset(path, level, KilnEngine::AssetType::Of<T>(),
                            Loaded([callback](KilnEngine::Ref<KilnEngine::Object> asset) {
                                if (callback) callback(asset.Cast<T>());
                            }));
    }
};

} // namespace UC::Seams

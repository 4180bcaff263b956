#pragma once
// IAssetsLoader: the loader behind AssetsManager. AssetbundleLoader opens
// bundles; EditorAssetLoader stands in without them. Loaders are components
// beside the manager, which holds them through Ref<IAssetsLoader>.
//
// Operations in slot order:
// 1. Prepare: make the loader ready, then call `callback`. When it can't be
//    made ready, the failure is logged and reported and `failed` (may be
//    null) gets the reason; `callback` is not called.
// 2. LoadAssetAsync: request the bundle of an asset path (or a bundle name
//    ending in ".ab"); `callback` gets the item once it is loaded, or
//    nothing when the load failed for good.
// 3. UnLoadAsset: release one reference.
// 4. UnLoadAssetRefCount: release `refCount` references.
// 5. UnLoadAllAssets.
// 6. CheckUnloadAssetByCacheLevel: the cache-level sweep.
// 7. ClearAfterHotUpdate: forget everything that depends on the bundle files on disk.
// 8. Dispose.
// 9. TryGetAssetItem: the item of an asset path's bundle, or null.
// `unloadLoadedAsset` says whether objects already loaded from a bundle are
// destroyed with it. Main thread only.

#include "startup/assets/AssetCacheLevel.h"
#include "startup/assets/AssetItem.h"

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Assets {

class IAssetsLoader {
public:
    using PrepareCallback = System::Action<>;
    using PrepareFailedCallback = System::Action<std::string>;

    virtual ~IAssetsLoader() = default;

    virtual void Prepare(PrepareCallback callback, PrepareFailedCallback failed) = 0;
    virtual void LoadAssetAsync(const std::string& assetName, AssetCacheLevel cacheLevel,
                                AssetItem::Callback callback) = 0;
    virtual void UnLoadAsset(const std::string& assetName, bool unloadLoadedAsset) = 0;
    virtual void UnLoadAssetRefCount(const std::string& assetName, bool unloadLoadedAsset, int32_t refCount) = 0;
    virtual void UnLoadAllAssets() = 0;
    virtual void CheckUnloadAssetByCacheLevel(AssetCacheLevel maxLevel) = 0;
    virtual void ClearAfterHotUpdate() = 0;
    virtual void Dispose() = 0;
    virtual std::shared_ptr<AssetItem> TryGetAssetItem(const std::string& assetName) = 0;
};

} // namespace Assets

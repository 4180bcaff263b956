#pragma once
// EditorAssetLoader: an IAssetsLoader that opens no bundles, for builds that
// read assets without bundle files. A component; nothing in the client adds
// it (a build puts it beside AssetsManager and hands it over with
// AssetsManager::SetLoader).
//
// - Prepare calls back at once.
// - LoadAssetAsync maps the path to its bundle name (a name ending in ".ab"
//   is taken as it is). A known item gains a reference and has its level
//   raised; its callback runs at once unless the item is still Loading, when
//   it is added. A new item (pooled, named, one reference, level raised)
//   becomes Loading and, in the first frame after the request, Loaded with
//   no bundle, calling its callbacks; reads from it report the missing
//   bundle.
// - UnLoadAsset / UnLoadAssetRefCount release references of the path's
//   bundle (mapped once); an item left without a reference at level Temp is
//   unloaded, pooled and removed. One still Loading tells its callers
//   nothing came (null) first, so no one waits on a pooled item.
// - UnLoadAllAssets unloads every item with its objects (Loading ones first
//   calling back with null) and pools them; Dispose does that and refuses
//   later requests. CheckUnloadAssetByCacheLevel and ClearAfterHotUpdate do
//   nothing; TryGetAssetItem looks up a bundle name without mapping.
//
// Main thread only.

#include "startup/assets/AssetItem.h"
#include "startup/assets/IAssetsLoader.h"

#include "kiln/engine/MonoBehaviour.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Assets {

class EditorAssetLoader : public KilnEngine::MonoBehaviour, public IAssetsLoader {
public:
    static constexpr const char* TypeName = "Assets.EditorAssetLoader";

    void Update() override;

    // --- IAssetsLoader ---
    void Prepare(PrepareCallback callback, PrepareFailedCallback failed) override;
    void LoadAssetAsync(const std::string& assetName, AssetCacheLevel cacheLevel,
                        AssetItem::Callback callback) override;
    void UnLoadAsset(const std::string& assetName, bool unloadLoadedAsset) override;
    void UnLoadAssetRefCount(const std::string& assetName, bool unloadLoadedAsset, int32_t refCount) override;
    void UnLoadAllAssets() override;
    void CheckUnloadAssetByCacheLevel(AssetCacheLevel maxLevel) override;
    void ClearAfterHotUpdate() override;
    void Dispose() override;
    std::shared_ptr<AssetItem> TryGetAssetItem(const std::string& assetName) override;

    // --- inspection ---
    size_t ItemCount() const noexcept { return m_AssetItemDic.size(); }
    bool IsDisposed() const noexcept { return m_Disposed; }

private:
    struct PendingLoad {
        std::shared_ptr<AssetItem> item;
        std::string bundleName;
        int64_t requestFrame = 0;
    };

    std::optional<std::string> BundleNameOf(const std::string& assetName, const char* operation) const;
    // Out of the table, callers of a Loading item told, unloaded and pooled.
    void Drop(const std::string& bundleName, const std::shared_ptr<AssetItem>& item, bool unloadLoadedAsset);
    static void Release(const std::shared_ptr<AssetItem>& item, bool unloadLoadedAsset);

    std::unordered_map<std::string, std::shared_ptr<AssetItem>> m_AssetItemDic;
    std::vector<PendingLoad> m_PendingLoads;
    bool m_Disposed = false;
};

} // namespace Assets

/*
 * Mimics bundle loading without opening a bundle, with reference counts and delayed completion. A
 * first request creates an item in the Loading state and queues it; Update finishes it in a later
 * frame. Releases count down on the same item, and one at level Temp is dropped once no reference
 * is left. Table and queue are changed before waiting callers are told, because their callbacks
 * may call back into the loader.
 */
#include "startup/assets/cache/EditorAssetLoader.h"

#include "startup/assets/AssetbundleMapping.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Assets {

using KilnEngine::Debug;

namespace {

// A callback run within a request: its failure is contained as a completion's is.
void CallAtOnce(const AssetItem::Callback& callback, const std::shared_ptr<AssetItem>& item) {
    // An exception from the caller's code must not leave LoadAssetAsync, where the reference may
    // already have been counted.
    if (!callback) return;
    try {
        callback(item);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("EditorAssetLoader.LoadAssetAsync> callback failed: ") + error.what());
    } catch (...) {
        Debug::LogError("EditorAssetLoader.LoadAssetAsync> callback failed");
    }
}

} // namespace

void EditorAssetLoader::Prepare(PrepareCallback callback, PrepareFailedCallback) {
    // Runs within the call; the failure callback is ignored, since no step here can fail.
    if (callback) callback();
}

std::optional<std::string> EditorAssetLoader::BundleNameOf(const std::string& assetName, const char* operation) const {
    if (assetName.ends_with(AssetbundleMapping::kBundleExtension)) return assetName;
    try {
        return AssetbundleMapping::GetFileMappingAssetbundle(assetName);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("EditorAssetLoader.") + operation + "> " + error.what() + " path:" + assetName);
        return std::nullopt;
    }
}

void EditorAssetLoader::LoadAssetAsync(const std::string& assetName, AssetCacheLevel cacheLevel,
                                       AssetItem::Callback callback) {
    if (m_Disposed) {
        Debug::LogError("EditorAssetLoader.LoadAssetAsync> disposed, path:" + assetName);
        CallAtOnce(callback, nullptr);
        return;
    }
    const std::optional<std::string> bundleName = BundleNameOf(assetName, "LoadAssetAsync");
    if (!bundleName) {
        CallAtOnce(callback, nullptr);
        return;
    }
    auto found = m_AssetItemDic.find(*bundleName);
    if (found != m_AssetItemDic.end()) {
        std::shared_ptr<AssetItem> item = found->second;
        // Counted for a bundle that is already there too, so three requests need three releases.
        // The level of the latest request replaces the earlier one.
        item->AddReference();
        item->set_CacheLevel(cacheLevel);
        // A loading item queues the callback, while a finished one calls back before this function
        // returns; callers must cope with both.
        if (item->State() == AssetLoadState::Loading) {
            item->AddLoadedCallback(callback);
        } else {
            CallAtOnce(callback, item);
        }
        return;
    }
    std::shared_ptr<AssetItem> item = AssetItem::Get();
    item->set_assetPath(*bundleName);
    item->AddReference();
    item->set_CacheLevel(cacheLevel);
    m_AssetItemDic.emplace(*bundleName, item);
    item->set_State(AssetLoadState::Loading);
    item->AddLoadedCallback(callback);
    // An item requested in frame 10 is finished by an Update in frame 11 or later, not within
    // frame 10.
    m_PendingLoads.push_back({item, *bundleName, KilnEngine::Time::frameCount()});
}

void EditorAssetLoader::Update() {
    if (m_PendingLoads.empty()) return;
    const int64_t frame = KilnEngine::Time::frameCount();
    // Taken out first: callbacks may request and release.
    std::vector<PendingLoad> due;
    // With requests from frames 10, 10 and 11, the Update of frame 11 takes the first two in their
    // order and leaves the third queued.
    auto firstLater = std::stable_partition(m_PendingLoads.begin(), m_PendingLoads.end(),
                                            [frame](const PendingLoad& load) { return load.requestFrame < frame; });
    due.assign(std::make_move_iterator(m_PendingLoads.begin()), std::make_move_iterator(firstLater));
    m_PendingLoads.erase(m_PendingLoads.begin(), firstLater);
    for (const PendingLoad& load : due) {
        // Released, or unloaded with everything, meanwhile: nothing to finish.
        auto found = m_AssetItemDic.find(load.bundleName);
        if (found == m_AssetItemDic.end() || found->second != load.item) continue;
        if (load.item->State() != AssetLoadState::Loading) continue;
        load.item->SetAssetBundle(nullptr);
    }
}

void EditorAssetLoader::UnLoadAsset(const std::string& assetName, bool unloadLoadedAsset) {
    UnLoadAssetRefCount(assetName, unloadLoadedAsset, 1);
}

void EditorAssetLoader::UnLoadAssetRefCount(const std::string& assetName, bool unloadLoadedAsset, int32_t refCount) {
    if (refCount <= 0) {
        Debug::LogWarning(System::Format("EditorAssetLoader.UnLoadAssetRefCount> nothing to release, path:{0} refCount:{1}",
                                         assetName, refCount));
        return;
    }
    const std::optional<std::string> bundleName = BundleNameOf(assetName, "UnLoadAssetRefCount");
    if (!bundleName) return;
    auto found = m_AssetItemDic.find(*bundleName);
    if (found == m_AssetItemDic.end()) return;
    std::shared_ptr<AssetItem> item = found->second;
    item->RemoveRefernce(refCount);
    // An item at another level stays in the table without references, since the cache-level sweep
    // does nothing here; it goes with UnLoadAllAssets, or when a later Temp request for it is
    // released.
    if (item->IsNoReference() && item->CacheLevel() == AssetCacheLevel::Temp) {
        Drop(*bundleName, item, unloadLoadedAsset);
    }
}

void EditorAssetLoader::Drop(const std::string& bundleName, const std::shared_ptr<AssetItem>& item,
                             bool unloadLoadedAsset) {
    auto found = m_AssetItemDic.find(bundleName);
    // Erased before Release, so a caller who is told of the failed load and asks again gets a new
    // entry, not the item being freed. The comparison leaves the entry alone when it belongs to
    // another item.
    if (found != m_AssetItemDic.end() && found->second == item) m_AssetItemDic.erase(found);
    Release(item, unloadLoadedAsset);
}

void EditorAssetLoader::Release(const std::shared_ptr<AssetItem>& item, bool unloadLoadedAsset) {
    // The order matters: a pending load is failed while the item is still intact, then its
    // contents go, and the pool gets it last.
    if (item->State() == AssetLoadState::Loading) item->SetLoadFailed();
    item->Unload(unloadLoadedAsset);
    AssetItem::Free(item);
}

void EditorAssetLoader::UnLoadAllAssets() {
    // Taken out first: callers told of a dropped load may request again.
    std::unordered_map<std::string, std::shared_ptr<AssetItem>> items = std::move(m_AssetItemDic);
    // A moved-from map has no guaranteed content, so it is cleared before callbacks can reach it.
    m_AssetItemDic.clear();
    m_PendingLoads.clear();
    for (auto& [name, item] : items) Release(item, true);
}

void EditorAssetLoader::CheckUnloadAssetByCacheLevel(AssetCacheLevel) {}

// Nothing to forget, as this loader keeps no data read from bundle files.
void EditorAssetLoader::ClearAfterHotUpdate() {}

void EditorAssetLoader::Dispose() {
    // First, so callers told of a dropped load can't request again.
    m_Disposed = true;
    UnLoadAllAssets();
}

std::shared_ptr<AssetItem> EditorAssetLoader::TryGetAssetItem(const std::string& assetName) {
    auto found = m_AssetItemDic.find(assetName);
    return found == m_AssetItemDic.end() ? nullptr : found->second;
}

} // namespace Assets

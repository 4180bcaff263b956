/*
 * Keeps a table from bundle name to loaded item so that assets can be read without waiting. Reads
 * turn the asset path into a bundle name and look that up, while registration goes by the item's
 * own bundle name. The table shares ownership of its items, and a hook on a registered item takes
 * its entry out when the item is freed.
 */
#include "startup/assets/cache/BundleCache.h"

#include "startup/assets/AssetbundleMapping.h"

#include "kiln/engine/Debug.h"

#include <exception>

namespace Assets {

using KilnEngine::Debug;

void BundleCache::AddBundle(const std::shared_ptr<AssetItem>& assetItem) {
    if (!assetItem) {
        Debug::LogError("BundleCache.AddBundle> the item is null");
        return;
    }
    if (assetItem->assetPath().empty()) {
        Debug::LogError("BundleCache.AddBundle> the item names no bundle (never requested, or back in the pool)");
        return;
    }
    // Hooked once however often the item is registered.
    AssetItem::Callback beforeFree = assetItem->OnBeforeFree();
    // Removing before adding keeps the hook single; changing a copy and writing it back leaves
    // other callbacks on the item in place.
    beforeFree -= &BundleCache::RemoveBundle;
    beforeFree += &BundleCache::RemoveBundle;
    assetItem->set_OnBeforeFree(std::move(beforeFree));
    s_Bundles[assetItem->assetPath()] = assetItem;
}

// The item is taken by value, so it stays alive while its entry is erased.
void BundleCache::RemoveBundle(std::shared_ptr<AssetItem> assetItem) {
    if (!assetItem) return;
    auto found = s_Bundles.find(assetItem->assetPath());
    // A newer registration of the same bundle stays.
    if (found != s_Bundles.end() && found->second == assetItem) s_Bundles.erase(found);
}

std::optional<std::string> BundleCache::BundleNameOf(const std::string& assetPath) {
    if (!AssetbundleMapping::HasMapping()) return std::nullopt;
    try {
        return AssetbundleMapping::GetFileMappingAssetbundle(assetPath);
    } catch (const std::exception&) {
        // A path that can't be mapped counts as not registered; the getters then log their own
        // error and HasBundle just answers false.
        return std::nullopt;
    }
}

std::shared_ptr<AssetItem> BundleCache::Registered(const std::string& assetPath) {
    const std::optional<std::string> bundleName = BundleNameOf(assetPath);
    return bundleName ? Find(*bundleName) : nullptr;
}

std::shared_ptr<AssetItem> BundleCache::Find(const std::string& bundleName) {
    auto found = s_Bundles.find(bundleName);
    return found == s_Bundles.end() ? nullptr : found->second;
}

bool BundleCache::HasBundle(const std::string& assetPath) {
    return Registered(assetPath) != nullptr;
}

void BundleCache::LogNotPreloaded(const char* message, const std::string& assetPath) {
    Debug::LogError(message + assetPath);
}

KilnEngine::Ref<KilnEngine::Prefab> BundleCache::GetPrefab(const std::string& assetPath) {
    std::shared_ptr<AssetItem> item = Registered(assetPath);
    if (!item) {
        LogNotPreloaded(kPrefabNotPreloadedError, assetPath);
        return {};
    }
    return item->LoadAsset<KilnEngine::Prefab>(assetPath, false);
}

void BundleCache::ResetForTests() {
    s_Bundles.clear();
}

} // namespace Assets

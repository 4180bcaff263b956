#pragma once
// BundleCache: synchronous reads, by asset path, from bundles that the Lua
// game loaded beforehand and registered here. The table is process-wide;
// an entry lives from AddBundle until its item goes back to the pool (the
// item's OnBeforeFree takes it out before the pool's reset clears the name).
//
// - Paths map to bundles by the mapping rule (AssetbundleMapping); before a
//   mapping exists no path has a registered bundle.
// - GetPrefab / GetObject<T> read with AssetItem::LoadAsset(path, false). An
//   unregistered bundle logs the error and yields nothing; a registered one
//   without the asset yields nothing with the item's read error.
// - Registering an item again, or another item of the same bundle, replaces
//   the entry; an item that was replaced leaves the newer entry alone when
//   it goes back to the pool.
//
// Main thread only.

#include "startup/assets/AssetItem.h"

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Prefab.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Assets {

class BundleCache {
public:
    static constexpr const char* kPrefabNotPreloadedError =
        "BundleCache.InstantiatePrefab> 错误！在获取Prefab前，必须确保Assetbundle已经预加载！path:";
    static constexpr const char* kObjectNotPreloadedError =
        "BundleCache.GetObject> 错误！在获取Object前，必须确保Assetbundle已经预加载！path:";

    // Stores the item under its bundle name and hooks its return to the pool.
    // A null item, or one that names no bundle (pooled, never requested), is
    // refused with an error log.
    static void AddBundle(const std::shared_ptr<AssetItem>& assetItem);
    static bool HasBundle(const std::string& assetPath);
    // The scene-object template at the path, or null.
    static KilnEngine::Ref<KilnEngine::Prefab> GetPrefab(const std::string& assetPath);
    // The asset of type T at the path, or null.
    template <class T>
    static KilnEngine::Ref<T> GetObject(const std::string& assetPath) {
        std::shared_ptr<AssetItem> item = Registered(assetPath);
        if (!item) {
            LogNotPreloaded(kObjectNotPreloadedError, assetPath);
            return {};
        }
        return item->LoadAsset<T>(assetPath, false);
    }

    // --- inspection ---
    static size_t Count() noexcept { return s_Bundles.size(); }
    // The registered item of a bundle name (no mapping), or null.
    static std::shared_ptr<AssetItem> Find(const std::string& bundleName);

    // Empties the table (the items keep their hooks, which then find nothing).
    static void ResetForTests();

private:
    // The registered item of the path's bundle, or null.
    static std::shared_ptr<AssetItem> Registered(const std::string& assetPath);
    static std::optional<std::string> BundleNameOf(const std::string& assetPath);
    static void LogNotPreloaded(const char* message, const std::string& assetPath);
    static void RemoveBundle(std::shared_ptr<AssetItem> assetItem);

    static inline std::unordered_map<std::string, std::shared_ptr<AssetItem>> s_Bundles;
};

} // namespace Assets

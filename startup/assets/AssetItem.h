#pragma once
// AssetItem: one loaded (or loading) bundle as the asset layer tracks it:
// its reference count, cache level, load state and the callbacks waiting for
// it. Items come from a pool of 100 and go back to it when their bundle is
// unloaded; scripts may hold an item (it is shared), so a held item can be
// reset and reused by the pool, as a pooled object is.
//
// - The reference count never goes below zero: a release of more references
//   than are held leaves zero (a negative count would let a sweep unload a
//   bundle that a later request holds).
// - The cache level only rises through set_CacheLevel; the loader's sweep
//   is the one caller of SetCacheLevelDirect.
// - Load callbacks run in the order they were added and stay attached after
//   they ran; only the pool's reset clears them. A callback that throws
//   stops the ones after it; the failure is logged and reported.
//
// Main thread only.

#include "startup/assets/AssetCacheLevel.h"
#include "startup/assets/AssetLoadState.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace KilnEngine::Networking {
class WebRequest;
}

namespace Assets {

class AssetItem : public std::enable_shared_from_this<AssetItem> {
public:
    // The item, or null when its load failed for good.
    using Callback = System::Action<std::shared_ptr<AssetItem>>;

    static constexpr int32_t kPoolCapacity = 100;
    // Assets inside a bundle are named "Assets/" + the path callers give.
    static constexpr std::string_view kAssetsPrefix = "Assets/";

    // A plain item (level Temp); scripts may make one.
    AssetItem() = default;
    AssetItem(const AssetItem&) = delete;
    AssetItem& operator=(const AssetItem&) = delete;

    // --- pool ---
    // An idle item, or a new one.
    static std::shared_ptr<AssetItem> Get();
    // Resets the item (OnBeforeFree first) and keeps it while fewer than
    // kPoolCapacity are idle. Null and an item already freed are ignored.
    static void Free(const std::shared_ptr<AssetItem>& item);
    static size_t PoolIdleCount();

    // --- fields ---
    // The bundle name this item stands for.
    const std::string& assetPath() const noexcept { return m_AssetPath; }
    void set_assetPath(std::string value) { m_AssetPath = std::move(value); }
    AssetLoadState State() const noexcept { return m_State; }
    void set_State(AssetLoadState value) noexcept { m_State = value; }
    AssetCacheLevel CacheLevel() const noexcept { return m_CacheLevel; }
    // Raises the level; a lower one leaves it unchanged.
    void set_CacheLevel(AssetCacheLevel value) noexcept;
    // Writes the level as given (the sweep lowers it this way).
    void SetCacheLevelDirect(AssetCacheLevel value) noexcept { m_CacheLevel = value; }
    KilnEngine::Ref<KilnEngine::AssetBundle> assetBundle() const { return m_AssetBundle; }
    const Callback& AsyncLoadedCallback() const noexcept { return m_AsyncLoadedCallback; }
    void set_AsyncLoadedCallback(Callback value) { m_AsyncLoadedCallback = std::move(value); }
    // Appends (a null callback adds nothing).
    void AddLoadedCallback(const Callback& callback);
    // Web target: the request whose download handler owns the bundle.
    const std::shared_ptr<KilnEngine::Networking::WebRequest>& BindedWebRequest() const noexcept {
        return m_BindedWebRequest;
    }
    void set_BindedWebRequest(std::shared_ptr<KilnEngine::Networking::WebRequest> value) {
        m_BindedWebRequest = std::move(value);
    }
    // Called with the item when it goes back to the pool.
    const Callback& OnBeforeFree() const noexcept { return m_OnBeforeFree; }
    void set_OnBeforeFree(Callback value) { m_OnBeforeFree = std::move(value); }

    // --- references ---
    int32_t ReferencesCount() const noexcept { return m_ReferencesCount; }
    void AddReference() noexcept;
    // Minus refCount, never below zero; refCount of 0 or less changes nothing.
    void RemoveRefernce(int32_t refCount) noexcept;
    bool IsNoReference() const noexcept { return m_ReferencesCount <= 0; }

    // --- outcome ---
    // Stores the bundle (null allowed), becomes Loaded, runs the callbacks with the item.
    void SetAssetBundle(KilnEngine::Ref<KilnEngine::AssetBundle> bundle);
    // Becomes Failed and runs the callbacks with nothing.
    void SetLoadFailed();

    // --- reading ---
    // The asset of that type named "Assets/" + assetName (assetName as it
    // is when it already starts so), or null. Without a bundle the error is
    // logged and reported whatever ignoreError says; a missing asset is
    // logged and reported unless ignoreError.
    KilnEngine::Ref<KilnEngine::Object> LoadAsset(const std::string& assetName, const KilnEngine::AssetType& assetType,
                                                  bool ignoreError = false);
    template <class T>
    KilnEngine::Ref<T> LoadAsset(const std::string& assetName, bool ignoreError = false) {
        return LoadAsset(assetName, KilnEngine::AssetType::Of<T>(), ignoreError).template Cast<T>();
    }
    // Every asset name in the bundle; nothing without a bundle.
    std::optional<std::vector<std::string>> GetAllAssetPathInBundle() const;

    // Unloads the bundle (destroying its loaded objects when asked) and
    // drops it; disposes and drops a bound web request.
    void Unload(bool unloadLoadedObjects);
    // The pool's reset, in place.
    void FreeToCache();

    // "Assets/" + name, cached per name.
    static const std::string& FullAssetName(const std::string& assetName);

    // Empties the pool and the full-name cache.
    static void ResetForTests();

private:
    enum class Outcome { Loaded, Failed };
    void RunLoadedCallbacks(Outcome outcome);
    static void ResetItem(AssetItem& item);

    int32_t m_ReferencesCount = 0;
    KilnEngine::Ref<KilnEngine::AssetBundle> m_AssetBundle;
    std::string m_AssetPath;
    AssetLoadState m_State = AssetLoadState::None;
    AssetCacheLevel m_CacheLevel = AssetCacheLevel::Temp;
    Callback m_AsyncLoadedCallback;
    std::shared_ptr<KilnEngine::Networking::WebRequest> m_BindedWebRequest;
    Callback m_OnBeforeFree;
    // Set while the item sits in the pool, so a second Free can't pool it twice.
    bool m_InPool = false;
};

} // namespace Assets

#pragma once
// AssetsManager: the front end of the asset layer, a component on the
// persistent managers' object (ManagerBuilder::Get<AssetsManager>()). When it
// wakes it adds an AssetbundleLoader beside itself as its loader; every
// operation passes to that loader (logging first when EnableLoadLog is on).
//
// Memory check: each frame, only with EnableMemoryCheck and the SDK mode on,
// the countdown runs; when it reaches 0 the next interval becomes
// MemoryCheckInterval x (clears so far + 1) seconds and the application's
// unique memory (SDK device facade) is read. Above MemorySize_Threshold,
// with AutoUnloadUnuseAssetsOnMemoryOut on, the clear count rises, the loader
// sweeps with Important, unused asset objects are released and a collection
// is requested; onMemoryOverThreshold is called either way. A failing check
// is logged and the check goes on at the next interval.
//
// Main thread only.

#include "startup/assets/AssetCacheLevel.h"
#include "startup/assets/AssetItem.h"
#include "startup/assets/IAssetsLoader.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/assets/AssetType.h"
#include "kiln/engine/assets/Texture2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

class AssetsManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Assets.AssetsManager";

    // Script callbacks (the binding registry gives Lua a constructor for each).
    struct AsyncLoadedDelegate : System::Delegate<void(KilnEngine::Ref<KilnEngine::Object>)> {};
    struct AsyncLoadAllDelegate : System::Delegate<void(std::vector<KilnEngine::Ref<KilnEngine::Object>>)> {};
    using TextureCallback = System::Action<KilnEngine::Ref<KilnEngine::Texture2D>>;

    static constexpr bool kDefaultEnableLoadLog = false;
    static constexpr bool kDefaultEnableMemoryCheck = true;
    static constexpr int32_t kDefaultMemorySizeThreshold = 550;
    static constexpr int32_t kDefaultMemoryCheckInterval = 30;
    static constexpr bool kDefaultAutoUnloadUnuseAssetsOnMemoryOut = true;
    static constexpr const char* kNoCacheHeader = "Cache-Control";
    static constexpr const char* kNoCacheValue = "no-cache";

    // --- statics (readable and writable from Lua) ---
    // Called when the download-failure alert is about to be shown.
    static inline System::Action<> OnAssetDownloadFailed;
    static inline bool EnableLoadLog = kDefaultEnableLoadLog;
    static inline bool EnableMemoryCheck = kDefaultEnableMemoryCheck;
    // In the unit of the device facade's memory figures.
    static inline int32_t MemorySize_Threshold = kDefaultMemorySizeThreshold;
    // Seconds.
    static inline int32_t MemoryCheckInterval = kDefaultMemoryCheckInterval;
    static inline System::Action<> onMemoryOverThreshold;
    static inline bool AutoUnloadUnuseAssetsOnMemoryOut = kDefaultAutoUnloadUnuseAssetsOnMemoryOut;

    void Awake() override;
    void Update() override;

    // ClearAfterHotUpdate, then the mapping, then the loader's Prepare. On
    // the packaged-file path it completes within the call. A bad settings or
    // manifest bundle is logged and reported, and `failed` gets the reason.
    void Prepare(IAssetsLoader::PrepareCallback callback);
    void Prepare(IAssetsLoader::PrepareCallback callback, IAssetsLoader::PrepareFailedCallback failed);
    // The loader's ClearAfterHotUpdate (nothing without a loader).
    void ClearAfterHotUpdate();

    void LoadAssetAsync(const std::string& path, AssetCacheLevel cacheLevel, AssetItem::Callback callback);
    // The level as a plain integer.
    void LuaLoadAssetAsync(const std::string& path, int32_t cacheLevel, AssetItem::Callback callback);
    // Loads the bundle, then the asset of type T named `path`: a found asset
    // goes to `callback`, a missing one sends `path` to `failedCallback`;
    // either may be null; a load that failed for good calls neither.
    template <class T>
    void LoadAssetAsync(const std::string& path, AssetCacheLevel cacheLevel, System::Action<KilnEngine::Ref<T>> callback,
                        System::Action<std::string> failedCallback);
    // `callback` gets LoadAsset(path, assetType) from the item, or nothing
    // when the item is empty or Failed.
    void LoadAssetAsync(const std::string& path, const KilnEngine::AssetType& assetType, int32_t cacheLevel,
                        AsyncLoadedDelegate callback);

    void UnLoadAsset(const std::string& path, bool unloadLoadedObjects);
    void UnloadAssetRefCount(const std::string& path, bool unloadedObjects, int32_t refCount);
    void UnLoadAllAssets();
    void CheckUnloadAssetByCacheLevel(AssetCacheLevel maxLevel);
    // Asks the engine to release every loaded asset object nothing references.
    void UnloadUnuseAssets();

    // Fetches a PNG over HTTP as a texture (not readable from code); the
    // callback gets it, or null on failure. With noCache the URL gets
    // "?time=" (or "&time=" after an existing query) and the local time in
    // ticks, and the request "Cache-Control: no-cache".
    void DownloadTexture(const std::string& url, TextureCallback callback, bool noCache = false);
    // The URL DownloadTexture asks for.
    static std::string NoCacheUrl(const std::string& url, int64_t ticks);

    void OnRelease() {}
    // Unloads everything through the loader and drops it.
    void Dispose();

    // The loader in use (an EditorAssetLoader may replace the bundle loader).
    KilnEngine::Ref<IAssetsLoader> Loader() const { return m_Loader; }
    void SetLoader(KilnEngine::Ref<IAssetsLoader> loader) { m_Loader = std::move(loader); }

    // --- inspection ---
    float CurrentInterval() const noexcept { return m_currentInterval; }
    int32_t TriggerMemClearTimes() const noexcept { return m_triggerMemClearTimes; }
    // The memory figure the check compares (0 outside SDK mode).
    static int32_t TryGetMemorySize();

    // The statics back to their defaults.
    static void ResetForTests();

private:
    void LogLoad(std::string_view message) const;
    bool RequireLoader(const char* operation) const;
    void CheckMemory();
    KilnEngine::Routine DownloadTextureRoutine(std::string url, TextureCallback callback, bool noCache);

    KilnEngine::Ref<IAssetsLoader> m_Loader;
    float m_currentInterval = 0.0f;
    int32_t m_triggerMemClearTimes = 0;
};

template <class T>
void AssetsManager::LoadAssetAsync(const std::string& path, AssetCacheLevel cacheLevel,
                                   System::Action<KilnEngine::Ref<T>> callback,
                                   System::Action<std::string> failedCallback) {
    LoadAssetAsync(path, cacheLevel, AssetItem::Callback([path, callback, failedCallback](std::shared_ptr<AssetItem> item) {
                       if (!item) return;
                       KilnEngine::Ref<T> asset = item->LoadAsset<T>(path, false);
                       if (asset) {
                           if (callback) callback(asset);
                       } else if (failedCallback) {
                           failedCallback(path);
                       }
                   }));
}

} // namespace Assets

#pragma once
// AssetbundleLoader: the IAssetsLoader that opens bundle files, a component
// beside AssetsManager.
//
// Load request (LoadAssetAsync): a path not ending in ".ab" is mapped
// (AssetbundleMapping); every bundle in the manifest's dependency list of
// the bundle, then the bundle itself, gains one reference and has its level
// raised; an item that is None or Failed becomes Waiting and joins the
// pending file loads and the completion queue (dependencies first). A
// Loaded item's callback runs within the call; otherwise it is added to the
// item's callbacks.
//
// File loads: each frame (and after each finished load) pending names start
// while fewer than MAX_LOAD_COUNT_SAME_TIME run. Other targets open the file
// through Seams::BundleFileLoader; the web target fetches it as a web request
// (REQUEST_TIMEOUT_SECOND), logs failures, fails a 404 for good, retries
// others DOWNLOAD_RETRY_TIMES times 1 s apart (real time) and then shows the
// download-failure alert, whose "retry" restarts every failed name.
//
// Completion, one at a time and strictly in request order: the first Waiting
// item of the queue becomes Loading and waits for its file's result; then it
// gets its bundle (SetAssetBundle, even a null one, which is reported) or
// fails (SetLoadFailed). A bundle held up at the head holds up every later
// completion.
//
// Release (UnLoadAsset / UnLoadAssetRefCount): the bundle and each bundle of
// its dependency list lose refCount references (never below zero); one left
// unreferenced, Loaded and at level Temp is unloaded and pooled.
// Sweep (CheckUnloadAssetByCacheLevel): every unreferenced Loaded item at or
// below the level is unloaded with its objects and pooled; the references of
// other bundles are left alone, so a dependency still held elsewhere stays.
//
// Generations: ClearAfterHotUpdate, UnLoadAllAssets and Dispose start a new
// generation. File loads of an older one that finish later are closed and
// dropped, never bound to a new item; a new load of the same name waits until
// they are done (the engine opens one bundle of a name at a time). Callers
// still waiting on the dropped items hear back with nothing, and
// currentLoadingCount counts only the current generation's loads.
//
// The loader needs a completed Prepare (manifest) to request or release:
// before it, a request logs an error and calls back with nothing, a release
// logs a warning. Main thread only.

#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetsManifestRef.h"
#include "startup/assets/IAssetsLoader.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Routine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Assets {

class AssetbundleLoader : public KilnEngine::MonoBehaviour, public IAssetsLoader {
public:
    static constexpr const char* TypeName = "Assets.AssetbundleLoader";

    static constexpr int32_t MAX_LOAD_COUNT_SAME_TIME = 20;
    static constexpr int32_t REQUEST_TIMEOUT_SECOND = 60;
    static constexpr int32_t DOWNLOAD_RETRY_TIMES = 5;
    static constexpr float kDownloadRetryDelaySeconds = 1.0f;
    static constexpr int32_t kMaxSweepPasses = 20;
    static constexpr long kNotFoundStatus = 404;
    static constexpr const char* kManifestName = "Android";
    static constexpr const char* kMemoryWarningLog =
        "AssetbundleLoader.OnRecvMemoryWarning> 收到内存告警信息，强制执行资源清理";

    // File loads of the current generation running now (the preloader reads it).
    static inline int32_t currentLoadingCount = 0;

    // Web target: the URL a bundle is fetched from. The default is
    // GetBundleLoadPath(name), with "file://" in front of a local path.
    using WebUrlResolver = std::function<std::string(const std::string& bundleName)>;
    static void SetWebUrlResolver(WebUrlResolver resolver);

    AssetbundleLoader();
    ~AssetbundleLoader() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // --- IAssetsLoader ---
    void Prepare(PrepareCallback callback, PrepareFailedCallback failed) override;
    void Prepare(PrepareCallback callback) { Prepare(std::move(callback), nullptr); }
    void LoadAssetAsync(const std::string& assetName, AssetCacheLevel cacheLevel,
                        AssetItem::Callback callback) override;
    void UnLoadAsset(const std::string& assetName, bool unloadLoadedAsset) override;
    void UnLoadAssetRefCount(const std::string& assetName, bool unloadLoadedAsset, int32_t refCount) override;
    void UnLoadAllAssets() override;
    void CheckUnloadAssetByCacheLevel(AssetCacheLevel maxLevel) override;
    void ClearAfterHotUpdate() override;
    void Dispose() override;
    std::shared_ptr<AssetItem> TryGetAssetItem(const std::string& assetName) override;

    // Lookup without mapping.
    std::shared_ptr<AssetItem> TryGetAssetItemByBundleName(const std::string& bundleName);
    std::string GetBundleManifestName() const { return kManifestName; }

    // --- inspection ---
    bool IsPrepared() const noexcept { return m_AssetManifest != nullptr; }
    size_t ItemCount() const noexcept { return m_AssetItemDic.size(); }
    size_t PendingLoadCount() const noexcept { return _waitingDownloadList.size(); }
    bool IsShowingFailAlert() const noexcept { return m_isShowingFailAlert; }
    const std::vector<std::string>& FailedBundles() const noexcept { return m_failedBundles; }

    // currentLoadingCount and the web URL resolver back to their defaults.
    static void ResetForTests();

private:
    struct ReadyResult {
        // The load failed for good (web target: 404).
        bool failed = false;
        KilnEngine::Ref<KilnEngine::AssetBundle> bundle;
        std::shared_ptr<KilnEngine::Networking::WebRequest> request;
    };
    struct Alive {
        AssetbundleLoader* owner;
    };

    std::string BundleNameOf(const std::string& assetName) const;
    std::shared_ptr<AssetItem> RequestWithDependencies(const std::string& bundleName, AssetCacheLevel level,
                                                       bool withDependencies);
    void ReleaseWithDependencies(const std::string& bundleName, bool unloadLoadedAsset, int32_t refCount);
    void UnloadAndFree(const std::string& bundleName, const std::shared_ptr<AssetItem>& item, bool unloadObjects);

    // File loads.
    void StepLoads();
    bool IsWanted(const std::string& bundleName) const;
    void StartFileLoad(const std::string& bundleName, int32_t retryCount, float delaySeconds);
    void BeginPlatformLoad(const std::string& bundleName, uint64_t generation);
    KilnEngine::Routine WebLoadRoutine(std::string bundleName, int32_t retryCount, float delaySeconds,
                                       uint64_t generation);
    KilnEngine::Routine DelayedPlatformLoad(std::string bundleName, float delaySeconds, uint64_t generation);
    // A load of `generation` has ended; false when it is stale (dropped).
    bool EndFileLoad(const std::string& bundleName, uint64_t generation);
    void RecordResult(const std::string& bundleName, ReadyResult result);
    static void DropResult(ReadyResult& result);
    void RaiseDownloadFailedAlert(const std::string& bundleName);

    // Completion.
    void PumpCompletions();
    void CompleteItem(const std::shared_ptr<AssetItem>& item, const std::string& bundleName, ReadyResult result);

    // Starts a new generation: running loads become stale, recorded results
    // and pending names are dropped.
    void NewGeneration();
    // Every item out of the table; `unloadObjects` for their bundles.
    // Callers of items still waiting hear back with nothing.
    void ReleaseAllItems(bool unloadObjects);

    void OnRecvMemoryWarning();
    static std::string DefaultWebUrl(const std::string& bundleName);

    std::shared_ptr<AssetsManifestRef> m_AssetManifest;
    std::unordered_map<std::string, std::shared_ptr<AssetItem>> m_AssetItemDic;
    std::deque<std::shared_ptr<AssetItem>> m_waitFinishItemList;
    std::unordered_map<std::string, ReadyResult> _readyRequests;
    std::deque<std::string> _waitingDownloadList;
    bool m_IsAsyncLoading = false;
    std::unordered_set<std::string> m_AsyncDuplicateDict;
    std::unordered_set<std::string> m_unLoadDuplicateDict;
    bool m_isShowingFailAlert = false;
    std::vector<std::string> m_failedBundles;

    // The item whose completion is being handled (Loading).
    std::shared_ptr<AssetItem> m_HandlingItem;
    bool m_Pumping = false;
    uint64_t m_Generation = 0;
    // Running file loads by name: this generation's, and older ones'.
    std::unordered_map<std::string, int32_t> m_RunningLoads;
    std::unordered_map<std::string, int32_t> m_StaleLoads;
    std::shared_ptr<Alive> m_Alive;
    System::Action<> m_LowMemoryHandler;
    bool m_SubscribedLowMemory = false;

    static inline WebUrlResolver s_WebUrlResolver;
};

} // namespace Assets

/*
 * Loads bundles with their dependencies, counts references to them and unloads them again. A
 * request needs the manifest from Prepare; it references the items, puts new names into a load
 * queue and their items into a completion queue. StepLoads starts files up to a limit, finished
 * loads are recorded by name, and PumpCompletions hands the results to the items in queue order.
 * Releases unload Temp bundles at once, while sweeps take the other levels. Clearing raises a
 * generation number, by which loads begun earlier recognise that their result is unwanted.
 */
#include "startup/assets/AssetbundleLoader.h"

#include "startup/assets/AssetbundleMapping.h"
#include "startup/assets/AssetsManager.h"
#include "startup/assets/seams/AssetsAlert.h"
#include "startup/assets/seams/AssetsCrashLog.h"
#include "startup/assets/seams/BundleFileLoader.h"

#include "foundation/config/BootDbc.h"
#include "kiln/base/Format.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/GC.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/net/DownloadHandlerAssetBundle.h"
#include "kiln/engine/net/WebRequest.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"

#include <exception>
#include <utility>

namespace Assets {

using KilnEngine::Debug;
using KilnEngine::Networking::WebRequest;

namespace {

constexpr std::string_view kBundleSuffix = ".ab";

bool IsWebTarget() {
    return KilnEngine::Application::platform() == KilnEngine::RuntimePlatform::WebGLPlayer;
}

// Erases the entry at zero instead of keeping it, because contains is used to ask whether a load
// of the name is still running: 2 becomes 1 and stays, 1 becomes 0 and goes.
void Decrement(std::unordered_map<std::string, int32_t>& counts, const std::string& name) {
    auto found = counts.find(name);
    if (found == counts.end()) return;
    if (--found->second <= 0) counts.erase(found);
}

// A callback called within a request (the item was loaded already): its
// failure is contained like a completion's.
void CallAtOnce(const AssetItem::Callback& callback, const std::shared_ptr<AssetItem>& item) {
    if (!callback) return;
    try {
        callback(item);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("AssetbundleLoader.LoadAssetAsync> callback failed: ") + error.what());
    } catch (...) {
        Debug::LogError("AssetbundleLoader.LoadAssetAsync> callback failed");
    }
}

} // namespace

// Callbacks that may outlive the loader hold this token weakly and reach the loader through its
// owner; once the token is reset they find nothing and leave the loader alone.
AssetbundleLoader::AssetbundleLoader() : m_Alive(std::make_shared<Alive>(Alive{this})) {}

AssetbundleLoader::~AssetbundleLoader() {
    m_Alive.reset();
}

void AssetbundleLoader::SetWebUrlResolver(WebUrlResolver resolver) {
    s_WebUrlResolver = std::move(resolver);
}

void AssetbundleLoader::ResetForTests() {
    currentLoadingCount = 0;
    s_WebUrlResolver = nullptr;
}

std::string AssetbundleLoader::DefaultWebUrl(const std::string& bundleName) {
    std::string path = AssetbundleMapping::GetBundleLoadPath(bundleName);
    if (path.starts_with("http") || path.starts_with("file")) return path;
    return "file://" + path;
}

// ---- life cycle ----

void AssetbundleLoader::Awake() {
    if (m_SubscribedLowMemory) return;
    m_SubscribedLowMemory = true;
    m_LowMemoryHandler = System::Action<>::FromMethod(this, &AssetbundleLoader::OnRecvMemoryWarning);
    KilnEngine::Application::LowMemory() += m_LowMemoryHandler;
}

void AssetbundleLoader::OnDestroy() {
    if (m_SubscribedLowMemory) {
        KilnEngine::Application::LowMemory() -= m_LowMemoryHandler;
        m_SubscribedLowMemory = false;
    }
    // Loads still running close their bundles when they finish.
    m_Alive.reset();
}

void AssetbundleLoader::Update() {
    // A request only queues its name; this step, or the end of another load, starts the file. It
    // also picks up names put back while an older load held them.
    StepLoads();
    PumpCompletions();
}

void AssetbundleLoader::OnRecvMemoryWarning() {
    Debug::LogWarning(kMemoryWarningLog);
    // Takes the levels from None (-1) to Important (3); Resident (4) stays. The collection runs
    // after the sweep so that it can reclaim what the sweep let go.
    CheckUnloadAssetByCacheLevel(AssetCacheLevel::Important);
    KilnEngine::GC::Collect();
}

// ---- preparation ----

void AssetbundleLoader::Prepare(PrepareCallback callback, PrepareFailedCallback failed) {
    std::string manifestFile;
    try {
        manifestFile = AssetbundleMapping::GetBundleLoadPath(std::string(kManifestName) + std::string(kBundleSuffix));
    } catch (const std::exception& error) {
        const std::string message = std::string("AssetbundleLoader.Prepare> ") + error.what();
        Debug::LogError(message);
        Seams::AssetsCrashLog::DoCrashLog(message, "");
        if (failed) failed(error.what());
        return;
    }
    // Weak, so a manifest that arrives after the loader's end is dropped without calling callback.
    std::weak_ptr<Alive> alive = m_Alive;
    AssetsManifestRef::LoadAsync(
        manifestFile,
        [alive, callback](std::shared_ptr<AssetsManifestRef> manifest) {
            std::shared_ptr<Alive> live = alive.lock();
            if (!live) return;
            live->owner->m_AssetManifest = std::move(manifest);
            if (callback) callback();
        },
        failed);
}

// ---- requests ----

std::string AssetbundleLoader::BundleNameOf(const std::string& assetName) const {
    // A name ending in .ab is already a bundle name; any other goes through the mapping. Callers
    // catch what the lookup throws.
    if (assetName.ends_with(kBundleSuffix)) return assetName;
    return AssetbundleMapping::GetFileMappingAssetbundle(assetName);
}

void AssetbundleLoader::LoadAssetAsync(const std::string& assetName, AssetCacheLevel cacheLevel,
                                       AssetItem::Callback callback) {
    if (!m_AssetManifest) {
        Debug::LogError("AssetbundleLoader.LoadAssetAsync> not prepared yet, path:" + assetName);
        CallAtOnce(callback, nullptr);
        return;
    }
    std::string bundleName;
    try {
        bundleName = BundleNameOf(assetName);
    } catch (const std::exception& error) {
        Debug::LogError("AssetbundleLoader.LoadAssetAsync> " + std::string(error.what()) + " path:" + assetName);
        CallAtOnce(callback, nullptr);
        return;
    }
    // The set belongs to one request: it makes a bundle count once per request, even when it is
    // listed more than once.
    m_AsyncDuplicateDict.clear();
    std::shared_ptr<AssetItem> item = RequestWithDependencies(bundleName, cacheLevel, true);
    if (!item) return;
    // A loaded item calls back before this method returns, even when its bundle is null; otherwise
    // the callback waits on the item for its completion.
    if (item->State() == AssetLoadState::Loaded) {
        CallAtOnce(callback, item);
    } else {
        item->AddLoadedCallback(callback);
    }
}

// Takes one reference on the bundle and one on each dependency. Dependencies go first, so they
// stand ahead in the completion queue: for a new A needing new B and C the order is B, C, A. They
// are requested with withDependencies false, so only the list of the requested bundle is walked.
std::shared_ptr<AssetItem> AssetbundleLoader::RequestWithDependencies(const std::string& bundleName,
                                                                      AssetCacheLevel level, bool withDependencies) {
    if (!m_AsyncDuplicateDict.insert(bundleName).second) return nullptr;
    if (withDependencies && m_AssetManifest) {
        // A copy: the walk below may grow the manifest's cache.
        const std::vector<std::string> dependencies = m_AssetManifest->GetAllDependencies(bundleName);
        for (const std::string& dependency : dependencies) RequestWithDependencies(dependency, level, false);
    }
    std::shared_ptr<AssetItem>& slot = m_AssetItemDic[bundleName];
    if (!slot) slot = AssetItem::Get();
    // An own handle, because the pump below may run callbacks that erase the entry slot refers to.
    std::shared_ptr<AssetItem> item = slot;
    item->AddReference();
    item->set_CacheLevel(level);
    item->set_assetPath(bundleName);
    // A failed item is loaded again on the next request; one that is Waiting, Loading or Loaded
    // only gains the reference. The state must be Waiting before the pump runs, as IsWanted and
    // PumpCompletions pass over an item in state None.
    if (item->State() == AssetLoadState::None || item->State() == AssetLoadState::Failed) {
        item->set_State(AssetLoadState::Waiting);
        _waitingDownloadList.push_back(bundleName);
        m_waitFinishItemList.push_back(item);
        PumpCompletions();
    }
    return item;
}

std::shared_ptr<AssetItem> AssetbundleLoader::TryGetAssetItem(const std::string& assetName) {
    if (!AssetbundleMapping::HasMapping() && !assetName.ends_with(kBundleSuffix)) return nullptr;
    try {
        return TryGetAssetItemByBundleName(BundleNameOf(assetName));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<AssetItem> AssetbundleLoader::TryGetAssetItemByBundleName(const std::string& bundleName) {
    auto found = m_AssetItemDic.find(bundleName);
    return found == m_AssetItemDic.end() ? nullptr : found->second;
}

// ---- releases ----

void AssetbundleLoader::UnLoadAsset(const std::string& assetName, bool unloadLoadedAsset) {
    UnLoadAssetRefCount(assetName, unloadLoadedAsset, 1);
}

void AssetbundleLoader::UnLoadAssetRefCount(const std::string& assetName, bool unloadLoadedAsset, int32_t refCount) {
    if (!m_AssetManifest) {
        Debug::LogWarning("AssetbundleLoader.UnLoadAssetRefCount> not prepared yet, path:" + assetName);
        return;
    }
    if (refCount <= 0) {
        Debug::LogWarning(System::Format("AssetbundleLoader.UnLoadAssetRefCount> nothing to release, path:{0} refCount:{1}",
                                         assetName, refCount));
        return;
    }
    std::string bundleName;
    try {
        bundleName = BundleNameOf(assetName);
    } catch (const std::exception& error) {
        Debug::LogError("AssetbundleLoader.UnLoadAssetRefCount> " + std::string(error.what()) + " path:" + assetName);
        return;
    }
    m_unLoadDuplicateDict.clear();
    ReleaseWithDependencies(bundleName, unloadLoadedAsset, refCount);
}

// Takes refCount off the bundle and its dependencies, each name once however the lists overlap.
// With A needing B, both at 1, releasing A brings both to 0 and unloads whichever is Temp and
// Loaded. A name without an item ends its branch.
void AssetbundleLoader::ReleaseWithDependencies(const std::string& bundleName, bool unloadLoadedAsset,
                                                int32_t refCount) {
    if (!m_unLoadDuplicateDict.insert(bundleName).second) return;
    std::shared_ptr<AssetItem> item = TryGetAssetItemByBundleName(bundleName);
    if (!item) return;
    item->RemoveRefernce(refCount);
    // An item still Waiting or Loading is kept although nobody references it, because its load and
    // completion still refer to it. Levels above Temp wait for a sweep.
    if (item->IsNoReference() && item->CacheLevel() == AssetCacheLevel::Temp &&
        item->State() == AssetLoadState::Loaded) {
        UnloadAndFree(bundleName, item, unloadLoadedAsset);
    }
    if (!m_AssetManifest) return;
    const std::vector<std::string> dependencies = m_AssetManifest->GetAllDependencies(bundleName);
    for (const std::string& dependency : dependencies) {
        if (dependency != bundleName) ReleaseWithDependencies(dependency, unloadLoadedAsset, refCount);
    }
}

// item must be the caller's own handle, not a reference into the map, as the erase could destroy
// it. The entry goes before Free, so an OnBeforeFree that looks up the name no longer finds this
// item; a different item under the same name is left in place.
void AssetbundleLoader::UnloadAndFree(const std::string& bundleName, const std::shared_ptr<AssetItem>& item,
                                      bool unloadObjects) {
    auto found = m_AssetItemDic.find(bundleName);
    if (found != m_AssetItemDic.end() && found->second == item) m_AssetItemDic.erase(found);
    item->Unload(unloadObjects);
    AssetItem::Free(item);
}

void AssetbundleLoader::CheckUnloadAssetByCacheLevel(AssetCacheLevel maxLevel) {
    const int32_t max = static_cast<int32_t>(maxLevel);
    // Freeing an item may run an OnBeforeFree that releases others, so the sweep repeats until
    // nothing qualifies or the pass limit is reached. Items are collected first because
    // UnloadAndFree erases from the map being iterated.
    for (int32_t pass = 0; pass < kMaxSweepPasses; ++pass) {
        std::vector<std::pair<std::string, std::shared_ptr<AssetItem>>> collected;
        for (const auto& [name, item] : m_AssetItemDic) {
            if (item->IsNoReference() && item->State() == AssetLoadState::Loaded &&
                static_cast<int32_t>(item->CacheLevel()) <= max) {
                collected.emplace_back(name, item);
            }
        }
        if (collected.empty()) return;
        for (const auto& [name, item] : collected) {
            // Pooled earlier in this pass (an OnBeforeFree may free others).
            if (item->State() == AssetLoadState::None) continue;
            item->SetCacheLevelDirect(AssetCacheLevel::Temp);
            // Only this bundle goes: the references its dependencies hold
            // belong to other requests, so none is taken from them.
            UnloadAndFree(name, item, true);
        }
    }
}

// ---- file loads ----

bool AssetbundleLoader::IsWanted(const std::string& bundleName) const {
    // A queued name may be out of date by the time a slot is free: its item released, already
    // loading or already answered. StepLoads drops such names here, so releases needn't search the
    // queue.
    auto found = m_AssetItemDic.find(bundleName);
    if (found == m_AssetItemDic.end()) return false;
    const AssetLoadState state = found->second->State();
    if (state != AssetLoadState::Waiting && state != AssetLoadState::Loading) return false;
    // One load of a name at a time, and none once its result is in.
    return !m_RunningLoads.contains(bundleName) && !_readyRequests.contains(bundleName);
}

void AssetbundleLoader::StepLoads() {
    // Fixing the number of names to look at keeps those put back at the end from being scanned for
    // ever: with a stale A and a new B queued, A moves behind B, B starts and the scan stops after
    // two.
    size_t toScan = _waitingDownloadList.size();
    while (toScan > 0 && !_waitingDownloadList.empty() && currentLoadingCount < MAX_LOAD_COUNT_SAME_TIME) {
        --toScan;
        std::string name = std::move(_waitingDownloadList.front());
        _waitingDownloadList.pop_front();
        if (m_StaleLoads.contains(name)) {
            // An older generation's load of the name still holds it open.
            _waitingDownloadList.push_back(std::move(name));
            continue;
        }
        if (!IsWanted(name)) continue;
        StartFileLoad(name, 0, 0.0f);
    }
}

void AssetbundleLoader::StartFileLoad(const std::string& bundleName, int32_t retryCount, float delaySeconds) {
    // The slot is taken before any delay, so a retry that waits also counts toward the limit. A
    // start must be matched by one EndFileLoad, or the slot and the name stay taken.
    ++currentLoadingCount;
    ++m_RunningLoads[bundleName];
    const uint64_t generation = m_Generation;
    if (IsWebTarget()) {
        if (!StartCoroutine(WebLoadRoutine(bundleName, retryCount, delaySeconds, generation))) {
            // Refused (the managers' object is inactive): nothing will load it.
            if (EndFileLoad(bundleName, generation)) RecordResult(bundleName, ReadyResult{true, {}, {}});
        }
    } else if (delaySeconds > 0.0f) {
        if (!StartCoroutine(DelayedPlatformLoad(bundleName, delaySeconds, generation))) {
            if (EndFileLoad(bundleName, generation)) RecordResult(bundleName, ReadyResult{});
        }
    } else {
        BeginPlatformLoad(bundleName, generation);
    }
}

// The name is taken by value because the coroutine resumes when the caller's string may be gone.
KilnEngine::Routine AssetbundleLoader::DelayedPlatformLoad(std::string bundleName, float delaySeconds,
                                                           uint64_t generation) {
    co_await KilnEngine::WaitForSecondsRealtime{delaySeconds};
    BeginPlatformLoad(bundleName, generation);
}

void AssetbundleLoader::BeginPlatformLoad(const std::string& bundleName, uint64_t generation) {
    // The loader was cleared during the delay. Ending the load removes its stale mark, and
    // StepLoads can then start a newer request for the same name.
    if (generation != m_Generation) {
        EndFileLoad(bundleName, generation);
        StepLoads();
        return;
    }
    std::string path;
    try {
        path = AssetbundleMapping::GetBundleLoadPath(bundleName);
    } catch (const std::exception& error) {
        // No file to open: the item must not wait for ever.
        Debug::LogError("AssetbundleLoader.StartLoadAssetBundleAsync> " + std::string(error.what()));
        if (EndFileLoad(bundleName, generation)) RecordResult(bundleName, ReadyResult{});
        StepLoads();
        PumpCompletions();
        return;
    }
    if (AssetsManager::EnableLoadLog) {
        Debug::Log(System::Format("AssetbundleLoader.StartLoadAssetBundleAsync> async load Assetbundle:{0}", path));
    }
    std::weak_ptr<Alive> alive = m_Alive;
    Seams::BundleFileLoader::LoadAsync(path, [alive, bundleName, generation](KilnEngine::Ref<KilnEngine::AssetBundle> bundle) {
        std::shared_ptr<Alive> live = alive.lock();
        if (!live) {
            // The loader is gone: nobody will take the bundle.
            if (bundle) bundle->Unload(true);
            return;
        }
        AssetbundleLoader& loader = *live->owner;
        // A clear came between start and finish, so the bundle belongs to no item. It is closed
        // before StepLoads, which may open the same name again for the new generation.
        if (!loader.EndFileLoad(bundleName, generation)) {
            if (bundle) bundle->Unload(true);
            loader.StepLoads();
            return;
        }
        // Whatever the outcome: a null bundle is reported when its item completes.
        loader.RecordResult(bundleName, ReadyResult{false, std::move(bundle), {}});
        loader.StepLoads();
        loader.PumpCompletions();
    });
}

KilnEngine::Routine AssetbundleLoader::WebLoadRoutine(std::string bundleName, int32_t retryCount, float delaySeconds,
                                                      uint64_t generation) {
    if (delaySeconds > 0.0f) co_await KilnEngine::WaitForSecondsRealtime{delaySeconds};
    if (generation != m_Generation) {
        EndFileLoad(bundleName, generation);
        StepLoads();
        co_return;
    }
    std::string url;
    try {
        url = s_WebUrlResolver ? s_WebUrlResolver(bundleName) : DefaultWebUrl(bundleName);
    } catch (const std::exception& error) {
        Debug::LogError("AssetbundleLoader.StartLoadAssetBundleAsync> " + std::string(error.what()));
        if (EndFileLoad(bundleName, generation)) RecordResult(bundleName, ReadyResult{true, {}, {}});
        StepLoads();
        PumpCompletions();
        co_return;
    }
    if (AssetsManager::EnableLoadLog) {
        Debug::Log(System::Format("AssetbundleLoader.StartLoadAssetBundleAsync> async load Assetbundle:{0}", url));
    }
    auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodGet);
    request->set_downloadHandler(std::make_shared<KilnEngine::Networking::DownloadHandlerAssetBundle>(url));
    request->set_timeout(REQUEST_TIMEOUT_SECOND);
    co_await request->SendWebRequest();

    KilnEngine::Ref<KilnEngine::AssetBundle> bundle = KilnEngine::Networking::DownloadHandlerAssetBundle::GetContent(*request);
    if (!EndFileLoad(bundleName, generation)) {
        if (bundle) bundle->Unload(true);
        request->Dispose();
        StepLoads();
        co_return;
    }
    const bool failedRequest = request->result() != KilnEngine::Networking::WebRequestResult::Success || !bundle;
    if (!failedRequest) {
        // The request is passed on instead of the bundle, because its download handler owns the
        // bundle; CompleteItem reads it from there and binds the request to the item.
        RecordResult(bundleName, ReadyResult{false, {}, request});
        StepLoads();
        PumpCompletions();
        co_return;
    }
    const std::string error = request->error();
    Debug::LogError("AssetbundleLoader.StartLoadAssetBundleAsync> download failed！path=" + url + " err:" + error);
    // A 404 is final: a waiting item becomes Failed and its callers hear back. Other errors are
    // retried, and when the retries run out the item stays Waiting until the alert's retry queues
    // its name again.
    const bool notFound = request->responseCode() == kNotFoundStatus || error.find("404") != std::string::npos;
    if (bundle) bundle->Unload(true);
    request->Dispose();
    if (notFound) {
        RecordResult(bundleName, ReadyResult{true, {}, {}});
        PumpCompletions();
    } else if (retryCount < DOWNLOAD_RETRY_TIMES) {
        // Counting starts at 0, so a limit of 3 would mean four attempts in all. The retry takes
        // back the slot given up above before StepLoads can hand it to another name.
        StartFileLoad(bundleName, retryCount + 1, kDownloadRetryDelaySeconds);
    } else {
        RaiseDownloadFailedAlert(bundleName);
    }
    StepLoads();
}

// Returns whether the load belongs to the current generation; on false the caller must drop its
// result. An older load only clears its stale mark: NewGeneration already set the slot count to 0,
// and another decrement would give away a newer load's slot.
bool AssetbundleLoader::EndFileLoad(const std::string& bundleName, uint64_t generation) {
    if (generation != m_Generation) {
        Decrement(m_StaleLoads, bundleName);
        return false;
    }
    Decrement(m_RunningLoads, bundleName);
    if (currentLoadingCount > 0) --currentLoadingCount;
    return true;
}

void AssetbundleLoader::RecordResult(const std::string& bundleName, ReadyResult result) {
    auto found = m_AssetItemDic.find(bundleName);
    const bool awaited = found != m_AssetItemDic.end() && (found->second->State() == AssetLoadState::Waiting ||
                                                           found->second->State() == AssetLoadState::Loading);
    if (!awaited) {
        // No item waits for it (released meanwhile): a kept bundle would only block the name.
        DropResult(result);
        return;
    }
    // A result not yet taken is closed before it is replaced, so its bundle doesn't stay open.
    auto previous = _readyRequests.find(bundleName);
    if (previous != _readyRequests.end()) {
        DropResult(previous->second);
        previous->second = std::move(result);
    } else {
        _readyRequests.emplace(bundleName, std::move(result));
    }
}

// The bundle is fetched from the request's handler and unloaded before the request is disposed.
// Clearing the result makes a second call do nothing.
void AssetbundleLoader::DropResult(ReadyResult& result) {
    if (result.request) {
        KilnEngine::Ref<KilnEngine::AssetBundle> bundle =
            KilnEngine::Networking::DownloadHandlerAssetBundle::GetContent(*result.request);
        if (bundle) bundle->Unload(true);
        result.request->Dispose();
    }
    if (result.bundle) result.bundle->Unload(true);
    result = ReadyResult{};
}

// Gathers failed names under a single alert: while it shows, further failures only join the list,
// and one retry queues them all.
void AssetbundleLoader::RaiseDownloadFailedAlert(const std::string& bundleName) {
    bool listed = false;
    for (const std::string& name : m_failedBundles) listed = listed || name == bundleName;
    if (!listed) m_failedBundles.push_back(bundleName);
    if (m_isShowingFailAlert) return;
    if (AssetsManager::OnAssetDownloadFailed) {
        try {
            AssetsManager::OnAssetDownloadFailed();
        } catch (const std::exception& error) {
            Debug::LogError(std::string("AssetbundleLoader.OnAssetDownloadFailed> ") + error.what());
        }
    }
    m_isShowingFailAlert = true;
    std::weak_ptr<Alive> alive = m_Alive;
    const uint64_t generation = m_Generation;
    System::Action<> retry = [alive, generation] {
        std::shared_ptr<Alive> live = alive.lock();
        // An alert of a cleared generation has nothing left to retry.
        if (!live || live->owner->m_Generation != generation) return;
        AssetbundleLoader& loader = *live->owner;
        // Lowered before the loads start, so that a new failure can raise an alert again. The
        // names start over with a retry count of 0.
        loader.m_isShowingFailAlert = false;
        for (std::string& name : loader.m_failedBundles) loader._waitingDownloadList.push_back(std::move(name));
        loader.m_failedBundles.clear();
        loader.StepLoads();
    };
    Seams::AssetsAlert::ShowAlert(BootDbc::GetUILang("hint"), BootDbc::GetUILang("download_failed"),
                                  BootDbc::GetUILang("retry"), std::move(retry), std::nullopt, nullptr, false);
}

// ---- completion ----

void AssetbundleLoader::PumpCompletions() {
    // Callbacks may request further assets, which calls this method again; the inner call returns
    // here and the outer loop takes up the new items. Completion keeps to the queue: if B stands
    // before C and C's file arrives first, C's result stays in _readyRequests until B is done.
    if (m_Pumping) return;
    m_Pumping = true;
    // Lowers the flag on every way out, including an exception; left raised, it would stop all
    // later completions.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_Pumping};
    while (true) {
        // The chosen item stays in m_HandlingItem across calls until its result is there, so a
        // later call resumes with it.
        if (!m_HandlingItem) {
            while (!m_waitFinishItemList.empty() && m_waitFinishItemList.front()->State() != AssetLoadState::Waiting) {
                m_waitFinishItemList.pop_front();
            }
            if (m_waitFinishItemList.empty()) return;
            m_HandlingItem = m_waitFinishItemList.front();
            m_waitFinishItemList.pop_front();
            m_IsAsyncLoading = true;
            m_HandlingItem->set_State(AssetLoadState::Loading);
        }
        std::shared_ptr<AssetItem> item = m_HandlingItem;
        const std::string bundleName = item->assetPath();
        // A reset clears an item's path; such an item is passed over, as there is no name to find
        // a result by.
        if (!bundleName.empty()) {
            auto found = _readyRequests.find(bundleName);
            // Its file is still loading: the head holds up every later completion.
            if (found == _readyRequests.end()) return;
            ReadyResult result = std::move(found->second);
            // Taken out before the item completes, because its callbacks may clear the loader and
            // with it this map.
            _readyRequests.erase(found);
            CompleteItem(item, bundleName, std::move(result));
        }
        // A callback may have cleared the loader (and the item with it).
        if (m_HandlingItem == item) {
            m_HandlingItem = nullptr;
            m_IsAsyncLoading = false;
        }
    }
}

void AssetbundleLoader::CompleteItem(const std::shared_ptr<AssetItem>& item, const std::string& bundleName,
                                     ReadyResult result) {
    // Bound before the callbacks run, so an item unloaded by one of them also disposes the
    // request. Without a request this clears an older binding.
    item->set_BindedWebRequest(result.request);
    if (result.failed) {
        Debug::Log("bundle failed:" + bundleName);
        item->SetLoadFailed();
        Seams::AssetsCrashLog::DoCrashLog("item load failed, path=" + bundleName, "");
        return;
    }
    KilnEngine::Ref<KilnEngine::AssetBundle> bundle = result.bundle;
    if (result.request) {
        bundle = KilnEngine::Networking::DownloadHandlerAssetBundle::GetContent(*result.request);
        if (AssetsManager::EnableLoadLog) {
            Debug::Log("bundle loaded:" + result.request->url() + ", bundle::" +
                       (bundle ? bundle->bundleName() : std::string("null")));
        }
        if (!bundle) result.request->Dispose();
    }
    // A load that wasn't marked failed but brought no bundle still ends as Loaded: callers receive
    // the item and must check its bundle.
    if (!bundle) Seams::AssetsCrashLog::DoCrashLog("bundle is null, path=" + bundleName, "");
    item->SetAssetBundle(std::move(bundle));
}

// ---- clearing ----

void AssetbundleLoader::NewGeneration() {
    // Cuts off what is in progress without waiting for it. Running loads become stale marks, which
    // keep StepLoads from opening a name again until the old load ends; they no longer count
    // toward the limit, so the new generation begins with all slots.
    ++m_Generation;
    for (const auto& [name, count] : m_RunningLoads) m_StaleLoads[name] += count;
    m_RunningLoads.clear();
    for (auto& [name, result] : _readyRequests) DropResult(result);
    _readyRequests.clear();
    _waitingDownloadList.clear();
    currentLoadingCount = 0;
}

void AssetbundleLoader::ReleaseAllItems(bool unloadObjects) {
    // Moved to a local first: callbacks run below may request assets again, and those items must
    // land in the fresh map instead of being freed with the old ones. The clear settles the
    // moved-from map, whose content is unspecified.
    std::unordered_map<std::string, std::shared_ptr<AssetItem>> items = std::move(m_AssetItemDic);
    m_AssetItemDic.clear();
    m_waitFinishItemList.clear();
    m_HandlingItem = nullptr;
    m_IsAsyncLoading = false;
    m_AsyncDuplicateDict.clear();
    m_unLoadDuplicateDict.clear();
    std::vector<std::shared_ptr<AssetItem>> unfinished;
    for (auto& [name, item] : items) {
        if (item->State() == AssetLoadState::Waiting || item->State() == AssetLoadState::Loading) {
            unfinished.push_back(item);
        }
        item->Unload(unloadObjects);
    }
    // Their callers hear back (with nothing) before the items are reset.
    for (const std::shared_ptr<AssetItem>& item : unfinished) item->SetLoadFailed();
    for (auto& [name, item] : items) AssetItem::Free(item);
}

void AssetbundleLoader::ClearAfterHotUpdate() {
    AssetbundleMapping::ClearBundleFullPathCache();
    NewGeneration();
    // Dropped before the items are released, so a callback that requests an asset is answered with
    // null as not prepared; Prepare has to run again. Passing false below keeps the objects
    // already loaded from the bundles.
    m_AssetManifest = nullptr;
    m_failedBundles.clear();
    m_isShowingFailAlert = false;
    ReleaseAllItems(false);
}

void AssetbundleLoader::UnLoadAllAssets() {
    // The new generation comes first, so that requests made by callbacks during the release aren't
    // wiped. The manifest stays, so assets can be requested again without another Prepare.
    NewGeneration();
    ReleaseAllItems(true);
}

void AssetbundleLoader::Dispose() {
    NewGeneration();
    ReleaseAllItems(true);
    // Emptied a second time because callbacks run by the release may have requested assets again
    // while the manifest was still there.
    m_AssetItemDic = {};
    m_waitFinishItemList = {};
    _readyRequests = {};
    _waitingDownloadList = {};
    m_AsyncDuplicateDict = {};
    m_unLoadDuplicateDict = {};
    m_AssetManifest = nullptr;
    m_failedBundles.clear();
    m_isShowingFailAlert = false;
}

} // namespace Assets

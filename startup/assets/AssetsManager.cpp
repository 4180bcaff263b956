/*
 * Hands asset loads and unloads to the one loader in m_Loader, checks memory use from the frame
 * update and fetches textures over HTTP. Awake attaches the loader, and Prepare then runs in a
 * fixed order: clear old state, build the path mapping, let the loader prepare. The loads, the
 * unloads and the memory sweep all use that same loader, so after Dispose they log an error or
 * skip it. The tuning values are statics shared by all instances, while the countdown and the
 * clear count belong to the component.
 */
#include "startup/assets/AssetsManager.h"

#include "startup/assets/AssetbundleLoader.h"
#include "startup/assets/AssetbundleMapping.h"

#include "client/report/CallStack.h"
#include "foundation/config/AppConst.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/GC.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/net/DownloadHandlerTexture.h"
#include "kiln/engine/net/WebRequest.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace Assets {

using KilnEngine::Debug;

namespace {

std::string LevelName(int32_t level) {
    return AssetCacheLevelName(static_cast<AssetCacheLevel>(level));
}

} // namespace

// Resets the statics only; a live component keeps its countdown and clear count until its next
// Awake.
void AssetsManager::ResetForTests() {
    OnAssetDownloadFailed = nullptr;
    EnableLoadLog = kDefaultEnableLoadLog;
    EnableMemoryCheck = kDefaultEnableMemoryCheck;
    MemorySize_Threshold = kDefaultMemorySizeThreshold;
    MemoryCheckInterval = kDefaultMemoryCheckInterval;
    onMemoryOverThreshold = nullptr;
    AutoUnloadUnuseAssetsOnMemoryOut = kDefaultAutoUnloadUnuseAssetsOnMemoryOut;
}

void AssetsManager::Awake() {
    KilnEngine::Ref<AssetbundleLoader> loader = GetComponent<AssetbundleLoader>();
    // Adds a loader only when the object has none, so one attached beforehand is kept.
    if (!loader) loader = gameObject()->AddComponent<AssetbundleLoader>();
    m_Loader = loader;
    m_triggerMemClearTimes = 0;
    // The first check comes a full interval after waking, 30 seconds by default, not in the first
    // frame.
    m_currentInterval = static_cast<float>(MemoryCheckInterval);
}

// ---- memory check ----

void AssetsManager::Update() {
    // While the check is off the countdown stands still, so switching it back on resumes with the
    // time that was left.
    if (!EnableMemoryCheck || !AppConst::SdkMode()) return;
    CheckMemory();
    // Unscaled time keeps the check running when the game's time scale is slowed or set to 0. The
    // subtraction follows CheckMemory, so a countdown that runs out in this frame is acted on in
    // the next.
    m_currentInterval -= KilnEngine::Time::unscaledDeltaTime();
}

void AssetsManager::CheckMemory() {
    try {
        if (m_currentInterval > 0.0f) return;
        // Each clear lengthens the following intervals by another MemoryCheckInterval.
        m_currentInterval = static_cast<float>(static_cast<double>(MemoryCheckInterval) *
                                               (static_cast<double>(m_triggerMemClearTimes) + 1.0));
        // A figure equal to the threshold still passes: at 550 nothing happens, at 551 the clear
        // starts.
        if (TryGetMemorySize() <= MemorySize_Threshold) return;
        if (AutoUnloadUnuseAssetsOnMemoryOut) {
            // Stops at the maximum, because overflowing a signed integer is undefined behaviour.
            if (m_triggerMemClearTimes < std::numeric_limits<int32_t>::max()) ++m_triggerMemClearTimes;
            // The loader sweeps first, so that objects it lets go of can already count as
            // unreferenced in the engine's release that follows.
            if (m_Loader) m_Loader->CheckUnloadAssetByCacheLevel(AssetCacheLevel::Important);
            KilnEngine::Resources::UnloadUnusedAssets();
            KilnEngine::GC::Collect();
        }
        // Still inside the try block, so an exception from the listener is logged like any other
        // and doesn't leave Update.
        if (onMemoryOverThreshold) onMemoryOverThreshold();
    } catch (const std::exception& error) {
        Debug::LogError(System::Format("AssetsManager.Update> 内存检测异常{0}\n{1}", error.what(),
                                       Manager::CallStack::Current()));
    } catch (...) {
        Debug::LogError(System::Format("AssetsManager.Update> 内存检测异常{0}\n{1}", "unknown exception",
                                       Manager::CallStack::Current()));
    }
}

// Outside SDK mode the facade isn't touched, and the 0 returned stays below the default threshold.
// The facade fills in both figures at once; only the unique one is used.
int32_t AssetsManager::TryGetMemorySize() {
    if (!AppConst::SdkMode()) return 0;
    int uniqueMemory = 0;
    int totalMemory = 0;
    Foundation::Seams::SdkFacades::Current()->GetCurrentMemory(uniqueMemory, totalMemory);
    return uniqueMemory;
}

// ---- pass-through ----

void AssetsManager::LogLoad(std::string_view message) const {
    if (EnableLoadLog) Debug::Log(message);
}

// Only logs and returns false; a caller that holds a callback must still answer it itself.
bool AssetsManager::RequireLoader(const char* operation) const {
    if (m_Loader) return true;
    Debug::LogError(std::string("AssetsManager.") + operation + "> no loader (disposed)");
    return false;
}

void AssetsManager::Prepare(IAssetsLoader::PrepareCallback callback) {
    Prepare(std::move(callback), nullptr);
}

void AssetsManager::Prepare(IAssetsLoader::PrepareCallback callback, IAssetsLoader::PrepareFailedCallback failed) {
    ClearAfterHotUpdate();
    // The ready callback can run after this call has returned, so it holds a Ref and tests both
    // the component and its loader again before use. The same `failed` serves both stages: a
    // mapping that fails never gets as far as the loader.
    KilnEngine::Ref<AssetsManager> self(this);
    AssetbundleMapping::SetupMappings(
        [self, callback, failed] {
            if (!self || !self->m_Loader) {
                Debug::LogError("AssetsManager.Prepare> no loader to prepare");
                if (failed) failed("no loader to prepare");
                return;
            }
            self->m_Loader->Prepare(callback, failed);
        },
        failed);
}

void AssetsManager::ClearAfterHotUpdate() {
    if (m_Loader) m_Loader->ClearAfterHotUpdate();
}

void AssetsManager::LoadAssetAsync(const std::string& path, AssetCacheLevel cacheLevel, AssetItem::Callback callback) {
    LogLoad(System::Format("AssetsManager.LoadAssetAsync > 加载资源(异步): path:{0} caclelevel:{1}", path,
                           AssetCacheLevelName(cacheLevel)));
    // Without a loader the callback still gets an empty item, so the requester isn't left waiting.
    if (!RequireLoader("LoadAssetAsync")) {
        if (callback) callback(nullptr);
        return;
    }
    m_Loader->LoadAssetAsync(path, cacheLevel, std::move(callback));
}

void AssetsManager::LuaLoadAssetAsync(const std::string& path, int32_t cacheLevel, AssetItem::Callback callback) {
    LoadAssetAsync(path, static_cast<AssetCacheLevel>(cacheLevel), std::move(callback));
}

void AssetsManager::LoadAssetAsync(const std::string& path, const KilnEngine::AssetType& assetType,
                                   int32_t cacheLevel, AsyncLoadedDelegate callback) {
    LogLoad(System::Format("AssetsManager.LoadAssetAsync > 加载资源(异步): path:{0} cachelevel:{1} type:{2}", path,
                           cacheLevel, assetType.name()));
    // Turns the item into an object of the asked type. An empty or Failed item gives a null asset,
    // and the callback is called all the same. Path and type are copied into the closure because
    // the load may finish after the caller's arguments are gone.
    AssetItem::Callback onItem = [path, type = assetType, callback](std::shared_ptr<AssetItem> item) {
        if (!callback) return;
        KilnEngine::Ref<KilnEngine::Object> asset;
        if (item && item->State() != AssetLoadState::Failed) asset = item->LoadAsset(path, type, false);
        callback(asset);
    };
    if (!RequireLoader("LoadAssetAsync")) {
        // Takes the same route as a failed load, so the script callback receives a null asset.
        onItem(nullptr);
        return;
    }
    m_Loader->LoadAssetAsync(path, static_cast<AssetCacheLevel>(cacheLevel), std::move(onItem));
}

void AssetsManager::UnLoadAsset(const std::string& path, bool unloadLoadedObjects) {
    LogLoad(System::Format("AssetsManager.UnLoadAsset > 卸载资源: path:{0}", path));
    if (RequireLoader("UnLoadAsset")) m_Loader->UnLoadAsset(path, unloadLoadedObjects);
}

void AssetsManager::UnloadAssetRefCount(const std::string& path, bool unloadedObjects, int32_t refCount) {
    LogLoad(System::Format("AssetsManager.UnloadAssetRefCount > 卸载资源: path:{0} refCount:{1}", path, refCount));
    if (RequireLoader("UnloadAssetRefCount")) m_Loader->UnLoadAssetRefCount(path, unloadedObjects, refCount);
}

void AssetsManager::UnLoadAllAssets() {
    LogLoad("AssetsManager.UnLoadAllAssets > 卸载全部资源");
    if (RequireLoader("UnLoadAllAssets")) m_Loader->UnLoadAllAssets();
}

void AssetsManager::CheckUnloadAssetByCacheLevel(AssetCacheLevel maxLevel) {
    LogLoad("AssetsManager.CheckUnloadAssetByCacheLevel > 尝试卸载所有缓存级别不大于[" + LevelName(static_cast<int32_t>(maxLevel)) +
            "]的无引用资源");
    if (RequireLoader("CheckUnloadAssetByCacheLevel")) m_Loader->CheckUnloadAssetByCacheLevel(maxLevel);
}

void AssetsManager::UnloadUnuseAssets() {
    LogLoad("AssetsManager.UnloadUnuseAssets > 尝试卸载所有未使用的资源");
    // Goes straight to the engine and so works without a loader.
    KilnEngine::Resources::UnloadUnusedAssets();
}

void AssetsManager::Dispose() {
    if (m_Loader) m_Loader->Dispose();
    // Later operations now end in RequireLoader's error log, and a second Dispose does nothing.
    m_Loader = nullptr;
}

// ---- texture download ----

std::string AssetsManager::NoCacheUrl(const std::string& url, int64_t ticks) {
    // With ticks 5, "a.png" becomes "a.png?time=5" and "a.png?v=1" becomes "a.png?v=1&time=5".
    const char* separator = url.find('?') != std::string::npos ? "&time=" : "?time=";
    return url + separator + std::to_string(ticks);
}

void AssetsManager::DownloadTexture(const std::string& url, TextureCallback callback, bool noCache) {
    // The callback is passed as a copy because it is needed again here: if the routine can't
    // start, nothing else would answer the caller.
    if (!StartCoroutine(DownloadTextureRoutine(url, callback, noCache))) {
        Debug::LogError("AssetsManager.DownloadTexture> can't start the download, url:" + url);
        if (callback) callback(nullptr);
    }
}

// The parameters are taken by value so that the coroutine frame owns them; references could dangle
// once the routine is suspended at the request.
KilnEngine::Routine AssetsManager::DownloadTextureRoutine(std::string url, TextureCallback callback, bool noCache) {
    using KilnEngine::Networking::DownloadHandlerTexture;
    using KilnEngine::Networking::WebRequest;
    if (noCache) url = NoCacheUrl(url, System::Clock::LocalNowTicks());
    auto request = std::make_shared<WebRequest>(url, WebRequest::kMethodGet);
    request->set_downloadHandler(std::make_shared<DownloadHandlerTexture>(false));
    if (noCache) request->SetRequestHeader(kNoCacheHeader, kNoCacheValue);
    co_await request->SendWebRequest();
    KilnEngine::Ref<KilnEngine::Texture2D> texture;
    // The content is read only after a success; on any other result the texture stays null, and
    // that null is what tells the callback of the failure.
    if (request->result() == KilnEngine::Networking::WebRequestResult::Success) {
        texture = DownloadHandlerTexture::GetContent(*request);
    } else {
        request->Dispose();
    }
    try {
        if (callback) callback(texture);
    } catch (...) {
        // An exception from the callback would skip the Dispose below, so the request is released
        // here before the exception travels on.
        request->Dispose();
        throw;
    }
    request->Dispose();
}

} // namespace Assets

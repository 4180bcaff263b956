/*
 * Keeps the state of one bundle, recycles the objects that hold it and reads assets out of it. An
 * item comes from Get, collects references and callbacks, and receives its outcome through
 * SetAssetBundle or SetLoadFailed, which set the state before running the callbacks. Unload lets
 * go of the bundle but leaves the count and state alone; Free then resets the fields and pools the
 * object if there is room. The pool and the full-name cache are shared by all items.
 */
#include "startup/assets/AssetItem.h"

#include "startup/assets/AssetsManager.h"

#include "client/report/CallStack.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/net/WebRequest.h"

#include <exception>
#include <limits>
#include <utility>

namespace Assets {

namespace {

// Idle items. Items are shared with scripts, so the pool keeps shared
// handles rather than owning them outright.
std::vector<std::shared_ptr<AssetItem>>& ItemPool() {
    static std::vector<std::shared_ptr<AssetItem>> s_itemPool;
    return s_itemPool;
}

std::unordered_map<std::string, std::string>& FullPathMapping() {
    static std::unordered_map<std::string, std::string> s_FullPathMapping;
    return s_FullPathMapping;
}

// Call only from within a catch block: the bare throw rethrows the exception being handled, and
// without one the program terminates.
std::string DescribeCurrent() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace

std::shared_ptr<AssetItem> AssetItem::Get() {
    std::vector<std::shared_ptr<AssetItem>>& pool = ItemPool();
    // A new item starts at level Temp, a pooled one at None, so callers should set the level
    // before relying on it.
    if (pool.empty()) return std::make_shared<AssetItem>();
    std::shared_ptr<AssetItem> item = std::move(pool.back());
    pool.pop_back();
    item->m_InPool = false;
    return item;
}

void AssetItem::Free(const std::shared_ptr<AssetItem>& item) {
    if (!item || item->m_InPool) return;
    // Marked first: a Free from inside OnBeforeFree must not pool it twice.
    item->m_InPool = true;
    // The reset runs even when the pool is full, so OnBeforeFree always
    // hears of the item leaving (the bundle cache drops its entry then).
    ResetItem(*item);
    std::vector<std::shared_ptr<AssetItem>>& pool = ItemPool();
    if (pool.size() < static_cast<size_t>(kPoolCapacity)) pool.push_back(item);
}

size_t AssetItem::PoolIdleCount() {
    return ItemPool().size();
}

void AssetItem::ResetItem(AssetItem& item) {
    // Taken out first, so a nested reset can't call it again; it runs before the fields are
    // cleared and can still read the item's path.
    Callback beforeFree = std::move(item.m_OnBeforeFree);
    item.m_OnBeforeFree = nullptr;
    if (beforeFree) {
        try {
            beforeFree(item.weak_from_this().lock());
        } catch (...) {
            KilnEngine::Debug::LogError(System::Format("AssetItem.Free> OnBeforeFree {0}\n{1}", DescribeCurrent(),
                                                       Manager::CallStack::Current()));
        }
    }
    item.m_AssetBundle = nullptr;
    item.m_AssetPath.clear();
    item.m_ReferencesCount = 0;
    item.m_BindedWebRequest = nullptr;
    item.m_OnBeforeFree = nullptr;
    item.m_State = AssetLoadState::None;
    item.m_CacheLevel = AssetCacheLevel::None;
    item.m_AsyncLoadedCallback = nullptr;
}

// Clears the fields without pooling the object, so m_InPool keeps its value.
void AssetItem::FreeToCache() {
    ResetItem(*this);
}

void AssetItem::set_CacheLevel(AssetCacheLevel value) noexcept {
    // An item at Normal (2) stays there when given Low (1) and rises when given Important (3).
    if (static_cast<int32_t>(value) > static_cast<int32_t>(m_CacheLevel)) m_CacheLevel = value;
}

void AssetItem::AddLoadedCallback(const Callback& callback) {
    if (callback) m_AsyncLoadedCallback += callback;
}

void AssetItem::AddReference() noexcept {
    // Stops at the largest int32_t, because a signed overflow would be undefined.
    if (m_ReferencesCount < std::numeric_limits<int32_t>::max()) ++m_ReferencesCount;
}

void AssetItem::RemoveRefernce(int32_t refCount) noexcept {
    if (refCount <= 0) return;
    // Compared before subtracting: 5 held minus 2 leaves 3, while 2 held minus 5 gives 0.
    m_ReferencesCount = m_ReferencesCount > refCount ? m_ReferencesCount - refCount : 0;
}

void AssetItem::SetAssetBundle(KilnEngine::Ref<KilnEngine::AssetBundle> bundle) {
    m_AssetBundle = std::move(bundle);
    m_State = AssetLoadState::Loaded;
    RunLoadedCallbacks(Outcome::Loaded);
}

void AssetItem::SetLoadFailed() {
    m_State = AssetLoadState::Failed;
    RunLoadedCallbacks(Outcome::Failed);
}

void AssetItem::RunLoadedCallbacks(Outcome outcome) {
    // A copy: a callback may add callbacks or send the item back to the pool.
    const Callback callbacks = m_AsyncLoadedCallback;
    if (!callbacks) return;
    const bool loaded = outcome == Outcome::Loaded;
    try {
        // lock gives null when no shared_ptr owns the item, which a callback can't tell from a
        // failed load by its argument alone.
        callbacks(loaded ? weak_from_this().lock() : nullptr);
    } catch (...) {
        const std::string message = DescribeCurrent();
        const std::string stack = Manager::CallStack::Current();
        const char* logFormat = loaded ? "AssetItem.SetAssetBundle> {0}\n{1}" : "AssetItem.SetLoadFailed> {0}\n{1}";
        const char* catchFormat =
            loaded ? "AssetItem.SetAssetBundle> Exception:{0}\n{1}" : "AssetItem.SetLoadFailed> Exception:{0}\n{1}";
        KilnEngine::Debug::LogError(System::Format(logFormat, message, stack));
        Foundation::Seams::CatchLog::DoCatchLog(System::Format(catchFormat, message, stack));
    }
}

const std::string& AssetItem::FullAssetName(const std::string& assetName) {
    std::unordered_map<std::string, std::string>& cache = FullPathMapping();
    auto found = cache.find(assetName);
    if (found != cache.end()) return found->second;
    // References into an unordered_map survive later inserts, so the returned string stays valid
    // until the cache is cleared.
    return cache.emplace(assetName, std::string(kAssetsPrefix) + assetName).first->second;
}

KilnEngine::Ref<KilnEngine::Object> AssetItem::LoadAsset(const std::string& assetName,
                                                         const KilnEngine::AssetType& assetType, bool ignoreError) {
    // Both branches are references, so no string is copied: "ui/a.prefab" resolves to the cached
    // "Assets/ui/a.prefab", a name that has the prefix to itself.
    const std::string& fullName = assetName.starts_with(kAssetsPrefix) ? assetName : FullAssetName(assetName);
    if (!m_AssetBundle) {
        KilnEngine::Debug::LogError(
            System::Format("AssetItem.LoadAsset:加载资源失败: bundle not exists {0}\n{1}", m_AssetPath, fullName));
        Foundation::Seams::CatchLog::DoCatchLog(System::Format(
            "AssetItem.LoadAsset> Load Failed, bundle is nil, assetName:{0} assetType:{1}", fullName, assetType.name()));
        return {};
    }
    // Absence is checked first so an expected miss doesn't log the engine's error too.
    KilnEngine::Ref<KilnEngine::Object> asset;
    if (m_AssetBundle->Contains(fullName)) asset = m_AssetBundle->LoadAsset(fullName, assetType);
    if (asset || ignoreError) return asset;
    KilnEngine::Debug::LogError(System::Format("AssetItem.LoadAsset:加载资源失败: {0}\n{1}", m_AssetPath, fullName));
    Foundation::Seams::CatchLog::DoCatchLog(
        System::Format("AssetItem.LoadAsset> Load Failed, assetName:{0} assetType:{1}", fullName, assetType.name()));
    return {};
}

std::optional<std::vector<std::string>> AssetItem::GetAllAssetPathInBundle() const {
    // nullopt tells a missing bundle from one that merely lists no assets.
    if (!m_AssetBundle) return std::nullopt;
    return m_AssetBundle->GetAllAssetNames();
}

void AssetItem::Unload(bool unloadLoadedObjects) {
    // The bundle goes before the web request, whose download handler owns it. Both handles are
    // dropped, so a second call finds nothing to do.
    if (m_AssetBundle) {
        if (AssetsManager::EnableLoadLog) {
            KilnEngine::Debug::Log(System::Format("AssetItem.Unload> 卸载Assetbundle: {0}", m_AssetPath));
        }
        m_AssetBundle->Unload(unloadLoadedObjects);
    }
    m_AssetBundle = nullptr;
    if (m_BindedWebRequest) {
        m_BindedWebRequest->Dispose();
        m_BindedWebRequest = nullptr;
    }
}

void AssetItem::ResetForTests() {
    ItemPool().clear();
    FullPathMapping().clear();
}

} // namespace Assets

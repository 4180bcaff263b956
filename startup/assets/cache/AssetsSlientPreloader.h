#pragma once
// AssetsSlientPreloader: walks a list of asset paths and loads each distinct
// bundle once in the background, one at a time and only while the bundle
// loader is idle. A component; the managers' object carries it
// (ManagerBuilder::Get<AssetsSlientPreloader>()).
//
// 1. StartPreload fetches the list's bundle (the mapped bundle of
//    "Prefabs/base_settings/preload.txt") through KWRManager.GetAssetBundle
//    (5000 ms request, 6000 ms read/write, 10 attempts 1000 ms apart) and
//    reads the text asset "Assets/Prefabs/base_settings/preload.txt", split
//    at "\n" (empty lines kept). Its lines join the waiting list behind the
//    paths appended earlier; the index goes back before the first path, the
//    handled set is emptied, the preloader becomes ready (and switched on)
//    and runs its step once. A bundle that can't be had, or without the
//    text, empties the waiting list instead ("Start Preload: bundle is
//    null" / "Start Preload: content is null") and the preloader becomes
//    ready all the same. A list bundle somebody holds open already is read
//    in place (the engine opens one bundle of a name at a time); a fetched
//    one is closed again once read, so the bundle loader can open it.
// 2. Each frame while switched on: only when ready, on frames whose count is
//    divisible by 3, and while AssetbundleLoader::currentLoadingCount is at
//    most triggerPreloadThreshole, the next preload starts.
// 3. Next preload: paths after the last one taken are trimmed of spaces,
//    tabs and carriage returns; empty ones and those whose bundle is handled
//    already are skipped; the first new bundle is marked handled and its
//    path loaded at level Temp through AssetsManager. Its callback logs
//    "Preloaded:" + path in debug mode and releases the path (objects kept),
//    so a bundle nothing else holds is unloaded again at once; a failed load
//    is released the same way. With no path left it logs "Preload: all
//    done!" and switches itself off.
// 4. AppendAsset adds a path and switches a ready preloader back on.
//
// Main thread only.

#include "startup/assets/AssetsManager.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetBundle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Assets {

class AssetsSlientPreloader : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Assets.AssetsSlientPreloader";

    static constexpr int32_t kDefaultTriggerPreloadThreshole = 0;
    // A new preload starts at most every this many frames.
    static constexpr int64_t kFrameStride = 3;
    static constexpr int kRequestTimeoutMillis = 5000;
    static constexpr int kReadWriteTimeoutMillis = 6000;
    static constexpr int kRetryCount = 10;
    static constexpr int kRetryIntervalMillis = 1000;
    static constexpr const char* kBundleNullLog = "Start Preload: bundle is null";
    static constexpr const char* kContentNullLog = "Start Preload: content is null";
    static constexpr const char* kAllDoneLog = "Preload: all done!";

    // Most running bundle file loads at which a preload may start (Lua-writable).
    static inline int32_t triggerPreloadThreshole = kDefaultTriggerPreloadThreshole;

    void Update() override;

    void StartPreload();
    void AppendAsset(const std::string& assetPath);

    // --- inspection ---
    bool IsReady() const noexcept { return _isReady; }
    // Index of the last path taken; -1 before the first.
    int32_t HandleIndex() const noexcept { return _handleIndex; }
    const std::vector<std::string>& WaitingList() const noexcept { return _waitingList; }
    bool IsHandled(const std::string& bundleName) const { return _handledBundles.contains(bundleName); }

    static void ResetForTests();

private:
    void ReadList(const KilnEngine::Ref<KilnEngine::AssetBundle>& bundle, bool owned);
    void ListFailed(std::string_view log);
    void Rewind();
    void Step();
    void NextPreload();
    KilnEngine::Ref<AssetsManager> Loader();

    std::unordered_set<std::string> _handledBundles;
    std::vector<std::string> _waitingList;
    int32_t _handleIndex = -1;
    bool _isReady = false;
    KilnEngine::Ref<AssetsManager> _loader;
};

} // namespace Assets

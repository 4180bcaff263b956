/*
 * Feeds a waiting list of paths to the asset manager as background loads that are released as soon
 * as they finish. ReadList appends the list's lines and Rewind puts the index before the first
 * path; after that Update drives Step, whose checks decide whether NextPreload may take another
 * path. Taken paths stay in the list while the index moves on, so a path appended later is simply
 * next in line. The handled set is keyed by bundle name, so several paths of one bundle cost one
 * load.
 */
#include "startup/assets/cache/AssetsSlientPreloader.h"

#include "startup/assets/AssetbundleLoader.h"
#include "startup/assets/AssetbundleMapping.h"
#include "startup/assets/cache/BundleUrl.h"

#include "client/web/KWRManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/manager/ManagerBuilder.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/TextAsset.h"

#include <exception>
#include <utility>

namespace Assets {

using KilnEngine::Debug;

namespace {

constexpr std::string_view kTrimmed = " \t\r";

std::string ListAssetName() {
    return std::string(AssetItem::kAssetsPrefix) + AssetbundleMapping::kPreloadListPath;
}

} // namespace

void AssetsSlientPreloader::ResetForTests() {
    triggerPreloadThreshole = kDefaultTriggerPreloadThreshole;
}

KilnEngine::Ref<AssetsManager> AssetsSlientPreloader::Loader() {
    // Asked for again on later calls while it is null, so a manager that was missing once can
    // still be picked up.
    if (!_loader) _loader = ManagerBuilder::Get<AssetsManager>();
    return _loader;
}

// ---- the list ----

void AssetsSlientPreloader::StartPreload() {
    std::string bundleName;
    std::string location;
    try {
        bundleName = AssetbundleMapping::GetFileMappingAssetbundle(AssetbundleMapping::kPreloadListPath);
        location = AssetbundleMapping::GetBundleLoadPath(bundleName);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("AssetsSlientPreloader.StartPreload> ") + error.what());
        ListFailed(kBundleNullLog);
        return;
    }
    if (KilnEngine::Ref<KilnEngine::AssetBundle> open = KilnEngine::AssetBundle::FindLoaded(bundleName)) {
        ReadList(open, false);
        return;
    }
    KilnEngine::Ref<Manager::KWRManager> web = ManagerBuilder::Get<Manager::KWRManager>();
    if (!web) {
        Debug::LogError("AssetsSlientPreloader.StartPreload> no web-request manager");
        ListFailed(kBundleNullLog);
        return;
    }
    KilnEngine::Ref<AssetsSlientPreloader> self(this);
    web->GetAssetBundle(
        BundleUrl::ForRequest(location),
        [self](KilnEngine::Ref<KilnEngine::AssetBundle> bundle) {
            if (!self) {
                // Nobody left to read it.
                if (bundle) bundle->Unload(true);
                return;
            }
            self->ReadList(bundle, true);
        },
        kRequestTimeoutMillis, kReadWriteTimeoutMillis, kRetryCount, kRetryIntervalMillis);
}

void AssetsSlientPreloader::ReadList(const KilnEngine::Ref<KilnEngine::AssetBundle>& bundle, bool owned) {
    if (!bundle) {
        ListFailed(kBundleNullLog);
        return;
    }
    const std::string assetName = ListAssetName();
    std::optional<std::string> content;
    if (bundle->Contains(assetName)) {
        if (KilnEngine::Ref<KilnEngine::TextAsset> text = bundle->LoadAsset<KilnEngine::TextAsset>(assetName)) {
            // Copied out, because Unload(true) below destroys the text asset with the bundle.
            content = text->text();
        }
    }
    // Closed again so the bundle loader can open the bundle later.
    if (owned) bundle->Unload(true);
    if (!content) {
        ListFailed(kContentNullLog);
        return;
    }
    // Two lines that both end in a newline give three entries, the last one empty; the logged
    // count includes it and NextPreload skips it.
    std::vector<std::string> lines = System::StringUtil::Split(*content, '\n');
    Debug::Log("Start Preload:" + std::to_string(lines.size()));
    _waitingList.reserve(_waitingList.size() + lines.size());
    for (std::string& line : lines) _waitingList.push_back(std::move(line));
    Rewind();
    Step();
}

void AssetsSlientPreloader::ListFailed(std::string_view log) {
    Debug::Log(log);
    // Paths appended earlier go too. With an empty list and the index at -1, the next step that
    // passes its checks logs the end and switches the component off.
    _waitingList.clear();
    Rewind();
}

void AssetsSlientPreloader::Rewind() {
    _handleIndex = -1;
    // Emptied together with the index reset, otherwise a second walk would skip the bundles of the
    // first.
    _handledBundles.clear();
    _isReady = true;
    // On again, so a later preparation of the list walks it too.
    if (!enabled()) set_enabled(true);
}

// ---- preloading ----

void AssetsSlientPreloader::Update() {
    Step();
}

void AssetsSlientPreloader::Step() {
    if (!_isReady) return;
    // Frames 9 and 12 pass, 10 and 11 don't. With the threshold below at 0, a single running
    // bundle load is enough to hold back the next preload.
    if (KilnEngine::Time::frameCount() % kFrameStride != 0) return;
    if (AssetbundleLoader::currentLoadingCount > triggerPreloadThreshole) return;
    NextPreload();
}

void AssetsSlientPreloader::NextPreload() {
    while (static_cast<size_t>(_handleIndex + 1) < _waitingList.size()) {
        // Moved on before the checks below, so a path that is empty, can't be mapped or repeats a
        // bundle is passed over and not tried again until a Rewind.
        ++_handleIndex;
        const std::string path = System::StringUtil::Trim(_waitingList[static_cast<size_t>(_handleIndex)], kTrimmed);
        if (path.empty()) continue;
        std::string bundleName;
        try {
            bundleName = path.ends_with(AssetbundleMapping::kBundleExtension)
                             ? path
                             : AssetbundleMapping::GetFileMappingAssetbundle(path);
        } catch (const std::exception& error) {
            Debug::LogError("AssetsSlientPreloader.NextPreload> " + std::string(error.what()) + " path:" + path);
            continue;
        }
        if (!_handledBundles.insert(bundleName).second) continue;
        KilnEngine::Ref<AssetsManager> loader = Loader();
        if (!loader) {
            Debug::LogError("AssetsSlientPreloader.NextPreload> no asset manager, path:" + path);
            continue;
        }
        // The callback captures the manager and the path but not this component, so the release
        // doesn't depend on the preloader still being there.
        loader->LoadAssetAsync(path, AssetCacheLevel::Temp, [loader, path](std::shared_ptr<AssetItem>) {
            if (AppConst::DebugMode()) Debug::Log("Preloaded:" + path);
            // Held by nothing else, the bundle goes again at once (level Temp).
            if (loader) loader->UnLoadAsset(path, false);
        });
        return;
    }
    Debug::Log(kAllDoneLog);
    // The list is kept: after three paths the index is 2, and a fourth appended later sits at
    // position 3, where the walk goes on.
    set_enabled(false);
}

void AssetsSlientPreloader::AppendAsset(const std::string& assetPath) {
    _waitingList.push_back(assetPath);
    if (_isReady && !enabled()) set_enabled(true);
}

} // namespace Assets

#pragma once
// AssetsManifestRef: the content build's bundle manifest (asset
// "assetbundlemanifest" of the manifest bundle "Android.ab") with a cache of
// the dependency lists asked for so far.
//
// LoadAsync reads the manifest bundle synchronously, keeps the manifest
// object, closes the bundle and calls `callback` with the new object within
// the call. A missing or unreadable manifest bundle is logged as an error,
// reported as a crash record and handed to `failed` (may be null); `callback`
// is not called. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetBundleManifest.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Assets {

class AssetsManifestRef {
public:
    static constexpr const char* kManifestAssetName = "assetbundlemanifest";

    using LoadedCallback = System::Action<std::shared_ptr<AssetsManifestRef>>;
    using FailedCallback = System::Action<std::string>;

    explicit AssetsManifestRef(KilnEngine::Ref<KilnEngine::AssetBundleManifest> manifest);

    static void LoadAsync(const std::string& manifestFile, LoadedCallback callback, FailedCallback failed = nullptr);

    // Every bundle the named bundle depends on, directly or not, in the
    // manifest's order; empty for a bundle it doesn't list (and, with an
    // error log, once the manifest object was destroyed). Cached per name.
    const std::vector<std::string>& GetAllDependencies(const std::string& assetName);
    KilnEngine::Ref<KilnEngine::AssetBundleManifest> GetManifest() const { return m_RawManifest; }

private:
    KilnEngine::Ref<KilnEngine::AssetBundleManifest> m_RawManifest;
    std::unordered_map<std::string, std::vector<std::string>> m_CacheManifests;
};

} // namespace Assets

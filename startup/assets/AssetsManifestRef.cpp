/*
 * Reads the bundle manifest from its file and answers dependency queries from it through a cache.
 * LoadAsync gathers every failure into one error text and reports it at a single place, so exactly
 * one of the two callbacks is due per call. The object it hands out keeps the manifest alive for
 * lookups after the bundle file is closed.
 */
#include "startup/assets/AssetsManifestRef.h"

#include "startup/assets/seams/AssetsCrashLog.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/AssetBundle.h"

#include <exception>
#include <string_view>

namespace Assets {

namespace {

constexpr const char* kLoadLogPrefix = "AssetsManifestRef.LoadAsync> ";

// The bundle name the content build stores in a manifest bundle file: the
// file's own name ("Android.ab").
std::string StoredBundleName(const std::string& manifestFile) {
    // "data/Android.ab" gives "Android.ab"; a name without a separator is returned whole.
    const size_t slash = manifestFile.find_last_of("/\\");
    return slash == std::string::npos ? manifestFile : manifestFile.substr(slash + 1);
}

} // namespace

AssetsManifestRef::AssetsManifestRef(KilnEngine::Ref<KilnEngine::AssetBundleManifest> manifest)
    : m_RawManifest(std::move(manifest)) {}

void AssetsManifestRef::LoadAsync(const std::string& manifestFile, LoadedCallback callback, FailedCallback failed) {
    using KilnEngine::AssetBundle;
    using KilnEngine::AssetBundleManifest;
    std::string error;
    KilnEngine::Ref<AssetBundleManifest> manifest;
    try {
        KilnEngine::Ref<AssetBundle> bundle = AssetBundle::FindLoaded(StoredBundleName(manifestFile));
        // A bundle found already open belongs to someone else and is only read; one opened here is
        // closed again after the read.
        const bool owned = !bundle;
        if (owned) bundle = AssetBundle::LoadFromFile(manifestFile);
        if (!bundle) {
            error = "can't open the manifest bundle \"" + manifestFile + "\"";
        } else {
            if (bundle->Contains(kManifestAssetName)) manifest = bundle->LoadAsset<AssetBundleManifest>(kManifestAssetName);
            // Closed, keeping the manifest object.
            if (owned) bundle->Unload(false);
            if (!manifest) error = "the manifest bundle \"" + manifestFile + "\" holds no readable " + kManifestAssetName;
        }
    } catch (const std::exception& exception) {
        error = std::string("can't read the manifest bundle \"") + manifestFile + "\": " + exception.what();
    }
    // An unopened file, a missing asset and an exception all arrive here with a null manifest. The
    // log and the crash record get the prefixed text, `failed` the bare reason.
    if (!manifest) {
        const std::string message = kLoadLogPrefix + error;
        KilnEngine::Debug::LogError(message);
        Seams::AssetsCrashLog::DoCrashLog(message, "");
        if (failed) failed(error);
        return;
    }
    std::shared_ptr<AssetsManifestRef> loaded = std::make_shared<AssetsManifestRef>(std::move(manifest));
    if (callback) callback(loaded);
}

// The returned reference stays valid as long as this object lives: entries are never erased, and
// an unordered_map doesn't move its elements when it grows. Names already cached are still
// answered after the manifest is gone.
const std::vector<std::string>& AssetsManifestRef::GetAllDependencies(const std::string& assetName) {
    auto cached = m_CacheManifests.find(assetName);
    if (cached != m_CacheManifests.end()) return cached->second;
    std::vector<std::string> dependencies;
    if (m_RawManifest) {
        dependencies = m_RawManifest->GetAllDependencies(assetName);
    } else {
        // Not cached: the empty answer is a fault, not the manifest's word.
        KilnEngine::Debug::LogError("AssetsManifestRef.GetAllDependencies> the manifest object is gone, bundle:" +
                                    assetName);
        // Static, because the function returns a reference and a local vector would be destroyed
        // on return.
        static const std::vector<std::string> s_None;
        return s_None;
    }
    return m_CacheManifests.emplace(assetName, std::move(dependencies)).first->second;
}

} // namespace Assets

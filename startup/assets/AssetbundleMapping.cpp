/*
 * Maps asset paths to the names of the bundles that hold them, and bundle names to local file
 * paths. The mapping rests on a set of lower-case folder names read from the settings bundle: a
 * listed folder has one bundle per file, while other folders are one bundle each. SetupMappings or
 * SetSingleFileFolders has to fill that set before a path can be mapped. The set, the ready
 * callback and the cache of mapped names are static state shared by all callers.
 */
#include "startup/assets/AssetbundleMapping.h"

#include "startup/assets/seams/AssetsCrashLog.h"

#include "foundation/config/AppConst.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/SettingsAsset.h"

#include <exception>

namespace Assets {

namespace {

constexpr const char* kSetupLogPrefix = "AssetbundleMapping.SetupMappings> ";

} // namespace

void AssetbundleMapping::SetupMappings(ReadyCallback callback, FailedCallback failed) {
    // Stored before the read, so it stays set even when the read fails; a folder set from an
    // earlier setup is likewise left as it was.
    s_ReadyCallback = std::move(callback);
    std::optional<std::vector<std::string>> folders;
    std::string error;
    if (!ReadGameConfig(folders, error)) {
        const std::string message = kSetupLogPrefix + error;
        KilnEngine::Debug::LogError(message);
        Seams::AssetsCrashLog::DoCrashLog(message, "");
        if (failed) failed(error);
        return;
    }
    // The set has to be in place before the callback runs, since the callback may map paths at
    // once.
    SetSingleFileFolders(folders);
    InvokeReady();
}

bool AssetbundleMapping::ReadGameConfig(std::optional<std::vector<std::string>>& folders, std::string& error) {
    using KilnEngine::AssetBundle;
    using ConfigAsset = KilnEngine::SettingsAsset<UpdatableGameConfig>;
    try {
        const std::string path = AppConst::GetLocalBundleFilePath(kSettingsBundleName);
        // The engine opens one bundle of a name at a time: a copy someone
        // holds open is read as it is and left open.
        KilnEngine::Ref<AssetBundle> bundle = AssetBundle::FindLoaded(kSettingsBundleName);
        const bool owned = !bundle;
        if (owned) bundle = AssetBundle::LoadFromFile(path);
        if (!bundle) {
            error = "can't open the settings bundle \"" + path + "\"";
            return false;
        }
        KilnEngine::Ref<ConfigAsset> config;
        if (bundle->Contains(kGameConfigAssetName)) config = bundle->LoadAsset<ConfigAsset>(kGameConfigAssetName);
        // Noted before the object is destroyed below, so the check after the cleanup does not
        // touch it, and an owned bundle is closed on failure too.
        const bool read = static_cast<bool>(config);
        if (read) folders = config->value().SingleFileAbPathes;
        if (owned) {
            // Closed again so the loader and the preloader can open it; the
            // list is copied, so the configuration object can go too.
            if (config) KilnEngine::Object::DestroyImmediate(config);
            bundle->Unload(false);
        }
        if (!read) {
            error = "the settings bundle \"" + path + "\" holds no readable " + kGameConfigAssetName;
            return false;
        }
        return true;
    } catch (const std::exception& exception) {
        error = std::string("can't read the settings bundle: ") + exception.what();
        return false;
    }
}

// No list still yields an empty set, which counts as set up: every folder then maps to a single
// bundle.
void AssetbundleMapping::SetSingleFileFolders(const std::optional<std::vector<std::string>>& folders) {
    std::unordered_set<std::string> set;
    if (folders) {
        for (const std::string& folder : *folders) set.insert(System::StringUtil::ToLowerInvariant(folder));
    }
    s_SingleAbFolders = std::move(set);
}

// Expects a lower-case folder, as the set's entries are; answers false before setup.
bool AssetbundleMapping::IsSingleFileFolder(std::string_view lowerFolder) {
    return s_SingleAbFolders && s_SingleAbFolders->contains(std::string(lowerFolder));
}

void AssetbundleMapping::InvokeReady() {
    // Kept for a later preparation of the same callback, as the field is.
    const ReadyCallback ready = s_ReadyCallback;
    // Running the local copy keeps the function alive if it calls SetupMappings and replaces the
    // stored one.
    if (ready) ready();
}

std::string AssetbundleMapping::GetFileMappingAssetbundle(const std::string& fileName) {
    if (!s_SingleAbFolders) throw System::InvalidOperationException(kNoMappingError);
    // Keyed by the name exactly as passed, so spellings that differ in case or slashes get their
    // own entries with the same result.
    auto cached = s_Asset2BundlePathCache.find(fileName);
    if (cached != s_Asset2BundlePathCache.end()) return cached->second;

    std::string path = fileName;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : System::StringUtil::ToLowerInvariant(path.substr(0, slash));
    std::string bundleName;
    // With "ui/icons" listed, "UI\Icons\Star.png" gives "ui/icons/star" plus the extension;
    // unlisted, it gives "ui/icons" plus the extension.
    if (s_SingleAbFolders->contains(folder)) {
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        const size_t dot = file.rfind('.');
        // Cuts only the last extension, so "a.b.png" becomes "a.b".
        if (dot != std::string::npos) file.resize(dot);
        bundleName = folder + "/" + System::StringUtil::ToLowerInvariant(file);
    } else {
        bundleName = folder;
    }
    bundleName += kBundleExtension;
    s_Asset2BundlePathCache.emplace(fileName, bundleName);
    return bundleName;
}

std::string AssetbundleMapping::GetBundleLoadPath(const std::string& bundleName) {
    if (!AppConst::ResBundleMode) throw System::InvalidOperationException(kBundleModeOffError + bundleName);
    return AppConst::GetLocalBundleFilePath(bundleName);
}

void AssetbundleMapping::ClearBundleFullPathCache() {
    // Names already mapped outlive a change of the folder set until this runs; the set itself is
    // kept.
    s_Asset2BundlePathCache.clear();
}

void AssetbundleMapping::ResetForTests() {
    s_SingleAbFolders.reset();
    s_ReadyCallback = nullptr;
    s_Asset2BundlePathCache.clear();
    s_AbHashMapping.clear();
}

} // namespace Assets

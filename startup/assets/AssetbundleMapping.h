#pragma once
// AssetbundleMapping: which bundle file holds an asset path, and where that
// file lies.
//
// Mapping rule (GetFileMappingAssetbundle):
// 1. The folder part of the path (everything before the last separator,
//    "/" or "\\"; empty for a bare file name), with "\\" as "/", lower-cased.
// 2. For a single-file folder (from the settings bundle's
//    UpdatableGameConfig.SingleFileAbPathes, compared lower-case): folder +
//    "/" + the lower-cased file name without its extension.
// 3. Otherwise the folder itself.
// 4. ".ab" appended. Cached per input until ClearBundleFullPathCache.
// "Arts/effect/material/runtime/BoomBlood.mat" -> "arts/effect/material/runtime.ab";
// a bare file name maps to ".ab".
//
// SetupMappings opens the settings bundle ("prefabs/base_settings.ab", patch
// folder first, then the streaming assets) synchronously, reads its
// UpdatableGameConfig, builds the single-file folder set and calls the ready
// callback within the call. The settings bundle is closed again once read
// (the configuration object stays), so the bundle loader and the preloader
// can open it later; a copy someone else holds open is read, not closed.
// A missing or unreadable settings bundle is logged as an error, reported
// as a crash record, and handed to `failed` (may be null); the ready
// callback is not called then and the previous folder set stays.
//
// The web target fills the single-file folders and the hash table through
// SetSingleFileFolders / SetReadyCallback / InvokeReady / AbHashMapping.
// Main thread only.

#include "foundation/config/UpdatableGameConfig.h"
#include "kiln/base/Delegate.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Assets {

class AssetbundleMapping {
public:
    static constexpr const char* kBundleExtension = ".ab";
    static constexpr const char* kSettingsBundleName = "prefabs/base_settings.ab";
    static constexpr const char* kGameConfigAssetName = "Assets/Prefabs/base_settings/UpdatableGameConfig.asset";
    static constexpr const char* kPreloadListPath = "Prefabs/base_settings/preload.txt";
    static constexpr const char* kNoMappingError = "未建立映射关系前，无法获取文件信息！";
    static constexpr const char* kBundleModeOffError = "未开启Assetbundle加载模式时，请勿调用此方法！bundleName:";

    using ReadyCallback = System::Action<>;
    using FailedCallback = System::Action<std::string>;

    static void SetupMappings(ReadyCallback callback, FailedCallback failed = nullptr);

    // The bundle name of an asset path (rule above). Before a mapping exists
    // it throws System::InvalidOperationException(kNoMappingError).
    static std::string GetFileMappingAssetbundle(const std::string& fileName);
    // AppConst::GetLocalBundleFilePath(bundleName), looked up on every call;
    // with AppConst::ResBundleMode off it throws
    // System::InvalidOperationException(kBundleModeOffError + bundleName).
    static std::string GetBundleLoadPath(const std::string& bundleName);
    static void ClearBundleFullPathCache();

    // Whether a mapping has been built.
    static bool HasMapping() noexcept { return s_SingleAbFolders.has_value(); }
    // Replaces the single-file folder set (entries lower-cased; none gives
    // an empty set) and marks the mapping built.
    static void SetSingleFileFolders(const std::optional<std::vector<std::string>>& folders);
    static bool IsSingleFileFolder(std::string_view lowerFolder);

    // The kept ready callback, and its call (the web target's preparation
    // finishes asynchronously).
    static void SetReadyCallback(ReadyCallback callback) { s_ReadyCallback = std::move(callback); }
    static void InvokeReady();

    // Web target: bundle name (without hash and extension) to the hash
    // suffix of its file in the hot file list.
    static std::unordered_map<std::string, std::string>& AbHashMapping() noexcept { return s_AbHashMapping; }

    // No mapping, empty caches, no callback.
    static void ResetForTests();

private:
    static bool ReadGameConfig(std::optional<std::vector<std::string>>& folders, std::string& error);

    static inline std::optional<std::unordered_set<std::string>> s_SingleAbFolders;
    static inline ReadyCallback s_ReadyCallback;
    static inline std::unordered_map<std::string, std::string> s_Asset2BundlePathCache;
    static inline std::unordered_map<std::string, std::string> s_AbHashMapping;
};

} // namespace Assets

#pragma once
// The web target's preparation of the bundle mapping: the hot file list and
// the settings bundle come over HTTP instead of from the bundle folders.
// Nothing in the client selects it; a web build would call SetupMappings
// here in place of AssetbundleMapping::SetupMappings.
//
// 1. WebGlFetchHashMapping: the list is GetWebGlCDNStreamingAssetURL() +
//    "/" + the application version + "/" + the remote hot version +
//    "/pc/files.bin" (desktop assets on a DXT5 host) or "/files.bin",
//    "file://" in front unless it starts with "http" or "file", fetched with
//    KWRManager.Get (5000 ms, 6000 ms, 10 attempts 1000 ms apart). Its body
//    is gunzipped (plain text is read as it is) and each line's second
//    ";"-field ending in ".ab" is cut at its last "_" into a bundle name and
//    a hash suffix (AssetbundleMapping::AbHashMapping, filled afresh). Lines
//    without such a field are skipped. Then the settings bundle.
//    A failed fetch logs the error "基础配置下载失败", reports
//    "files.bin_download_failed:" + URL as a custom record and shows the
//    alert "hint" / "download_failed" / "retry", whose button fetches again.
// 2. PrepareWebGLAbConf: the settings bundle "prefabs/base_settings_" + its
//    hash suffix when known, else "prefabs/base_settings.ab", located by
//    GetBundleLoadPath, fetched with KWRManager.GetAssetBundle (same
//    figures). With it, the single-file folders come from its
//    UpdatableGameConfig, the bundle is unloaded with its objects and the
//    mapping's ready callback runs. Without it (or without a readable
//    configuration) the same alert shows (its button fetches the bundle
//    again), "base_settings_download_failed:" + location is reported and
//    the error "基础配置下载失败!" logged.
// Main thread only.

#include "startup/assets/AssetbundleMapping.h"

#include <string>
#include <string_view>

namespace Assets {

class AssetbundleMappingWebGL {
public:
    static constexpr int kRequestTimeoutMillis = 5000;
    static constexpr int kReadWriteTimeoutMillis = 6000;
    static constexpr int kRetryCount = 10;
    static constexpr int kRetryIntervalMillis = 1000;
    static constexpr const char* kHotListFile = "/files.bin";
    static constexpr const char* kPcHotListFile = "/pc/files.bin";
    static constexpr const char* kSettingsBundleStem = "prefabs/base_settings";
    static constexpr const char* kFetchLog = "AssetbundleMapping.WebGLFetchHashMapping> url:";
    static constexpr const char* kListFailedError = "基础配置下载失败";
    static constexpr const char* kListFailedReport = "files.bin_download_failed:";
    static constexpr const char* kSettingsLog = "download base settings:";
    static constexpr const char* kSettingsFailedError = "基础配置下载失败!";
    static constexpr const char* kSettingsFailedReport = "base_settings_download_failed:";
    static constexpr const char* kAlertTitleKey = "hint";
    static constexpr const char* kAlertMessageKey = "download_failed";
    static constexpr const char* kAlertButtonKey = "retry";

    // Keeps `callback` as the mapping's ready callback, then fetches the list.
    static void SetupMappings(AssetbundleMapping::ReadyCallback callback);
    static void WebGlFetchHashMapping();
    static void PrepareWebGLAbConf();

    // The hot file list's URL as WebGlFetchHashMapping asks for it.
    static std::string HotListUrl();
    // Fills AbHashMapping afresh from the list's text.
    static void ReadHashMapping(std::string_view listText);
    // The settings bundle's name for the current hash table.
    static std::string SettingsBundleName();

private:
    static void ShowRetryAlert(void (*retry)());
    static void SettingsFailed(const std::string& location);
};

} // namespace Assets

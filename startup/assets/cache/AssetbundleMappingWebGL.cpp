/*
 * Builds the bundle name table and the single-file folder list for a web build from two downloads
 * made one after the other. SetupMappings stores the ready callback, the list download fills the
 * shared hash table, and that table then decides the name of the settings bundle fetched next. The
 * steps are static and pass their results through AssetbundleMapping, so a failed step can be
 * started again from the alert without arguments. The ready callback runs once the folders are
 * stored; a failure leaves the chain waiting for the alert's button.
 */
#include "startup/assets/cache/AssetbundleMappingWebGL.h"

#include "startup/assets/cache/BundleUrl.h"
#include "startup/assets/cache/seams/AssetsCustomLog.h"
#include "startup/assets/seams/AssetsAlert.h"

#include "client/web/KWRManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/UpdatableGameConfig.h"
#include "foundation/helper/WebGLHelper.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/zipping/GZip.h"
#include "foundation/zipping/InvalidDataException.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/SettingsAsset.h"
#include "kiln/engine/net/WebRequest.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace Assets {

using KilnEngine::Debug;
using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestResult;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char kFieldSeparator = ';';
constexpr char kHashSeparator = '_';

// The list as text: gunzipped, or as it came when it is not gzip.
std::string ListText(const std::vector<uint8_t>& body) {
    // The body is tried as gzip first; InvalidDataException is taken to mean plain text, and the
    // bytes are then used unchanged. Other exceptions leave this function.
    std::string text;
    try {
        const std::vector<uint8_t> plain = Zipping::GZip::Instance()->Decompress(body);
        text.assign(plain.begin(), plain.end());
    } catch (const System::IO::InvalidDataException&) {
        text.assign(body.begin(), body.end());
    }
    if (std::string_view(text).starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
    return text;
}

KilnEngine::Ref<Manager::KWRManager> WebRequests() {
    return ManagerBuilder::Get<Manager::KWRManager>();
}

// The single-file folders of an open settings bundle, or nothing.
std::optional<std::optional<std::vector<std::string>>> ReadFolders(KilnEngine::AssetBundle& bundle) {
    using ConfigAsset = KilnEngine::SettingsAsset<UpdatableGameConfig>;
    // Two levels of optional keep two cases apart: the outer one is empty when the configuration
    // can't be read, while the inner one is the configuration's own SingleFileAbPathes, which may
    // be unset and still counts as success.
    if (!bundle.Contains(AssetbundleMapping::kGameConfigAssetName)) return std::nullopt;
    KilnEngine::Ref<ConfigAsset> config = bundle.LoadAsset<ConfigAsset>(AssetbundleMapping::kGameConfigAssetName);
    if (!config) return std::nullopt;
    return config->value().SingleFileAbPathes;
}

} // namespace

void AssetbundleMappingWebGL::SetupMappings(AssetbundleMapping::ReadyCallback callback) {
    // Stored before the fetch because the chain ends in InvokeReady and the retry button carries
    // no callback: it must still be there after several failed rounds.
    AssetbundleMapping::SetReadyCallback(std::move(callback));
    WebGlFetchHashMapping();
}

std::string AssetbundleMappingWebGL::HotListUrl() {
    std::string url = AppConst::GetWebGlCDNStreamingAssetURL() + "/" + KilnEngine::Application::version() + "/" +
                      AppConst::RemoteHotVer().value_or("");
    // For version 1.2.0 and hot version 57 the part behind the base is /1.2.0/57/files.bin, or
    // /1.2.0/57/pc/files.bin when both the PC-asset switch and the DXT5 check hold.
    url += AppConst::IsWebGlHasPcAssets && WebGLHelper::IsDXT5Platform() ? kPcHotListFile : kHotListFile;
    return BundleUrl::ForRequest(url);
}

void AssetbundleMappingWebGL::WebGlFetchHashMapping() {
    const std::string url = HotListUrl();
    Debug::Log(kFetchLog + url);
    KilnEngine::Ref<Manager::KWRManager> web = WebRequests();
    auto done = [url](std::shared_ptr<WebRequest> request) {
        if (!request || request->result() != WebRequestResult::Success || !request->downloadHandler()) {
            Debug::LogError(kListFailedError);
            Seams::AssetsCustomLog::DoCustomLog(kListFailedReport + url);
            ShowRetryAlert(&AssetbundleMappingWebGL::WebGlFetchHashMapping);
            return;
        }
        // The table must be filled before PrepareWebGLAbConf, which looks up the settings bundle's
        // suffix in it.
        ReadHashMapping(ListText(request->downloadHandler()->data()));
        PrepareWebGLAbConf();
    };
    if (!web) {
        Debug::LogError("AssetbundleMapping.WebGLFetchHashMapping> no web-request manager");
        // A missing manager takes the same path as a failed download, so the retry alert still
        // shows.
        done(nullptr);
        return;
    }
    web->Get(url, done, kRequestTimeoutMillis, kReadWriteTimeoutMillis, kRetryCount, kRetryIntervalMillis);
}

void AssetbundleMappingWebGL::ReadHashMapping(std::string_view listText) {
    std::unordered_map<std::string, std::string>& hashes = AssetbundleMapping::AbHashMapping();
    hashes.clear();
    size_t start = 0;
    while (start <= listText.size()) {
        size_t end = listText.find('\n', start);
        if (end == std::string_view::npos) end = listText.size();
        std::string_view line = listText.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const size_t first = line.find(kFieldSeparator);
        if (first == std::string_view::npos) continue;
        std::string_view field = line.substr(first + 1);
        field = field.substr(0, field.find(kFieldSeparator));
        if (!field.ends_with(AssetbundleMapping::kBundleExtension)) continue;
        const size_t cut = field.rfind(kHashSeparator);
        // A field without an underscore has no suffix to cut off, and one whose last underscore
        // comes first would give an empty key; neither is stored.
        if (cut == std::string_view::npos || cut == 0) continue;
        hashes[std::string(field.substr(0, cut))] = std::string(field.substr(cut + 1));
    }
}

std::string AssetbundleMappingWebGL::SettingsBundleName() {
    const std::unordered_map<std::string, std::string>& hashes = AssetbundleMapping::AbHashMapping();
    auto found = hashes.find(kSettingsBundleStem);
    if (found != hashes.end() && !found->second.empty()) {
        // The stored suffix already ends in .ab, so a suffix of 3f2a.ab gives
        // prefabs/base_settings_3f2a.ab.
        return std::string(kSettingsBundleStem) + kHashSeparator + found->second;
    }
    return AssetbundleMapping::kSettingsBundleName;
}

void AssetbundleMappingWebGL::PrepareWebGLAbConf() {
    const std::string name = SettingsBundleName();
    std::string location;
    try {
        location = AssetbundleMapping::GetBundleLoadPath(name);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("AssetbundleMapping.PrepareWebGLAbConf> ") + error.what());
        SettingsFailed(name);
        return;
    }
    Debug::Log(kSettingsLog + location);
    auto done = [location](KilnEngine::Ref<KilnEngine::AssetBundle> bundle) {
        if (!bundle) {
            SettingsFailed(location);
            return;
        }
        const auto folders = ReadFolders(*bundle);
        // The folders were copied out above, so the bundle can go before the result is looked at,
        // on success and failure alike.
        bundle->Unload(true);
        if (!folders) {
            Debug::LogError(std::string("AssetbundleMapping.PrepareWebGLAbConf> the settings bundle \"") + location +
                            "\" holds no readable " + AssetbundleMapping::kGameConfigAssetName);
            SettingsFailed(location);
            return;
        }
        AssetbundleMapping::SetSingleFileFolders(*folders);
        AssetbundleMapping::InvokeReady();
    };
    // The engine opens one bundle of a name at a time: a copy held open
    // already is read in place and left open.
    if (KilnEngine::Ref<KilnEngine::AssetBundle> open = KilnEngine::AssetBundle::FindLoaded(AssetbundleMapping::kSettingsBundleName)) {
        // An open copy without a readable configuration is no failure yet: the code goes on to the
        // download.
        const auto folders = ReadFolders(*open);
        if (folders) {
            AssetbundleMapping::SetSingleFileFolders(*folders);
            AssetbundleMapping::InvokeReady();
            return;
        }
    }
    KilnEngine::Ref<Manager::KWRManager> web = WebRequests();
    if (!web) {
        Debug::LogError("AssetbundleMapping.PrepareWebGLAbConf> no web-request manager");
        SettingsFailed(location);
        return;
    }
    web->GetAssetBundle(BundleUrl::ForRequest(location), done, kRequestTimeoutMillis, kReadWriteTimeoutMillis,
                        kRetryCount, kRetryIntervalMillis);
}

// Gets the plain bundle name when no load path could be worked out, otherwise the location that
// failed. The button starts at PrepareWebGLAbConf, so the hash table already read is kept.
void AssetbundleMappingWebGL::SettingsFailed(const std::string& location) {
    ShowRetryAlert(&AssetbundleMappingWebGL::PrepareWebGLAbConf);
    Seams::AssetsCustomLog::DoCustomLog(kSettingsFailedReport + location);
    Debug::LogError(kSettingsFailedError);
}

void AssetbundleMappingWebGL::ShowRetryAlert(void (*retry)()) {
    Seams::AssetsAlert::ShowAlert(BootDbc::GetUILang(kAlertTitleKey), BootDbc::GetUILang(kAlertMessageKey),
                                  BootDbc::GetUILang(kAlertButtonKey), System::Action<>(retry), std::nullopt, nullptr,
                                  false);
}

} // namespace Assets

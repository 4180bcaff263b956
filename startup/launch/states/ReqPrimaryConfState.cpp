/*
 * Gets a configuration list either from the saved state or over the network, applies it and moves
 * on. Both routes end in ApplyConfigs followed by NextStep, an order that matters because NextStep
 * collects its hosts from the settings just applied. On the network route RequestConfigFile leads
 * to OnConfigFileAnswer, and a failure there shows an alert whose button starts RequestConfigFile
 * again. There is no limit on these rounds, and m_RequestSerial lets only the newest request's
 * answer count.
 */
#include "startup/launch/states/ReqPrimaryConfState.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "foundation/manager/SaveManager.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/UpdateUI.h"
#include "startup/launch/seams/AssetsPreparation.h"
#include "startup/launch/states/CheckHotUpdateState.h"
#include "startup/launch/states/GotoLuaState.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/engine/Debug.h"

#include <exception>
#include <memory>
#include <utility>

namespace Launch {

namespace {

using KilnEngine::Ref;
using Networking::HttpResult;

std::string Text(const char* key) { return BootDbc::GetUILang(key); }

// Converts to the seconds telemetry is given: 1500 ms becomes 1.5.
float Seconds(const HttpResult& result) { return static_cast<float>(result.DurationMillis) / 1000.0f; }

// Leaves out unset and empty addresses, so the pre-resolve list holds no blank entries.
void AddUrl(std::vector<std::string>& urls, const std::optional<std::string>& url) {
    if (url && !url->empty()) urls.push_back(*url);
}

} // namespace

void ReqPrimaryConfState::Enter() {
    Entered(true);
    if (Ref<UpdateUI> ui = UI()) {
        ui->ShowTips(Text(kRequestingKey), true);
        ui->ShowCustomService();
    }
    // Review is tested before the whitelist, so it wins when both hold. Both return early and so
    // bypass the saved configurations, which belong to the normal mode.
    if (AppConst::IsReviewing()) {
        RequestConfigFile(AppConst::ReviewPrimaryConfFileName, AppConst::HttpDnsMode);
        return;
    }
    if (AppConst::IsWhitelistTesting()) {
        RequestConfigFile(AppConst::TestPrimaryConfFileName, AppConst::HttpDnsMode);
        return;
    }
    Manager::SaveManager& saves = *Manager::SaveManager::Instance();
    const std::shared_ptr<RemoteVersion> saved = saves.VersionSaved();
    const std::shared_ptr<RemoteVersion> remote = AppConst::RemoteVer();
    // Both records must exist for the comparison to count. With cfg_ver 7 in both, the saved list
    // can serve; with 7 saved and 8 current, the request below is made.
    if (saved && remote && saved->cfg_ver == remote->cfg_ver) {
        const std::optional<RemoteConfigList>& configs = saves.PrimaryConfigsSaved();
        // A matching version says nothing when no configuration was ever saved.
        if (configs && !configs->empty()) {
            ApplyConfigs(*configs);
            NextStep();
            return;
        }
    }
    RequestConfigFile(AppConst::PrimaryConfFileName, AppConst::HttpDnsMode);
}

void ReqPrimaryConfState::GotoLuaAfterAssets() {
    // The transition waits for the preparation's callback.
    Seams::AssetsPreparation::Prepare(Guard<>([this] { Transit<GotoLuaState>(); }));
}

// ---- Request ----

void ReqPrimaryConfState::RequestConfigFile(const std::string& file, bool httpDnsMode) {
    // Raising the number makes every earlier request stale at once, so a slow first answer can't
    // apply its configuration or raise a second alert after a retry has begun.
    const uint64_t serial = ++m_RequestSerial;
    std::string path;
    try {
        path = AppConst::GetPrimaryConfDownloadPath(file);
    } catch (...) {
        const std::string reason = System::DescribeException(std::current_exception());
        KilnEngine::Debug::LogError(kNoPathLog + reason);
        // A path that can't be built is reported as an answer, so the player gets the same alert
        // and retry as for a network failure. Only Err is filled in; the route taken depends on
        // the default value of OK.
        HttpResult failed;
        failed.Err = reason;
        OnConfigFileAnswer(file, failed);
        return;
    }
    if (Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoReqPrimaryConfBegin(path);
    // The file name and number are captured by value, since the answer may come after this call
    // has returned.
    Networking::HttpHelper::GetTextParallel(
        AppConst::SortedWebAddr(), path, Guard<const HttpResult&>([this, file, serial](const HttpResult& result) {
            if (serial != m_RequestSerial) return;
            OnConfigFileAnswer(file, result);
        }),
        AppConst::HttpRequestTimeoutMillis, AppConst::HttpReadWriteTimeoutMillis, httpDnsMode);
}

void ReqPrimaryConfState::OnConfigFileAnswer(const std::string& file, const HttpResult& result) {
    const float seconds = Seconds(result);
    // Logged whenever there is error text, whether or not the request succeeded in the end.
    if (!result.Err.empty()) Manager::ReportManager::DoCatchLog(result.Err);
    Ref<Manager::ReportManager> telemetry = ReportMgr();
    if (telemetry) telemetry->DoDownload(result.OK, seconds, result.Size, result.Host, result.Ip, result.Url);
    if (!result.OK) {
        if (telemetry) telemetry->DoReqPrimaryConfEnd(result.Url, false, seconds, result.Err);
        ShowRetryAlert(kNetAbnormalKey, file);
        return;
    }
    // Read when the answer arrives; it decides both which shapes of JSON are accepted and whether
    // the list is saved.
    const bool reviewOrTest = AppConst::IsReviewing() || AppConst::IsWhitelistTesting();
    std::optional<RemoteConfigList> configs = ParseConfigs(result.Text, reviewOrTest);
    // Success here means the download worked. Text that does not parse is reported as well,
    // through its own event below.
    if (telemetry) telemetry->DoReqPrimaryConfEnd(result.Url, true, seconds, std::string());
    if (!configs) {
        if (telemetry) telemetry->DoParsePrimaryConfFailed(result.Url, result.Text);
        ShowRetryAlert(kParseFailedKey, file);
        return;
    }
    // Applied before saving because the save moves the list out of configs.
    ApplyConfigs(*configs);
    // The review and test configurations are for this run only.
    if (!reviewOrTest) Manager::SaveManager::Instance()->set_PrimaryConfigsSaved(std::move(configs));
    NextStep();
}

void ReqPrimaryConfState::ShowRetryAlert(const char* messageKey, const std::string& file) {
    // The button asks for the same file, so a review or test run stays with its own configuration.
    // The name is copied into the callback, which runs long after this call.
    UpdateHelper::ShowAlert(Text(kHintKey), Text(messageKey), Text(kConfirmKey),
                            Guard<>([this, file] { RequestConfigFile(file, false); }), std::nullopt,
                            System::Action<>(), false);
}

// ---- Parse and apply ----

std::optional<RemoteConfigList> ReqPrimaryConfState::ParseConfigs(std::string_view text, bool singleOnly) {
    System::Json::ordered_json value;
    try {
        value = System::Json::ParseValue(text);
    } catch (...) {
        return std::nullopt;
    }
    // With singleOnly set an array skips this block and is refused by the object check below.
    if (!singleOnly && value.is_array()) {
        try {
            RemoteConfigList list = System::Json::FromJson<RemoteConfigList>(value);
            bool whole = true;
            // One null entry refuses the whole list, because ApplyConfigs dereferences the front
            // entry without a check. For three entries with the second null, whole goes true,
            // false, false. An empty array passes and gives an empty list.
            for (const std::shared_ptr<RemoteConfig>& config : list) whole = whole && config != nullptr;
            if (whole) return list;
        } catch (...) {
            // Not a list of configurations; nor, being an array, one configuration.
        }
        return std::nullopt;
    }
    // Refuses numbers, strings and null, and also arrays when only a single configuration is
    // allowed.
    if (!value.is_object()) return std::nullopt;
    try {
        // Wrapped in a list of one, so callers handle a single configuration and a list alike.
        return RemoteConfigList{std::make_shared<RemoteConfig>(System::Json::FromJson<RemoteConfig>(value))};
    } catch (...) {
        return std::nullopt;
    }
}

void ReqPrimaryConfState::ApplyConfigs(const RemoteConfigList& configs) {
    AppConst::RemoteConfigs = configs;
    if (!configs.empty()) {
        const int32_t regionId = AppConst::RegionId();
        // Region id 0 takes the first entry, while region id 3 calls ResetRemoteConf(3). The list
        // is already stored in AppConst at this point.
        if (regionId <= 0) {
            configs.front()->ToRemoteConf();
        } else {
            AppConst::ResetRemoteConf(regionId);
        }
    }
    // Runs for an empty list too, in which case it follows the settings already in force.
    Foundation::Seams::LogPanelSwitch::SetLogEnable(AppConst::DebugMode());
}

// Reads the current AppConst values, so it has to be called after ApplyConfigs. Repeated addresses
// are kept.
std::vector<std::string> ReqPrimaryConfState::PreResolveUrls() {
    std::vector<std::string> urls;
    AddUrl(urls, AppConst::BugReportURL());
    for (const std::string& server : AppConst::LoginServers()) AddUrl(urls, server);
    AddUrl(urls, AppConst::SocialServer());
    AddUrl(urls, AppConst::PlaybackAddr());
    AddUrl(urls, AppConst::VideoAddr());
    return urls;
}

void ReqPrimaryConfState::NextStep() {
    // The hosts are handed over before the transition, while this state is still the one running.
    Networking::HttpHelper::SetPreResolveHosts(PreResolveUrls());
    Transit<CheckHotUpdateState>();
}

} // namespace Launch

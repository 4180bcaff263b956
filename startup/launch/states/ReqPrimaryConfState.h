#pragma once
// Launch::ReqPrimaryConfState: obtains and applies the region's primary
// configuration, then moves on to the hot-update check.
//
// Entering: the tips line shows "configuration_requesting" and the
// customer-service button gets its chance (UpdateUI::ShowCustomService).
// Under store review "primary_conf_review.bin" is fetched, on a whitelisted
// test device "primary_conf_test.bin" (each one configuration, never saved).
// Otherwise a saved version record whose cfg_ver equals the current record's
// means the saved configurations are still right: they are applied without a
// request. With no saved configuration at all that shortcut would leave the
// launcher without one, so the state fetches "primary_conf.bin" instead (a
// list of configurations, or a single one), which it also does when the
// versions differ or nothing is saved; a fetched list is saved.
//
// The fetch asks every sorted web address at once. A failure, and a text that
// is no configuration, show the alert whose one button fetches the same file
// again without HTTP-DNS (an empty address list fails the same way).
//
// Applying: the list becomes AppConst::RemoteConfigs; the first one becomes
// current when the region id is 0 or less, else the region's one
// (AppConst::ResetRemoteConf); an empty list leaves the current one. Then the
// debug log panel follows the new DebugMode, the service hosts (bug report,
// login servers, social server, playback, video) are pre-resolved, and the
// machine moves to CheckHotUpdateState. Main thread only.

#include "startup/launch/LaunchState.h"

#include "client/networking/HttpResult.h"
#include "foundation/config/RemoteConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Launch {

class ReqPrimaryConfState : public LaunchState {
    FSMING_TYPE_NAME(ReqPrimaryConfState, "Launch.ReqPrimaryConfState")

public:
    // Launcher text keys.
    static constexpr const char* kRequestingKey = "configuration_requesting";
    static constexpr const char* kHintKey = "hint";
    static constexpr const char* kNetAbnormalKey = "net_abnormal";
    static constexpr const char* kParseFailedKey = "parse_config_failed";
    static constexpr const char* kConfirmKey = "confirm";
    static constexpr const char* kNoPathLog = "ReqPrimaryConfState.RequestConfigFile> ";

    void Enter();

    // The way to the hand-over once the assets are prepared, past the
    // hot-update check (no caller in the launcher).
    void GotoLuaAfterAssets();

    // The configuration text read as the mode allows: with `singleOnly` off a
    // JSON array of configurations, else (or when that fails) one
    // configuration as a list of one. Nullopt for anything else, an empty
    // text, JSON null and a list holding null included.
    static std::optional<RemoteConfigList> ParseConfigs(std::string_view text, bool singleOnly);
    // Makes the list current (see the header comment).
    static void ApplyConfigs(const RemoteConfigList& configs);
    // The service addresses to pre-resolve, in order, empty ones left out.
    static std::vector<std::string> PreResolveUrls();

private:
    void RequestConfigFile(const std::string& file, bool httpDnsMode);
    void OnConfigFileAnswer(const std::string& file, const Networking::HttpResult& result);
    void ShowRetryAlert(const char* messageKey, const std::string& file);
    void NextStep();

    // Answers of an earlier request (before a retry or a new entry) are dropped.
    uint64_t m_RequestSerial = 0;
};

} // namespace Launch

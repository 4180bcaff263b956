/*
 * Answers questions about the game's settings from static state: a version record, the current
 * RemoteConfig, saved region data and plain switches. Configuration getters go through FromConf,
 * so they read the current configuration at call time and give a fallback when there is none.
 * ResetRemoteConf picks an entry of RemoteConfigs and has it apply itself; set_RemoteConf installs
 * a configuration and clears the lists derived from the old one. Those lists and the white and
 * boss sets are built on first read and returned by reference. The state has no lock, so a setter
 * must not overlap with readers on other threads.
 */
#include "foundation/config/AppConst.h"

#include "foundation/config/BuildSecrets.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "foundation/config/seams/SavedSettings.h"
#include "foundation/helper/Util.h"
#include "foundation/saving/GamePlayerPrefs.h"
#include "kiln/base/Guid.h"
#include "kiln/base/StringUtil.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Application.h"
#include "sdk/core/BrennLogger.h"

#include <algorithm>

namespace {

// Null and empty count the same, so an address configured as "" is treated as not set.
bool IsNullOrEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

// T is taken from the fallback, which is why callers pass a typed OptionalText() or OptionalList()
// instead of std::nullopt. The result is returned by value, so it stays valid after the
// configuration is replaced.
template <class T, class Get>
T FromConf(Get get, T fallback) {
    const std::shared_ptr<RemoteConfig> conf = AppConst::RemoteConf();
    return conf ? get(*conf) : fallback;
}

Foundation::Seams::ISavedSettings& Saves() {
    return Foundation::Seams::SavedSettings::Current();
}

} // namespace

// ---- Version record ----

std::shared_ptr<RemoteVersion> AppConst::RemoteVer() {
    // The flag, not the pointer, tells whether a record was made. A null stored through
    // set_RemoteVer therefore stays null and isn't replaced by a default record, which is why the
    // getters below check for it.
    if (!s_RemoteVerMade) {
        s_RemoteVerMade = true;
        s_RemoteVer = std::make_shared<RemoteVersion>(KilnEngine::Application::version());
    }
    return s_RemoteVer;
}

void AppConst::set_RemoteVer(std::shared_ptr<RemoteVersion> value) {
    s_RemoteVerMade = true;
    s_RemoteVer = std::move(value);
}

std::optional<std::string> AppConst::RemoteHotVer() {
    auto version = RemoteVer();
    return version ? version->hot_ver : std::nullopt;
}

std::optional<std::string> AppConst::UpgradeAddr() {
    auto version = RemoteVer();
    return version ? version->upgrade_addr : std::nullopt;
}

bool AppConst::IsReviewing() {
    auto version = RemoteVer();
    return version && version->IsReviewing();
}

// Not a plain read: the record's test has a side effect that CanResetRegion has to order around.
bool AppConst::IsWhitelistTesting() {
    auto version = RemoteVer();
    return version && version->IsWhitelistTesting();
}

std::shared_ptr<RemoteVersion> AppConst::GetLocalVersion() {
    return Saves().GetVersionSaved();
}

// ---- The current configuration ----

std::shared_ptr<RemoteConfig> AppConst::RemoteConf() {
    return s_RemoteConfig;
}

void AppConst::set_RemoteConf(std::shared_ptr<RemoteConfig> value) {
    s_RemoteConfig = std::move(value);
    // A list stored through set_SortedWebAddr is dropped too, so it has to be set after the
    // configuration. References returned earlier by LoginServers or SortedWebAddr end here.
    s_LoginServers.reset();
    s_SortedWebAddr.reset();
}

// An unset or empty list, or an id of 0 or below, leaves the current configuration in place.
void AppConst::ResetRemoteConf(int32_t regionId) {
    if (!RemoteConfigs || RemoteConfigs->empty() || regionId <= 0) return;
    // Copied first: applying may run code that replaces the list.
    const RemoteConfigList configs = *RemoteConfigs;
    std::shared_ptr<RemoteConfig> chosen;
    // A sole entry is taken whatever its region id is.
    if (configs.size() == 1) {
        chosen = configs.front();
    } else {
        auto match = std::find_if(configs.begin(), configs.end(),
                                  [regionId](const auto& conf) { return conf && conf->region_id == regionId; });
        // With regions 1, 2 and 3, asking for 2 takes the second entry and asking for 9 takes the
        // first, so an unknown region still gets a configuration.
        chosen = match != configs.end() ? *match : configs.front();
    }
    // A null entry of a hand-made list has nothing to apply.
    if (chosen) chosen->ToRemoteConf();
}

bool AppConst::IsBuildForAbroad() {
    return FromConf([](const RemoteConfig& c) { return c.is_abroad; }, false);
}
bool AppConst::AdMode() {
    return FromConf([](const RemoteConfig& c) { return c.ad_mode; }, false);
}
bool AppConst::CanSkipGuide() {
    return FromConf([](const RemoteConfig& c) { return c.can_skip_guide; }, false);
}
bool AppConst::PayMode() {
    return FromConf([](const RemoteConfig& c) { return c.pay_mode; }, false);
}
bool AppConst::ReportMode() {
    return FromConf([](const RemoteConfig& c) { return c.report_mode; }, false);
}
bool AppConst::DebugMode() {
    return FromConf([](const RemoteConfig& c) { return c.debug_mode; }, false);
}

// The log panel and the logger are switched even when there is no configuration to hold the value;
// DebugMode then still reads false.
void AppConst::set_DebugMode(bool value) {
    if (auto conf = RemoteConf()) conf->debug_mode = value;
    Foundation::Seams::LogPanelSwitch::SetLogEnable(value);
    Wendal::Cross::Impl::BrennLogger::OpenLog(value);
}

bool AppConst::DevelopMode() {
    return FromConf([](const RemoteConfig& c) { return c.develop_mode; }, false);
}

// Without a configuration the value is dropped, and DevelopMode keeps reading false.
void AppConst::set_DevelopMode(bool value) {
    if (auto conf = RemoteConf()) conf->develop_mode = value;
}

bool AppConst::GMMode() {
    return FromConf([](const RemoteConfig& c) { return c.gm_mode; }, false);
}
bool AppConst::GuideMode() {
    return FromConf([](const RemoteConfig& c) { return c.guide_mode; }, false);
}
bool AppConst::SdkMode() {
    return FromConf([](const RemoteConfig& c) { return c.sdk_mode; }, false);
}
// The three download timeouts fall back to RemoteConfig's own defaults rather than 0, so they have
// a usable value before a configuration is set.
int32_t AppConst::DownloadNoSpeedTimeoutMillis() {
    return FromConf([](const RemoteConfig& c) { return c.download_nospeed_timeout_millis; },
                    RemoteConfig::kDefaultDownloadNoSpeedTimeoutMillis);
}
int32_t AppConst::DownloadRequestTimeoutMillis() {
    return FromConf([](const RemoteConfig& c) { return c.download_request_timeout_millis; },
                    RemoteConfig::kDefaultDownloadRequestTimeoutMillis);
}
int32_t AppConst::DownloadReadWriteTimeoutMillis() {
    return FromConf([](const RemoteConfig& c) { return c.download_readwrite_timeout_millis; },
                    RemoteConfig::kDefaultDownloadReadWriteTimeoutMillis);
}

using OptionalText = std::optional<std::string>;

OptionalText AppConst::BugReportURL() {
    return FromConf([](const RemoteConfig& c) { return c.bug_report_url; }, OptionalText());
}
OptionalText AppConst::BuyCheckUrl() {
    return FromConf([](const RemoteConfig& c) { return c.buy_check_url; }, OptionalText());
}
OptionalText AppConst::OutNoticeAddr() {
    return FromConf([](const RemoteConfig& c) { return c.out_notice_addr; }, OptionalText());
}
OptionalText AppConst::CommunityAddr() {
    return FromConf([](const RemoteConfig& c) { return c.community_addr; }, OptionalText());
}
OptionalText AppConst::PlaybackAddr() {
    return FromConf([](const RemoteConfig& c) { return c.playback_addr; }, OptionalText());
}
OptionalText AppConst::SocialBucket() {
    return FromConf([](const RemoteConfig& c) { return c.social_bucket; }, OptionalText());
}
OptionalText AppConst::SocialEndpoint() {
    return FromConf([](const RemoteConfig& c) { return c.social_endpoint; }, OptionalText());
}
OptionalText AppConst::SocialServer() {
    return FromConf([](const RemoteConfig& c) { return c.social_server; }, OptionalText());
}

// Writes into the current configuration object, so the value is gone once another one is
// installed.
void AppConst::set_SocialServer(std::optional<std::string> value) {
    if (auto conf = RemoteConf()) conf->social_server = std::move(value);
}

OptionalText AppConst::SocialVideoAddr() {
    return FromConf([](const RemoteConfig& c) { return c.social_video_addr; }, OptionalText());
}
OptionalText AppConst::UIDSaveAddr() {
    return FromConf([](const RemoteConfig& c) { return c.uid_save_addr; }, OptionalText());
}
OptionalText AppConst::VideoAddr() {
    return FromConf([](const RemoteConfig& c) { return c.video_addr; }, OptionalText());
}

using OptionalList = std::optional<std::vector<std::string>>;

OptionalList AppConst::WebAddr() {
    return FromConf([](const RemoteConfig& c) { return c.web_addr; }, OptionalList());
}
OptionalList AppConst::TimeServer() {
    return FromConf([](const RemoteConfig& c) { return c.time_server; }, OptionalList());
}

// ---- Region choice ----

bool AppConst::CanResetRegion() {
    if (IsNullOrEmpty(UIDSaveAddr())) return false;
    // In this order: the whitelist test has a side effect the review test must not trigger.
    if (IsReviewing()) return false;
    if (IsWhitelistTesting()) return false;
    // Tested last, so the whitelist test above runs even when this mode is off; moving it up would
    // skip that side effect.
    return MultiRegionMode;
}

// Two sources: the saved recent region while the region may be reset, otherwise the
// configuration's own id. 0 means that the chosen source has none.
int32_t AppConst::RegionId() {
    if (CanResetRegion()) return RecentRegionId();
    return FromConf([](const RemoteConfig& c) { return c.region_id; }, 0);
}

// Writes to the same source that RegionId reads, so a value set here is the one read back while
// CanResetRegion keeps its answer. A value of 0 or below is ignored on the saved path but stored
// on the configuration path.
void AppConst::set_RegionId(int32_t value) {
    if (CanResetRegion()) {
        set_RecentRegionId(value);
    } else if (auto conf = RemoteConf()) {
        conf->region_id = value;
    }
}

int32_t AppConst::RecentRegionId() {
    const std::optional<RegionSaved> saved = Saves().GetRegionSaved();
    return saved ? saved->recent_region_id : 0;
}

void AppConst::set_RecentRegionId(int32_t value) {
    if (value <= 0) return;
    // The whole record is read, changed and written back, so the UID map in it survives.
    RegionSaved saved = Saves().GetRegionSaved().value_or(RegionSaved{});
    saved.recent_region_id = value;
    Saves().SetRegionSaved(saved);
}

// Gives 0 for an empty uid, for no saved data and for a uid that isn't in the map, so callers need
// only one test for "unknown".
int32_t AppConst::GetRegionIdByUID(std::string_view uid) {
    if (uid.empty()) return 0;
    const std::optional<RegionSaved> saved = Saves().GetRegionSaved();
    if (!saved || !saved->uid_to_region_id) return 0;
    auto found = saved->uid_to_region_id->find(std::string(uid));
    return found != saved->uid_to_region_id->end() ? found->second : 0;
}

// Also makes the region the recent one, in the same write. Saving region 3 for a uid makes both
// GetRegionIdByUID for it and RecentRegionId give 3.
void AppConst::SetRegionIdByUID(std::string_view uid, int32_t regionId) {
    if (regionId <= 0 || uid.empty()) return;
    RegionSaved saved = Saves().GetRegionSaved().value_or(RegionSaved{});
    saved.recent_region_id = regionId;
    // The map is optional in the saved record and has to exist before the entry is written.
    if (!saved.uid_to_region_id) saved.uid_to_region_id.emplace();
    (*saved.uid_to_region_id)[std::string(uid)] = regionId;
    Saves().SetRegionSaved(saved);
}

// Unlike ResetRemoteConf this has no fallback: a single entry counts only when its id matches.
bool AppConst::RegionExists(int32_t regionId) {
    if (regionId <= 0 || !RemoteConfigs) return false;
    return std::any_of(RemoteConfigs->begin(), RemoteConfigs->end(),
                       [regionId](const auto& conf) { return conf && conf->region_id == regionId; });
}

// ---- Derived lists ----

const std::vector<std::string>& AppConst::LoginServers() {
    // An empty result is cached as well, so the text is parsed once per configuration.
    if (!s_LoginServers) {
        std::vector<std::string> servers;
        const OptionalText value = FromConf([](const RemoteConfig& c) { return c.login_server; }, OptionalText());
        if (!IsNullOrEmpty(value)) {
            std::vector<std::string> paired;
            for (const std::string& entry : System::StringUtil::Split(*value, ';')) {
                const std::vector<std::string> parts = System::StringUtil::Split(entry, '#');
                // The plain name goes in with or without a '#' part. This relies on Split giving
                // at least one part for an empty entry.
                servers.push_back(parts.front());
                if (parts.size() >= 2) paired.push_back(parts[0] + "#" + parts[1]);
            }
            // Pairs follow all the plain names: "a#1;b;c#2#x" gives a, b, c, a#1, c#2. Anything
            // after a second '#' is left out.
            servers.insert(servers.end(), paired.begin(), paired.end());
        }
        s_LoginServers = std::move(servers);
    }
    return *s_LoginServers;
}

const std::vector<std::string>& AppConst::SortedWebAddr() {
    // Starts in the configuration's order, since nothing is sorted here. A missing list becomes an
    // empty one.
    if (!s_SortedWebAddr) s_SortedWebAddr = WebAddr().value_or(std::vector<std::string>{});
    return *s_SortedWebAddr;
}

// Null makes the next read refill the list from WebAddr, while an empty list is kept as it is.
void AppConst::set_SortedWebAddr(std::optional<std::vector<std::string>> value) {
    s_SortedWebAddr = std::move(value);
}

// ---- White and boss lists ----

AppConst::StringSet AppConst::BuildEntrySet(const std::optional<std::vector<std::string>>& entries) {
    StringSet set;
    if (!entries) return set;
    for (const std::string& entry : *entries) {
        const std::vector<std::string> parts = System::StringUtil::Split(entry, ':');
        // The second field is the id when there is one: "name:42" and "42" both give 42, and
        // "a:b:c" gives b. Duplicates merge in the set.
        set.insert(parts.size() >= 2 ? parts[1] : entry);
    }
    return set;
}

const AppConst::StringSet& AppConst::BosslistSet() {
    // Built from BossList once; assigning BossList later doesn't change a set that already exists.
    if (!s_BosslistSet) s_BosslistSet = BuildEntrySet(BossList);
    return *s_BosslistSet;
}

// Null and empty are ignored, so this can replace the set but not clear it.
void AppConst::set_BosslistSet(const std::optional<StringSet>& value) {
    if (value && !value->empty()) s_BosslistSet = value;
}

const AppConst::StringSet& AppConst::WhitelistSet() {
    // Cached in the same way as the boss set, so Whitelist has to be filled before the first
    // lookup.
    if (!s_WhitelistSet) s_WhitelistSet = BuildEntrySet(Whitelist);
    return *s_WhitelistSet;
}

void AppConst::set_WhitelistSet(const std::optional<StringSet>& value) {
    if (value && !value->empty()) s_WhitelistSet = value;
}

// Not a pure query: each call overwrites IsBossMode, so it reflects the last uid asked about, and
// an empty uid turns it off.
bool AppConst::IsInBosslist(std::string_view uId) {
    IsBossMode = !uId.empty() && BosslistSet().contains(std::string(uId));
    return IsBossMode;
}

bool AppConst::IsInWhitelist(std::string_view deviceId) {
    return !deviceId.empty() && WhitelistSet().contains(std::string(deviceId));
}

// ---- Server time ----

int32_t AppConst::UtcNow() {
    // A value of 0 or below means that no time was set, and the helper's clock is used. A set
    // value is returned unchanged until the next set.
    return s_UtcNow > 0 ? s_UtcNow : Helper::Util::GetUtcNow();
}

void AppConst::set_UtcNow(int32_t value) {
    s_UtcNow = value;
}

int64_t AppConst::UtcNowMillis() {
    constexpr int64_t kMillisPerSecond = 1000;
    // Widened before multiplying: 1,700,000,000 seconds times 1000 doesn't fit in 32 bits. A set
    // time has whole-second precision here.
    return s_UtcNow > 0 ? int64_t{s_UtcNow} * kMillisPerSecond : Helper::Util::GetUtcNowMillis();
}

// ---- Keys ----

std::string AppConst::BCode1() {
    return BuildSecrets::Current().Code1;
}

std::string AppConst::BCodeBackup() {
    return BuildSecrets::Current().CodeBackup;
}

std::string AppConst::AbSxsd() {
    // The first part of each code, joined in this order. substr stops at the end of a shorter
    // code, so the result can be shorter than two halves.
    return BCode1().substr(0, kBundleKeyHalfLength) + BCodeBackup().substr(0, kBundleKeyHalfLength);
}

// XORs each byte with the digits, repeated as needed: with two digits, byte 2 uses the first one
// again. The digits must not be empty unless encryptKey is, because the index is taken modulo
// their count.
std::string AppConst::GetRealKey(std::string_view encryptKey) {
    const std::string& digits = BuildSecrets::Current().RealKeyDigits;
    std::string mixed(encryptKey);
    for (size_t i = 0; i < mixed.size(); ++i) {
        mixed[i] = static_cast<char>(static_cast<unsigned char>(mixed[i]) ^
                                     static_cast<unsigned char>(digits[i % digits.size()]));
    }
    // Read back as UTF-8 the way the runtime decoder does: ill-formed bytes become U+FFFD.
    std::string decoded;
    // Only a starting size: one ill-formed byte turns into the three bytes of U+FFFD, so the text
    // can grow.
    decoded.reserve(mixed.size());
    // DecodeUtf8 moves this position forward, and the loop ends through that.
    size_t pos = 0;
    while (pos < mixed.size()) System::Text::AppendUtf8(decoded, System::Text::DecodeUtf8(mixed, pos));
    return decoded;
}

// ---- Misc ----

std::string AppConst::GetHotfixCNDVersionName() {
    // An empty mapping version counts as unset and gives the application version.
    return IsNullOrEmpty(CDNMappingVersion) ? KilnEngine::Application::version() : *CDNMappingVersion;
}

std::string AppConst::GetDefaultLanguageCode() {
    // With no configuration IsBuildForAbroad is false, so the home language is the default.
    return IsBuildForAbroad() ? kAbroadLanguageCode : kHomeLanguageCode;
}

// Returns the stored id if there is one, so the id stays the same between calls. An empty stored
// id counts as missing and is replaced.
std::string AppConst::GetWebglDeviceId() {
    Saving::GamePlayerPrefs* prefs = Saving::GamePlayerPrefs::Instance();
    std::optional<std::string> id = prefs->GetString(kWebglDeviceIdKey);
    if (!IsNullOrEmpty(id)) return *id;
    std::string made = System::Guid::NewGuid().ToString();
    prefs->SetString(kWebglDeviceIdKey, made);
    // Saved before the id is returned, so the caller doesn't get one that was never written.
    prefs->Save();
    return made;
}

std::string AppConst::GetWebGlCDNStreamingAssetURL() {
    // On web builds the engine's streaming-assets location already is the URL.
    return KilnEngine::Application::streamingAssetsPath();
}

// Puts the static state back by hand, so a new static field needs a line here, or its value
// carries over from one test to the next.
void AppConst::ResetForTests() {
    UpdateMode = false;
    LuaBundleMode = false;
    ResBundleMode = false;
    MultiRegionMode = false;
    HttpDnsMode = false;
    HttpDnsRegion.reset();
    Branch = std::string(kDefaultBranch);
    IsWebGlHasPcAssets = false;
    CDNMappingVersion.reset();
    webglPlatform = WebGLPlatform::Origin;
    BuildTimestamp.reset();
    DnsTimeoutMillis = kDefaultDnsTimeoutMillis;
    HttpRequestTimeoutMillis = kDefaultHttpRequestTimeoutMillis;
    HttpReadWriteTimeoutMillis = kDefaultHttpReadWriteTimeoutMillis;
    RemoteConfigs.reset();
    Whitelist.reset();
    BossList.reset();
    MainThreadId = 0;
    SelectSrvSimulate = false;
    IsBossMode = false;
    DevelopLogicSrvName.reset();
    IsReleaseBuild = false;
    IsLuaEncrypt = false;
    IsAbEncrypt = false;
    TestDouyinDiamondPay = false;
    IsProtocolAccepted = false;
    HotFilesPublicKey.reset();
    s_BaseConfigPath.reset();
    s_RemoteVer.reset();
    // Cleared along with the pointer; otherwise RemoteVer would return null instead of building a
    // new record.
    s_RemoteVerMade = false;
    // A default configuration, not null, so getters read RemoteConfig's field defaults instead of
    // the FromConf fallbacks.
    s_RemoteConfig = std::make_shared<RemoteConfig>();
    s_LoginServers.reset();
    s_SortedWebAddr.reset();
    s_UtcNow = 0;
    s_BosslistSet.reset();
    s_WhitelistSet.reset();
    s_AppBundlePatchPath.reset();
}

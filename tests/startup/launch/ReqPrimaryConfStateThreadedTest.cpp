// The primary configuration against a loopback content server: which file
// is fetched in which mode, the saved copy and its cfg_ver shortcut, the
// region that becomes current, the alert with retry, and what follows.

#include "startup/launch/CheckAppUpgradeStateTestSupport.h"

#include "kiln/engine/SystemInfo.h"

#include <gmock/gmock.h>

#include <chrono>
#include <optional>
#include <ostream>

namespace LaunchTests {
namespace {

using Launch::ReqPrimaryConfState;
using ::testing::ElementsAre;

constexpr const char* kHotCheck = "Launch.CheckHotUpdateState";
constexpr const char* kReqPrimaryConf = "Launch.ReqPrimaryConfState";

// Three regions; the hosts only ever reach the recording HTTP-DNS service.
constexpr const char* kThreeRegions = R"([
  {"region_id":1,"bug_report_url":"http://bug.invalid/report","login_server":"http://login1.invalid:1#a;http://login2.invalid:2",
   "social_server":"http://social.invalid","playback_addr":"","video_addr":"http://video.invalid/v","debug_mode":true},
  {"region_id":2,"bug_report_url":"http://bug2.invalid/report"},
  {"region_id":3}
])";

// Lets a test spell out just the members that matter to it. The text must be valid JSON for
// RemoteVersion, since the parse result is used unchecked.
std::shared_ptr<RemoteVersion> Version(const char* json) {
    return std::make_shared<RemoteVersion>(System::Json::Parse<RemoteVersion>(json));
}

// Puts the machine straight into the configuration state instead of walking through the earlier
// ones. A test therefore has to set up the version record, saved copy, region and server routes
// before it calls Enter().
class ReqPrimaryConfThreaded : public VersionServerTest {
protected:
    // The cfg_ver "3" set here is also the value a saved record has to match before the saved copy
    // can be used. Tests that need review or test mode replace the whole record.
    ReqPrimaryConfThreaded() {
        // Older than the installed 1.2.3, so the hot-update check that follows skips.
        AppConst::set_RemoteVer(Version(R"({"app_ver":"1.0.0","hot_ver":"4","cfg_ver":"3"})"));
    }
    void Enter() { machine->Entry<ReqPrimaryConfState>(); }
    // Entering the hot-update check is the sign that the configuration state has finished, so
    // results are read only after this returns true.
    bool ReachedHotCheck() { return StepUntil([&] { return Entered(kHotCheck); }); }
    static Manager::SaveManager& Saves() { return *Manager::SaveManager::Instance(); }
    // Builds configurations that differ in nothing but their id. Tests use ids such as 5 and 6,
    // which the served list of 1, 2 and 3 lacks, so the id alone tells whether the saved or the
    // fetched copy was applied.
    static RemoteConfigList Regions(std::initializer_list<int> ids) {
        RemoteConfigList list;
        for (int id : ids) {
            auto config = std::make_shared<RemoteConfig>();
            config->region_id = id;
            list.push_back(config);
        }
        return list;
    }
    // Copies the current configuration and changes the region in the copy, so the other members
    // keep their values and holders of the old pointer see no change. A current configuration must
    // exist, as it is dereferenced here.
    void SetRegion(int regionId) {
        auto config = std::make_shared<RemoteConfig>(*AppConst::RemoteConf());
        config->region_id = regionId;
        AppConst::set_RemoteConf(config);
    }
    // The path as the server counts it, with the leading slash and the "/a" address part. Serve()
    // takes the address and the file separately.
    std::string FilePath(const char* file) const { return "/a/" + ConfPath(file); }
};

// Walks the whole normal path once: one request, the list published and saved, a current
// configuration chosen, the log panel switched, hosts pre-resolved, then the reports.
TEST_F(ReqPrimaryConfThreaded, FetchesAppliesSavesAndPreResolves) {
    Serve("/a", ConfPath(AppConst::PrimaryConfFileName), kThreeRegions);
    Enter();
    EXPECT_EQ(TipsText(), BootDbc::GetUILang(ReqPrimaryConfState::kRequestingKey));
    ASSERT_TRUE(ReachedHotCheck());

    EXPECT_EQ(server.RequestCount(FilePath(AppConst::PrimaryConfFileName)), 1u);
    ASSERT_TRUE(AppConst::RemoteConfigs);
    EXPECT_EQ(AppConst::RemoteConfigs->size(), 3u);
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 1) << "region 0: the first configuration";
    const std::optional<RemoteConfigList>& saved = Saves().PrimaryConfigsSaved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 3u);
    // Region 1 is the one applied and its debug_mode is true, hence a single call with true.
    EXPECT_THAT(logPanel->calls, ElementsAre(true)) << "the panel follows the new DebugMode";
    EXPECT_THAT(dns->preResolved, ElementsAre("bug.invalid", "login1.invalid", "login2.invalid", "login1.invalid",
                                              "social.invalid", "video.invalid"))
        << "bug report, login servers, social, playback (empty: left out), video";

    // The reports are checked only after settling, because reaching the next state doesn't mean
    // they have arrived.
    Settle();
    ExpectFetchRecords("request_initconfig_begin", "request_initconfig_end", ConfPath(AppConst::PrimaryConfFileName));
    EXPECT_THAT(ReportedStates(), ::testing::Contains("ReqPrimaryConfState"));
}

// regionId is the region in force before the request, applied the one expected afterwards. They
// differ when the list has no such region.
struct RegionCase {
    const char* name;
    int regionId;
    int applied;
    friend std::ostream& operator<<(std::ostream& out, const RegionCase& c) { return out << c.name; }
};

class RegionThreaded : public ReqPrimaryConfThreaded, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionThreaded, TheRegionsConfigurationBecomesCurrent) {
    const RegionCase& c = GetParam();
    // Must come before Enter(): the region of the configuration then in force decides which entry
    // of the fetched list is taken.
    SetRegion(c.regionId);
    Serve("/a", ConfPath(AppConst::PrimaryConfFileName), kThreeRegions);
    Enter();
    ASSERT_TRUE(ReachedHotCheck());
    EXPECT_EQ(AppConst::RemoteConf()->region_id, c.applied);
}

// Regions 2 and 3 find their own entry. Region 0, not chosen yet, and region 9, absent from the
// list, both fall back to the first entry, region 1.
INSTANTIATE_TEST_SUITE_P(Regions, RegionThreaded,
                         ::testing::Values(RegionCase{"none_yet", 0, 1}, RegionCase{"second", 2, 2},
                                           RegionCase{"third", 3, 3}, RegionCase{"unknown", 9, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Only cfg_ver agrees with the remote record: "3" on both sides, while app_ver is 1.2.3 against
// 1.0.0 and hot_ver 2 against 4. The shortcut must not depend on those two.
TEST_F(ReqPrimaryConfThreaded, AMatchingCfgVerUsesTheSavedCopyWithoutARequest) {
    Saves().set_VersionSaved(Version(R"({"app_ver":"1.2.3","hot_ver":"2","cfg_ver":"3"})"));
    Saves().set_PrimaryConfigsSaved(Regions({5, 6}));
    Enter();
    // Checked without stepping a frame. Waiting here would hide a request that was made after all
    // and answered quickly.
    ASSERT_TRUE(Entered(kHotCheck)) << "no request: on at once";
    EXPECT_EQ(server.RequestCount(), 0u);
    // The saved copy goes through the same region choice as a fetched one: with no region chosen,
    // the first entry, 5, is applied.
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 5);
    EXPECT_EQ(AppConst::RemoteConfigs->size(), 2u);
}

struct RequestCase {
    const char* name;
    // nullopt leaves the saved record unset, which is a different case from a record whose cfg_ver
    // doesn't match.
    std::optional<std::string> savedVersion; // JSON of the saved record
    bool configsSaved;
    friend std::ostream& operator<<(std::ostream& out, const RequestCase& c) { return out << c.name; }
};

class ConfigRequestThreaded : public ReqPrimaryConfThreaded, public ::testing::WithParamInterface<RequestCase> {};

// The shortcut needs both a record with the remote cfg_ver and a saved list. Each case takes away
// one of them and must end in exactly one request.
TEST_P(ConfigRequestThreaded, RequestsPrimaryConfWhenTheSavedCopyCantServe) {
    const RequestCase& c = GetParam();
    if (c.savedVersion) Saves().set_VersionSaved(Version(c.savedVersion->c_str()));
    if (c.configsSaved) Saves().set_PrimaryConfigsSaved(Regions({5}));
    Serve("/a", ConfPath(AppConst::PrimaryConfFileName), kThreeRegions);
    Enter();
    ASSERT_TRUE(ReachedHotCheck());
    EXPECT_EQ(server.RequestCount(FilePath(AppConst::PrimaryConfFileName)), 1u);
    // Region 1 comes from the server. The saved list holds only region 5, so a wrongly used copy
    // would show here.
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 1);
    EXPECT_EQ(Saves().PrimaryConfigsSaved()->size(), 3u) << "the fetched list replaces the saved one";
}

INSTANTIATE_TEST_SUITE_P(
    SavedState, ConfigRequestThreaded,
    ::testing::Values(RequestCase{"other_cfg_ver", std::string(R"({"cfg_ver":"2"})"), true},
                      RequestCase{"no_saved_record", std::nullopt, true},
                      // The record matches but no configuration was ever saved.
                      RequestCase{"matching_record_without_configs", std::string(R"({"cfg_ver":"3"})"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The saved record matches cfg_ver "3" and a saved copy exists, so in normal mode no request would
// be made. Under review, with review_ver equal to the installed 1.2.3, the shortcut is passed over
// and the review file is fetched.
TEST_F(ReqPrimaryConfThreaded, UnderReviewOneObjectIsAcceptedAndNotSaved) {
    AppConst::set_RemoteVer(Version(R"({"app_ver":"1.0.0","cfg_ver":"3","review_ver":"1.2.3"})"));
    Saves().set_VersionSaved(Version(R"({"cfg_ver":"3"})"));
    Saves().set_PrimaryConfigsSaved(Regions({4}));
    Serve("/a", ConfPath(AppConst::ReviewPrimaryConfFileName), R"({"region_id":8,"debug_mode":false})");
    Enter();
    ASSERT_TRUE(ReachedHotCheck());
    EXPECT_EQ(server.RequestCount(FilePath(AppConst::ReviewPrimaryConfFileName)), 1u);
    // The normal file must not be asked for as well, not even as a fallback.
    EXPECT_EQ(server.RequestCount(FilePath(AppConst::PrimaryConfFileName)), 0u);
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 8);
    ASSERT_EQ(Saves().PrimaryConfigsSaved()->size(), 1u);
    EXPECT_EQ(Saves().PrimaryConfigsSaved()->front()->region_id, 4) << "the saved copy is untouched";
    // What is on disk is still the old copy too.
    Singleton<Manager::SaveManager>::ResetForTests();
    ASSERT_TRUE(Saves().PrimaryConfigsSaved());
    EXPECT_EQ(Saves().PrimaryConfigsSaved()->front()->region_id, 4);
}

// Serves the very list that normal mode accepts. Under review it has to end in the parse alert,
// with the machine still in this state.
TEST_F(ReqPrimaryConfThreaded, UnderReviewAListIsNoConfiguration) {
    AppConst::set_RemoteVer(Version(R"({"app_ver":"1.0.0","review_ver":"1.2.3"})"));
    Serve("/a", ConfPath(AppConst::ReviewPrimaryConfFileName), kThreeRegions);
    Enter();
    ASSERT_TRUE(WaitForAlert(ReqPrimaryConfState::kParseFailedKey));
    EXPECT_TRUE(InState(kReqPrimaryConf));
}

// Test mode takes two things here: test_mode in the version record and this device's identifier in
// the whitelist. Both are set before Enter(), as they decide which file is requested.
TEST_F(ReqPrimaryConfThreaded, AWhitelistedTestDeviceFetchesTheTestConfiguration) {
    AppConst::set_WhitelistSet(AppConst::StringSet{KilnEngine::SystemInfo::deviceUniqueIdentifier()});
    AppConst::set_RemoteVer(Version(R"({"app_ver":"1.0.0","test_mode":true})"));
    Serve("/a", ConfPath(AppConst::TestPrimaryConfFileName), R"({"region_id":11})");
    Enter();
    ASSERT_TRUE(ReachedHotCheck());
    EXPECT_EQ(server.RequestCount(FilePath(AppConst::TestPrimaryConfFileName)), 1u);
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 11);
    // As under review, the single configuration is applied but not saved, so a later normal launch
    // doesn't start from test data.
    EXPECT_FALSE(Saves().PrimaryConfigsSaved());
}

TEST_F(ReqPrimaryConfThreaded, TheSortedAddressesAreAsked) {
    UseAddresses({"/a", "/b"});
    // Reverses the order given to UseAddresses, so the sorted list puts /b first.
    AppConst::set_SortedWebAddr(std::vector<std::string>{Address("/b"), Address("/a")});
    Serve("/b", ConfPath(AppConst::PrimaryConfFileName), kThreeRegions);
    // The route for /a waits 3000 ms and then fails, so a configuration of region 1 can only have
    // come from /b.
    server.Route("GET", "/a/" + ConfPath(AppConst::PrimaryConfFileName),
                 [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
                     server.Wait(std::chrono::milliseconds(3000));
                     res.status = 500;
                 });
    Enter();
    ASSERT_TRUE(ReachedHotCheck());
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 1);
}

struct FailureCase {
    const char* name;
    int status;
    const char* body;
    bool noAddresses;
    const char* messageKey;
    // The telemetry topic that must hold at least one record once the case is over. It tells a
    // failed request from a body that couldn't be read.
    const char* topic;
    friend std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }
};

class ConfigFailureThreaded : public ReqPrimaryConfThreaded, public ::testing::WithParamInterface<FailureCase> {};

// Each case runs twice over: first into the alert, then, with the server or address list repaired,
// through the alert's button to the next state.
TEST_P(ConfigFailureThreaded, EndsInTheAlertWhoseButtonRetriesWithoutHttpDns) {
    const FailureCase& c = GetParam();
    // HTTP-DNS is switched on so that the unchanged count after the retry means something. Without
    // it the count would stay the same in any case.
    UseHttpDns();
    if (c.noAddresses) AppConst::set_SortedWebAddr(std::vector<std::string>{});
    else Serve("/a", ConfPath(AppConst::PrimaryConfFileName), c.body, c.status);

    Enter();
    Ref<AlertPanel> alert = WaitForAlert(c.messageKey);
    ASSERT_TRUE(alert);
    EXPECT_EQ(ButtonText(alert), BootDbc::GetUILang(ReqPrimaryConfState::kConfirmKey));
    EXPECT_TRUE(InState(kReqPrimaryConf));
    EXPECT_FALSE(Saves().PrimaryConfigsSaved()) << "nothing half-applied is saved";
    // Taken once the alert is up, so lookups of the first attempt are already included and any
    // increase belongs to the retry.
    const int resolutions = dns->resolutions;

    // The good answer and, where needed, the address must be in place before the click, because
    // the click starts the new request.
    if (c.noAddresses) AppConst::set_SortedWebAddr(std::vector<std::string>{Address("/a")});
    Serve("/a", ConfPath(AppConst::PrimaryConfFileName), kThreeRegions);
    alert->OnPositiveClick();
    ASSERT_TRUE(ReachedHotCheck());
    EXPECT_EQ(dns->resolutions, resolutions) << "a retry never uses HTTP-DNS";
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 1);

    Settle();
    EXPECT_FALSE(CustomData(c.topic).empty()) << c.topic;
}

// No usable answer, whether status 500 or no address to ask, gives the network message. An answer
// with status 200 whose body is cut short or empty gives the parse message and its own topic.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConfigFailureThreaded,
    ::testing::Values(FailureCase{"server_error", 500, "", false, ReqPrimaryConfState::kNetAbnormalKey,
                                  "request_initconfig_end"},
                      FailureCase{"no_web_address", 200, "", true, ReqPrimaryConfState::kNetAbnormalKey,
                                  "request_initconfig_end"},
                      FailureCase{"cut_short", 200, "[{\"region_id\":1},", false,
                                  ReqPrimaryConfState::kParseFailedKey, "par_initconfig_failed"},
                      FailureCase{"empty_text", 200, "", false, ReqPrimaryConfState::kParseFailedKey,
                                  "par_initconfig_failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// "[]" counts as a configuration text, so there is no alert and the launch goes on. With no entry
// to choose from, region 7 stays in force instead of being replaced by nothing.
TEST_F(ReqPrimaryConfThreaded, AnEmptyListLeavesTheCurrentConfiguration) {
    SetRegion(7);
    const std::shared_ptr<RemoteConfig> before = AppConst::RemoteConf();
    Serve("/a", ConfPath(AppConst::PrimaryConfFileName), "[]");
    Enter();
    ASSERT_TRUE(ReachedHotCheck());
    // Compares pointers, not contents: even an equal copy put in its place would fail.
    EXPECT_EQ(AppConst::RemoteConf(), before);
    ASSERT_TRUE(AppConst::RemoteConfigs);
    // The published list does follow the server and becomes empty, although the current
    // configuration stays.
    EXPECT_TRUE(AppConst::RemoteConfigs->empty());
}

TEST_F(ReqPrimaryConfThreaded, ThePathToTheHandOverWaitsForTheAssets) {
    // Called directly on the state, without a fetch, to look at the hand-over alone. The
    // preparation is asked once and, as long as it hasn't answered, the next state must not be
    // entered.
    machine->State<ReqPrimaryConfState>().GotoLuaAfterAssets();
    EXPECT_EQ(preparation->asked, 1);
    EXPECT_FALSE(Entered("Launch.GotoLuaState"));
}

} // namespace
} // namespace LaunchTests

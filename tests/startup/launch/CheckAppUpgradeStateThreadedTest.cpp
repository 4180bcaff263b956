// The version check against a loopback content server: the record that is
// kept (plain, review, whitelist test), the sorted web addresses, the alert
// with retry for every failure, the upgrade prompt with its upgrade record,
// the removal of old packages, and the package download and install.

#include "startup/launch/CheckAppUpgradeStateTestSupport.h"

#include "startup/launch/UpgradeInfoFetch.h"

#include "kiln/engine/SystemInfo.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

namespace LaunchTests {
namespace {

namespace fs = std::filesystem;
using Launch::CheckAppUpgradeState;
using ::testing::ElementsAre;

// States are told apart by their full name strings, so these two must match the names the state
// machine reports exactly; a typo would make a wait run out instead of failing to compile.
constexpr const char* kExport = "Launch.ExportDatabaseState";
constexpr const char* kCheckAppUpgrade = "Launch.CheckAppUpgradeState";
constexpr const char* kCurrentRecord = R"({"app_ver":"1.2.3","hot_ver":"7","cfg_ver":"3"})";

// Shared fixture for the version check. A test first prepares addresses, routes and files, then
// calls Enter, because the check starts there. A passed check shows as the machine entering the
// export state, and a stopped one as an alert while the machine stays in the check state.
class CheckAppUpgradeThreaded : public VersionServerTest {
protected:
    void Enter() { machine->Entry<CheckAppUpgradeState>(); }
    CheckAppUpgradeState& State() { return machine->State<CheckAppUpgradeState>(); }
    // Steps the machine until the export state has been entered and returns false if that doesn't
    // happen in time, so callers wrap it in ASSERT_TRUE before reading the kept record.
    bool ReachedExport() { return StepUntil([&] { return Entered(kExport); }); }

    // Full request path under the "/a" address, in the form RequestCount and Route take. Serve
    // takes the address and the rest separately, so callers cut the first three characters:
    // "/a/client/apps/x.json" becomes "client/apps/x.json".
    std::string UpgradeRecordPath(const std::string& channel = RuntimeChannelInfo::kDefaultChannelName) const {
        return "/a/client/apps/" + channel + ".json";
    }
    // Must run before Enter to have an effect on the check. The folder is created first because an
    // ofstream doesn't create missing parent folders and would silently write nothing.
    void WriteChannel(const std::string& json) {
        fs::create_directories(scratch.File("streaming"));
        std::ofstream(scratch.File("streaming/channel.json")) << json;
    }
    std::string DataFile(const std::string& name) const { return scratch.File("data") + "/" + name; }
    // Creates the parent folders too, so a nested name such as "nested/inner.apk" works. Binary
    // mode keeps the bytes exactly as given on every platform.
    static void WriteFile(const std::string& path, const std::string& content) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // A missing file reads as an empty string, so a comparison with non-empty content also proves
    // that the file exists.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The winning address moves to the front and the others keep their configured order: with /a, /b,
// /c configured and /c answering first, the result is /c, /a, /b. The slow answers carry hot_ver 1
// and the quick one 7, so the kept record shows which answer was used.
TEST_F(CheckAppUpgradeThreaded, TheFirstAnswerWinsAndItsAddressGoesFirst) {
    UseAddresses({"/a", "/b", "/c"});
    // The first two answer late with another record; the third at once.
    for (const char* slow : {"/a", "/b"}) {
        // The three second delay keeps these two answers well behind the immediate one from /c, so
        // the order of arrival doesn't depend on thread timing.
        server.Route("GET", std::string(slow) + "/" + VersionPath(AppConst::VerFileName),
                     [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
                         server.Wait(std::chrono::milliseconds(3000));
                         res.SetContent(R"({"app_ver":"1.2.3","hot_ver":"1"})", "text/plain");
                     });
    }
    Serve("/c", VersionPath(AppConst::VerFileName), kCurrentRecord);

    Enter();
    // Read before any step is taken, so the tip has to be set while the state is being entered.
    EXPECT_EQ(TipsText(), BootDbc::GetUILang(CheckAppUpgradeState::kVersionVerifyingKey));
    ASSERT_TRUE(ReachedExport());

    EXPECT_THAT(AppConst::SortedWebAddr(), ElementsAre(Address("/c"), Address("/a"), Address("/b")));
    ASSERT_TRUE(AppConst::RemoteVer());
    EXPECT_EQ(AppConst::RemoteVer()->hot_ver, "7");
    EXPECT_EQ(AppConst::RemoteVer()->cfg_ver, "3");
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(sdk->deviceIdAsked, 0) << "outside SDK mode the device is not asked";

    // The remaining work gets time to finish before the telemetry is read; reaching the export
    // state doesn't by itself mean that the reports have arrived.
    Settle();
    ExpectFetchRecords("request_ver_begin", "request_ver_end", VersionPath(AppConst::VerFileName));
    EXPECT_THAT(ReportedStates(), ::testing::Contains("CheckAppUpgradeState"));
}

// The first record names 1.2.3 as the version under review, which is the installed one, so the
// review file is fetched as well and its hot_ver 9 replaces 1. That file also carries a foreign
// review_ver and test_mode true; neither may survive, or the kept record would no longer count as
// a review of this version.
TEST_F(CheckAppUpgradeThreaded, UnderReviewTheReviewRecordIsKept) {
    UseHttpDns();
    Serve("/a", VersionPath(AppConst::VerFileName), R"({"app_ver":"1.2.3","hot_ver":"1","review_ver":"1.2.3"})");
    Serve("/a", VersionPath(AppConst::ReviewVerFileName),
          R"({"app_ver":"1.2.3","hot_ver":"9","review_ver":"9.9.9","test_mode":true})");

    Enter();
    ASSERT_TRUE(ReachedExport());

    EXPECT_EQ(server.RequestCount("/a/" + VersionPath(AppConst::VerFileName)), 1u);
    EXPECT_EQ(server.RequestCount("/a/" + VersionPath(AppConst::ReviewVerFileName)), 1u);
    std::shared_ptr<RemoteVersion> kept = AppConst::RemoteVer();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->hot_ver, "9");
    EXPECT_EQ(kept->review_ver, "1.2.3") << "the review record is this version's";
    EXPECT_FALSE(kept->test_mode);
    EXPECT_TRUE(AppConst::IsReviewing());
    EXPECT_EQ(dns->resolutions, 1) << "only the first file goes through HTTP-DNS";
}

// The device is on the whitelist and test_mode is on, so the test file is fetched and its hot_ver
// 5 is kept. The test file has no lists, claims review of 1.2.3 and turns test_mode off; the
// checks show that the lists come from the first record, that the review version is cleared and
// that test mode stays on.
TEST_F(CheckAppUpgradeThreaded, AWhitelistedTestDeviceKeepsTheTestRecordAndTheLists) {
    // The real device id is spliced into the served JSON so the whitelist matches on whatever
    // machine runs the test.
    const std::string device = KilnEngine::SystemInfo::deviceUniqueIdentifier();
    Serve("/a", VersionPath(AppConst::VerFileName),
          R"({"app_ver":"1.2.3","test_mode":true,"whitelist":["tester:)" + device +
              R"("],"bosslist":["boss:uid-1","uid-2"]})");
    Serve("/a", VersionPath(AppConst::TestVerFileName),
          R"({"app_ver":"1.2.3","hot_ver":"5","review_ver":"1.2.3","test_mode":false})");

    Enter();
    ASSERT_TRUE(ReachedExport());

    std::shared_ptr<RemoteVersion> kept = AppConst::RemoteVer();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->hot_ver, "5");
    EXPECT_TRUE(kept->test_mode);
    EXPECT_EQ(kept->review_ver, CheckAppUpgradeState::kNoReviewVersion);
    EXPECT_FALSE(AppConst::IsReviewing());
    EXPECT_TRUE(AppConst::IsWhitelistTesting());
    // List entries may carry a label before a colon, and only the part after it is stored:
    // "boss:uid-1" gives "uid-1", while "uid-2" without a label is kept whole.
    EXPECT_TRUE(AppConst::WhitelistSet().contains(device));
    EXPECT_TRUE(AppConst::BosslistSet().contains("uid-1"));
    EXPECT_TRUE(AppConst::BosslistSet().contains("uid-2"));
}

// With test_mode on but another device listed, the test file must not even be requested, and
// hot_ver 2 from the first record stays.
TEST_F(CheckAppUpgradeThreaded, ADeviceThatIsNotWhitelistedKeepsThePlainRecord) {
    Serve("/a", VersionPath(AppConst::VerFileName),
          R"({"app_ver":"1.2.3","hot_ver":"2","test_mode":true,"whitelist":["someone-else"]})");
    Enter();
    ASSERT_TRUE(ReachedExport());
    EXPECT_EQ(server.RequestCount("/a/" + VersionPath(AppConst::TestVerFileName)), 0u);
    EXPECT_EQ(AppConst::RemoteVer()->hot_ver, "2");
    EXPECT_FALSE(AppConst::IsWhitelistTesting());
}

TEST_F(CheckAppUpgradeThreaded, InSdkModeTheDeviceIdIsAskedOnce) {
    // A changed copy is installed instead of editing the current object in place, and it has to be
    // in place before Enter because the state reads the mode during the check.
    auto config = std::make_shared<RemoteConfig>(*AppConst::RemoteConf());
    config->sdk_mode = true;
    AppConst::set_RemoteConf(config);
    Serve("/a", VersionPath(AppConst::VerFileName), kCurrentRecord);
    Enter();
    ASSERT_TRUE(ReachedExport());
    EXPECT_EQ(sdk->deviceIdAsked, 1);
}

// One way for the version fetch to fail, with the alert text it must lead to. The status and body
// are unused when noAddresses is set, since nothing is served then.
struct FailureCase {
    const char* name;
    int status;
    const char* body;
    bool noAddresses;
    const char* messageKey;
    // GoogleTest prints a parameter through this operator; without it a failing case would be
    // shown as raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }
};

class VersionFailureThreaded : public CheckAppUpgradeThreaded, public ::testing::WithParamInterface<FailureCase> {};

// Each case runs twice through the same state: first into the alert, then through its button to
// success. The second round proves that a failure leaves nothing behind that blocks a later check.
TEST_P(VersionFailureThreaded, EndsInTheAlertWhoseButtonRetriesWithoutHttpDns) {
    const FailureCase& c = GetParam();
    UseHttpDns();
    // With an empty address list there is no request that could fail, so the state has to notice
    // this itself and still end in the alert.
    if (c.noAddresses) UseAddresses({});
    else Serve("/a", VersionPath(AppConst::VerFileName), c.body, c.status);

    Enter();
    Ref<AlertPanel> alert = WaitForAlert(c.messageKey);
    ASSERT_TRUE(alert) << "no alert with " << c.messageKey;
    EXPECT_EQ(ButtonText(alert), BootDbc::GetUILang(CheckAppUpgradeState::kConfirmKey));
    EXPECT_FALSE(alert->negativeBtn()->gameObject()->activeSelf()) << "one button only";
    EXPECT_TRUE(InState(kCheckAppUpgrade)) << "nothing advances";
    // Taken after the first round, which may use HTTP-DNS. The retry must leave this count
    // unchanged, which is stricter than checking for a fixed number.
    const int resolutions = dns->resolutions;

    // The server is put right; the button asks again.
    if (c.noAddresses) UseAddresses({"/a"});
    // The good answer takes the place of the failing one on the same path. It has to be served
    // before the click, since the click starts the new fetch.
    Serve("/a", VersionPath(AppConst::VerFileName), kCurrentRecord);
    alert->OnPositiveClick();
    ASSERT_TRUE(ReachedExport());
    EXPECT_EQ(dns->resolutions, resolutions) << "a retry never uses HTTP-DNS";
    EXPECT_EQ(AppConst::RemoteVer()->hot_ver, "7");
}

// Two kinds of failure are kept apart. A bad status or no address gives the network text; a 200
// whose body isn't a JSON object gives the parse text, and that includes the list case, which is
// valid JSON of the wrong shape.
INSTANTIATE_TEST_SUITE_P(
    Failures, VersionFailureThreaded,
    ::testing::Values(FailureCase{"server_error", 500, "", false, CheckAppUpgradeState::kNetAbnormalKey},
                      FailureCase{"not_found", 404, "", false, CheckAppUpgradeState::kNetAbnormalKey},
                      FailureCase{"no_web_address", 200, "", true, CheckAppUpgradeState::kNetAbnormalKey},
                      FailureCase{"error_page", 200, "<html>busy</html>", false, CheckAppUpgradeState::kParseFailedKey},
                      FailureCase{"empty_text", 200, "", false, CheckAppUpgradeState::kParseFailedKey},
                      FailureCase{"a_list", 200, "[{\"app_ver\":\"1.2.3\"}]", false,
                                  CheckAppUpgradeState::kParseFailedKey}),
    [](const auto& info) { return std::string(info.param.name); });

// The report's msg ends with a dash and the raw body, so the text that couldn't be read can be
// seen in telemetry. Exactly one report is expected for one failed parse.
TEST_F(CheckAppUpgradeThreaded, AnUnreadableRecordIsReportedToTelemetry) {
    Serve("/a", VersionPath(AppConst::VerFileName), "not json");
    Enter();
    ASSERT_TRUE(WaitForAlert(CheckAppUpgradeState::kParseFailedKey));
    Settle();
    const auto failed = CustomData("par_ver_failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_THAT(failed[0].value("msg", ""), ::testing::EndsWith("-not json"));
}

// ---- The upgrade prompt ----

struct PromptCase {
    const char* name;
    // Status and body of the upgrade record, the second fetch; the version file itself is served
    // properly in every case.
    int recordStatus;
    std::string recordBody;
    std::optional<std::string> channel; // channel.json; none: the fallback channel
    // The name the state has to derive from the channel file, used here as the record's file name.
    // For channelName "store" and subName "east" it is "store_east".
    std::string channelName;
    std::string opens;                  // what the button hands to the system ("": nothing)
    // Expected requests for the upgrade record by the time the prompt is up, which shows whether
    // an answer was retried.
    size_t recordRequests;
    friend std::ostream& operator<<(std::ostream& out, const PromptCase& c) { return out << c.name; }
};

// Four different addresses, one for each source, so the address handed to the system tells which
// source was chosen.
constexpr const char* kAppUrl = "https://cdn.example/game-1.2.4.apk";
constexpr const char* kMarketUrl = "https://store.example/game";
constexpr const char* kRecordUpgradeAddr = "https://www.example/download";
constexpr const char* kChannelUpgradeUrl = "https://channel.example/game";

class UpgradePromptThreaded : public CheckAppUpgradeThreaded, public ::testing::WithParamInterface<PromptCase> {};

// Version 1.2.4 on the server against 1.2.3 installed forces the upgrade path. The prompt appears
// only after the upgrade record is settled one way or another, then the button opens the chosen
// address. The prompt must survive the click, because a player who returns without upgrading still
// can't go on.
TEST_P(UpgradePromptThreaded, ShowsTheJumpPromptThatStaysOpen) {
    const PromptCase& c = GetParam();
    if (c.channel) WriteChannel(*c.channel);
    // The version record has an upgrade_addr in every case, so an unusable upgrade record always
    // leaves something to fall back on.
    Serve("/a", VersionPath(AppConst::VerFileName),
          std::string(R"({"app_ver":"1.2.4","upgrade_addr":")") + kRecordUpgradeAddr + "\"}");
    Serve("/a", UpgradeRecordPath(c.channelName).substr(3), c.recordBody, c.recordStatus);

    Enter();
    Ref<AlertPanel> prompt = WaitForAlert(CheckAppUpgradeState::kNeedUpgradeKey);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(ButtonText(prompt), BootDbc::GetUILang(CheckAppUpgradeState::kGotoUpdateKey));
    EXPECT_EQ(server.RequestCount(UpgradeRecordPath(c.channelName)), c.recordRequests);

    prompt->OnPositiveClick();
    Settle(3);
    if (c.opens.empty()) {
        EXPECT_TRUE(opened.empty()) << "only http and https addresses reach the system";
    } else {
        EXPECT_THAT(opened, ElementsAre(c.opens));
    }
    EXPECT_TRUE(prompt) << "the prompt stays open after the click";
    EXPECT_TRUE(InState(kCheckAppUpgrade));
    EXPECT_FALSE(Entered(kExport)) << "the launcher goes no further";
    EXPECT_EQ(AppConst::RemoteVer()->app_ver, "1.2.4");
}

// Carries both addresses: the prompt's button prefers appUrl, while the store page in marketUrl is
// used after a failed package download.
const std::string kFullRecord =
    std::string(R"({"marketUrl":")") + kMarketUrl + R"(","appUrl":")" + kAppUrl + "\"}";

// The order of choice is appUrl, then marketUrl; without either, the channel's own address goes
// before upgrade_addr. Only the 500 is retried up to the limit; a 404 or an unreadable 200 settles
// after one request. A javascript address opens nothing and isn't replaced by the fallback. Its
// raw string needs the x delimiter, because the body itself contains a closing parenthesis
// followed by a quote.
INSTANTIATE_TEST_SUITE_P(
    Records, UpgradePromptThreaded,
    ::testing::Values(
        PromptCase{"app_url", 200, kFullRecord, std::nullopt, RuntimeChannelInfo::kDefaultChannelName, kAppUrl, 1},
        PromptCase{"market_url_only", 200, std::string(R"({"marketUrl":")") + kMarketUrl + "\"}", std::nullopt,
                   RuntimeChannelInfo::kDefaultChannelName, kMarketUrl, 1},
        PromptCase{"not_found", 404, "", std::nullopt, RuntimeChannelInfo::kDefaultChannelName, kRecordUpgradeAddr, 1},
        PromptCase{"unusable", 200, "{{{", std::nullopt, RuntimeChannelInfo::kDefaultChannelName,
                   kRecordUpgradeAddr, 1},
        PromptCase{"no_address_in_it", 200, "{}", std::nullopt, RuntimeChannelInfo::kDefaultChannelName,
                   kRecordUpgradeAddr, 1},
        PromptCase{"five_failures", 500, "", std::nullopt, RuntimeChannelInfo::kDefaultChannelName,
                   kRecordUpgradeAddr, Launch::UpgradeInfoFetch::kMaxAttempts},
        PromptCase{"channel_address_first", 404, "",
                   std::string(R"({"channelName":"store","subName":"east","upgradeUrl":")") + kChannelUpgradeUrl +
                       "\"}",
                   "store_east", kChannelUpgradeUrl, 1},
        PromptCase{"not_a_web_address", 200, R"x({"appUrl":"javascript:alert(1)"})x", std::nullopt,
                   RuntimeChannelInfo::kDefaultChannelName, "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Every fetch of the upgrade record answers 503, so the state uses up its attempts before showing
// the prompt. The requests are timed from inside the stepping predicate, on the game clock that
// the waits are measured against here.
TEST_F(CheckAppUpgradeThreaded, FailedRecordFetchesAreThreeSecondsApart) {
    Serve("/a", VersionPath(AppConst::VerFileName), R"({"app_ver":"9.0.0"})");
    std::vector<float> times;
    server.Route("GET", UpgradeRecordPath(), [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        res.status = 503;
    });
    Enter();
    // Attempt times in game seconds, as the main thread sees the requests arrive.
    size_t seen = 0;
    ASSERT_TRUE(StepUntil([&] {
        const size_t count = server.RequestCount(UpgradeRecordPath());
        // One time is stored for each new request. If two arrived within one step they would get
        // the same time and fail the gap check below, so a missing wait can't hide.
        while (seen < count) {
            times.push_back(KilnEngine::Time::time());
            ++seen;
        }
        // The cast makes the lambda return a bool rather than a reference to the panel. The
        // requests are counted before this line, so the last attempt is included in the step that
        // finds the alert.
        return static_cast<bool>(FindAlert(CheckAppUpgradeState::kNeedUpgradeKey));
    }));
    ASSERT_EQ(times.size(), static_cast<size_t>(Launch::UpgradeInfoFetch::kMaxAttempts));
    for (size_t i = 1; i < times.size(); ++i) {
        // Seen from the main thread a frame or so late: a little slack.
        EXPECT_GE(times[i] - times[i - 1], Launch::UpgradeInfoFetch::kRetryIntervalSeconds - 0.5f) << i;
    }
}

// Neither the version record nor an upgrade record offers an address here. The prompt text stays
// the same, but the button reads confirm instead of go to update, and it quits the application
// without opening anything.
TEST_F(CheckAppUpgradeThreaded, WithoutAnyUpgradeAddressTheOnlyButtonQuits) {
    Serve("/a", VersionPath(AppConst::VerFileName), R"({"app_ver":"2.0.0"})");
    Enter();
    Ref<AlertPanel> alert = WaitForAlert(CheckAppUpgradeState::kNeedUpgradeKey);
    ASSERT_TRUE(alert);
    EXPECT_EQ(ButtonText(alert), BootDbc::GetUILang(CheckAppUpgradeState::kConfirmKey));
    EXPECT_FALSE(KilnEngine::Application::QuitRequested());
    alert->OnPositiveClick();
    // No step is taken between the click and this check, so the quit request has to come from the
    // click itself.
    EXPECT_TRUE(KilnEngine::Application::QuitRequested());
    EXPECT_TRUE(opened.empty());
}

TEST_F(CheckAppUpgradeThreaded, ANewerInstalledBuildIsNotLockedOut) {
    // 1.2.3 installed; the record is 1.2 (fewer parts, older) and upgrade_addr is set.
    Serve("/a", VersionPath(AppConst::VerFileName), R"({"app_ver":"1.2","upgrade_addr":"https://x.example"})");
    Enter();
    ASSERT_TRUE(ReachedExport());
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(server.RequestCount(UpgradeRecordPath()), 0u);
}

// ---- Old packages ----

struct ApkCase {
    const char* name;
    KilnEngine::RuntimePlatform platform;
    // Whether the one matching package file should be gone afterwards; the other files must stay
    // on both platforms.
    bool removed;
    friend std::ostream& operator<<(std::ostream& out, const ApkCase& c) { return out << c.name; }
};

class OldPackageThreaded : public CheckAppUpgradeThreaded, public ::testing::WithParamInterface<ApkCase> {};

// Only game-1.2.2.apk meets every condition: a regular file, with the package ending, directly in
// the data folder. The others each miss one: notes.txt the ending, nested/inner.apk the place, and
// folder.apk is a directory. The platform is configured before Enter, since the removal belongs to
// the check.
TEST_P(OldPackageThreaded, OnlyPackageFilesOfTheDataFolderGoAndOnlyOnAndroid) {
    const ApkCase& c = GetParam();
    Configure(c.platform, false);
    WriteFile(DataFile("game-1.2.2.apk"), "old package");
    WriteFile(DataFile("notes.txt"), "keep");
    WriteFile(DataFile("nested/inner.apk"), "keep");
    fs::create_directories(DataFile("folder.apk"));
    Serve("/a", VersionPath(AppConst::VerFileName), kCurrentRecord);

    Enter();
    ASSERT_TRUE(ReachedExport());
    EXPECT_EQ(fs::exists(DataFile("game-1.2.2.apk")), !c.removed);
    EXPECT_TRUE(fs::exists(DataFile("notes.txt")));
    EXPECT_TRUE(fs::exists(DataFile("nested/inner.apk")));
    EXPECT_TRUE(fs::is_directory(DataFile("folder.apk")));
}

INSTANTIATE_TEST_SUITE_P(Platforms, OldPackageThreaded,
                         ::testing::Values(ApkCase{"android", KilnEngine::RuntimePlatform::Android, true},
                                           ApkCase{"ios", KilnEngine::RuntimePlatform::IPhonePlayer, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Package download and install ----

class PackageInstallThreaded : public CheckAppUpgradeThreaded {
protected:
    // The state waiting at its upgrade prompt, with the full upgrade record.
    void ReachPrompt() {
        // No upgrade_addr here, so the addresses can come only from the upgrade record served
        // next.
        Serve("/a", VersionPath(AppConst::VerFileName), R"({"app_ver":"1.2.4"})");
        Serve("/a", UpgradeRecordPath().substr(3), kFullRecord);
        Enter();
        // ASSERT_TRUE leaves the function it stands in, so the helper has to return void.
        ASSERT_TRUE(WaitForAlert(CheckAppUpgradeState::kNeedUpgradeKey));
    }
    // Serves the same content for GET and HEAD, ranges included. The handlers copy the content,
    // because they run on later requests, when the caller's string may be gone.
    void ServePackage(const std::string& path, const std::string& content) {
        server.Route("GET", path, [content](const KilnTests::HttpRequest& req, KilnTests::HttpResponse& res) {
            KilnTests::LoopbackHttpServer::ServeRange(req, res, content);
        });
        server.Route("HEAD", path, [content](const KilnTests::HttpRequest& req, KilnTests::HttpResponse& res) {
            KilnTests::LoopbackHttpServer::ServeRange(req, res, content);
        });
    }
};

// Follows a package from the address to the installer and back. The local name is the last part of
// the address path, and the installer gets the full path in the data folder. Coming back to the
// application means that the install didn't replace it, which leads to the failure box.
TEST_F(PackageInstallThreaded, DownloadsIntoTheDataFolderAndHandsItToTheInstaller) {
    ReachPrompt();
    const std::string content(300 * 1024, 'p');
    ServePackage("/pkg/game-1.2.4.apk", content);
    const std::string address = server.Url("/pkg/game-1.2.4.apk");

    State().DownloadAndInstallApp(address);
    // Checked before any step, so the tip and the progress bar have to appear within the call
    // itself.
    EXPECT_EQ(TipsText(), BootDbc::GetUILang(CheckAppUpgradeState::kDownloadingAppKey));
    EXPECT_TRUE(ui->References().ProgressBar->gameObject()->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return !sdk->installed.empty(); }));

    EXPECT_THAT(sdk->installed, ElementsAre(DataFile("game-1.2.4.apk")));
    EXPECT_EQ(State().LocalApkPath(), DataFile("game-1.2.4.apk"));
    EXPECT_EQ(ReadFile(DataFile("game-1.2.4.apk")), content);
    // The stored address is the one passed in; the time query looked for below belongs to the
    // request only.
    EXPECT_EQ(State().AppDownloadUrl(), address);
    const std::vector<KilnTests::HttpRequest> requests = server.Requests();
    const auto get = std::find_if(requests.begin(), requests.end(),
                                  [](const KilnTests::HttpRequest& r) { return r.path == "/pkg/game-1.2.4.apk"; });
    ASSERT_NE(get, requests.end());
    EXPECT_THAT(get->query, ::testing::StartsWith("time=")) << "the address carries the clock";

    // Back from the installer without being replaced: the install failed.
    ui->OnApplicationPause(true);
    ui->OnApplicationPause(false);
    Ref<AlertPanel> failed = WaitForAlert(CheckAppUpgradeState::kInstallFailedKey);
    ASSERT_TRUE(failed);
    ui->OnApplicationPause(true);
    ui->OnApplicationPause(false);
    // Boxes with this text are counted across all open alerts, because WaitForAlert would be
    // content with one and couldn't reveal a second.
    int shown = 0;
    for (const Ref<AlertPanel>& alert : Alerts())
        if (AlertText(alert) == BootDbc::GetUILang(CheckAppUpgradeState::kInstallFailedKey)) ++shown;
    EXPECT_EQ(shown, 1) << "a second resume does not stack another box";
    failed->OnPositiveClick();
    // After a failed install the button opens the package address itself, unlike a failed
    // download, which opens the store page.
    EXPECT_THAT(opened, ElementsAre(address));
    EXPECT_TRUE(failed) << "stays open";
}

// A file with the right name in the data folder counts as the finished package. No route is
// registered for it, and the zero request count shows that the server isn't even asked whether it
// changed.
TEST_F(PackageInstallThreaded, APackageAlreadyThereIsInstalledWithoutARequest) {
    ReachPrompt();
    // Written after ReachPrompt, because the version check may clear package files from the data
    // folder on its way to the prompt.
    WriteFile(DataFile("ready.apk"), "complete package");
    State().DownloadAndInstallApp(server.Url("/pkg/ready.apk"));
    ASSERT_TRUE(StepUntil([&] { return !sdk->installed.empty(); }));
    EXPECT_THAT(sdk->installed, ElementsAre(DataFile("ready.apk")));
    EXPECT_EQ(server.RequestCount("/pkg/ready.apk"), 0u);
}

TEST_F(PackageInstallThreaded, AFailedDownloadLeadsToTheStorePage) {
    ReachPrompt();
    // The star covers every method, so a HEAD sent before the GET fails in the same way.
    server.Route("*", "/pkg/missing.apk", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
        res.status = 404;
    });
    State().DownloadAndInstallApp(server.Url("/pkg/missing.apk"));
    Ref<AlertPanel> failed = WaitForAlert(CheckAppUpgradeState::kDownloadFailedKey);
    ASSERT_TRUE(failed);
    failed->OnPositiveClick();
    EXPECT_THAT(opened, ElementsAre(kMarketUrl)) << "the upgrade record's store page";
    EXPECT_TRUE(sdk->installed.empty());
    // The 404 must not leave a file under the final name, or the next call would take it for a
    // package that is already there and install it.
    EXPECT_FALSE(fs::exists(DataFile("missing.apk")));
}

TEST_F(PackageInstallThreaded, AnAddressWithoutAUsableFileNameIsRefused) {
    ReachPrompt();
    // No name, a name that climbs, and one the package downloader refuses (not http).
    for (const std::string& address : {server.Url("/pkg/"), server.Url("/pkg/.."), std::string("no-scheme.apk")}) {
        SCOPED_TRACE(address);
        // The version check has already made requests, so the total is compared with its value
        // just before the call instead of with zero.
        const size_t before = server.RequestCount();
        State().DownloadAndInstallApp(address);
        Ref<AlertPanel> failed = WaitForAlert(CheckAppUpgradeState::kDownloadFailedKey);
        ASSERT_TRUE(failed);
        EXPECT_EQ(server.RequestCount(), before);
        // The box is removed at once; otherwise the next address would find this one in
        // WaitForAlert and pass without showing its own.
        KilnEngine::Object::DestroyImmediate(failed->gameObject());
    }
    EXPECT_TRUE(sdk->installed.empty());
}

} // namespace
} // namespace LaunchTests

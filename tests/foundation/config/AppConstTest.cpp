/*
 * Exercises AppConst: choosing and reading the remote configuration, white and boss lists, region
 * and version rules, server time, key mixing and the building of local and remote paths. AppConst
 * is reached through static members, so what one step leaves behind, such as a list set built at
 * its first read or a computed patch folder, is still seen by the next step until ResetForTests
 * drops it. Tests that need a fresh start halfway call it themselves and then set their inputs
 * again. The saves, frames, log panel and folder objects from the base fixture let a test look at
 * the effects outside AppConst.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/AppConst.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Guid.h"

#include <filesystem>
#include <fstream>

namespace {

using ConfigTests::ConfigTest;

class AppConstTest : public ConfigTest {
protected:
    // Builds one record for each region, in the given order; the order matters because the first
    // record is the fallback when no region matches.
    static void SetLocalConfigs(std::vector<int> regions) {
        RemoteConfigList list;
        for (int region : regions) list.push_back(Config(region));
        AppConst::RemoteConfigs = std::move(list);
    }
    // A configuration with region reset possible: a user-id store, multi-region mode.
    static void AllowRegionReset() {
        // Region 3 is the record's own region, so a test can tell it from a saved choice such as 8
        // or 6.
        auto conf = Config(3);
        conf->uid_save_addr = "https://uid.example";
        AppConst::set_RemoteConf(conf);
        AppConst::MultiRegionMode = true;
    }
};

struct ResetCase {
    const char* name;
    std::vector<int> regions; // empty: no list at all
    int requested;
    int applied; // region of the applied configuration; 0: nothing applied
};

TEST_F(AppConstTest, ResetRemoteConfChoosesTheRegionsConfiguration) {
    // A requested region of 0 or less is ignored. Otherwise a lone record is applied without
    // comparing regions, and with several the match wins, else the first: 9 against {4, 5} gives
    // 4.
    const ResetCase cases[] = {
        {"single applies whatever its region", {5}, 2, 5},
        {"match among several", {1, 2, 3}, 2, 2},
        {"no match takes the first", {4, 5}, 9, 4},
        {"region 0 changes nothing", {1, 2}, 0, 0},
        {"negative region changes nothing", {1}, -1, 0},
        {"no list changes nothing", {}, 1, 0},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the "no list" case, which requests region 1, would still find the {1} list
        // of the case before it.
        AppConst::ResetForTests();
        if (!c.regions.empty()) SetLocalConfigs(c.regions);
        // Taken after the reset, so an unchanged pointer means that ResetRemoteConf applied
        // nothing.
        const auto before = AppConst::RemoteConf();
        AppConst::ResetRemoteConf(c.requested);
        if (c.applied == 0) {
            EXPECT_EQ(AppConst::RemoteConf(), before);
        } else {
            ASSERT_NE(AppConst::RemoteConf(), before);
            EXPECT_EQ(AppConst::RemoteConf()->region_id, c.applied);
            // The applied record is the list's own, not a copy.
            EXPECT_TRUE(std::any_of(AppConst::RemoteConfigs->begin(), AppConst::RemoteConfigs->end(),
                                    [](const auto& conf) { return conf == AppConst::RemoteConf(); }));
        }
    }
    // A list that is present but has no entries differs from no list at all: there is no first
    // record to fall back to, so the current one must stay.
    AppConst::RemoteConfigs = RemoteConfigList{};
    const auto before = AppConst::RemoteConf();
    AppConst::ResetRemoteConf(1);
    EXPECT_EQ(AppConst::RemoteConf(), before);
}

struct LoginCase {
    std::optional<std::string> value;
    std::vector<std::string> expected;
};

TEST_F(AppConstTest, LoginServersListsFirstPartsThenPairs) {
    // Entries are split at ';' and their parts at '#'. The first parts of all entries come first,
    // then "first#second" for the entries that have a second part: "a#b;c;d#e" gives a, c, d and
    // then a#b, d#e. A third part is dropped, and an empty entry between two semicolons is kept as
    // an empty name, but an empty or null value gives no servers.
    const LoginCase cases[] = {
        {"a#b;c;d#e", {"a", "c", "d", "a#b", "d#e"}},
        {"", {}},
        {std::nullopt, {}},
        {"x#y#z", {"x", "x#y"}},
        {"a;;b", {"a", "", "b"}},
        {"#p", {"", "#p"}},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.value.value_or("<null>"));
        auto conf = Config(1);
        conf->login_server = c.value;
        AppConst::set_RemoteConf(conf);
        EXPECT_EQ(AppConst::LoginServers(), c.expected);
    }
    // Having no configuration at all reads the same as having no servers.
    AppConst::set_RemoteConf(nullptr);
    EXPECT_TRUE(AppConst::LoginServers().empty());
}

TEST_F(AppConstTest, SortedWebAddrCopiesTheConfigurationUntilSet) {
    auto conf = Config(1);
    conf->web_addr = std::vector<std::string>{"https://a", "https://b"};
    AppConst::set_RemoteConf(conf);
    EXPECT_EQ(AppConst::SortedWebAddr(), (std::vector<std::string>{"https://a", "https://b"}));
    // A copy: later edits of the record don't reorder the stored list.
    conf->web_addr->push_back("https://c");
    EXPECT_EQ(AppConst::SortedWebAddr().size(), 2u);
    // An explicitly set list wins over the record's addresses, even though it is shorter than they
    // are.
    AppConst::set_SortedWebAddr(std::vector<std::string>{"https://b"});
    EXPECT_EQ(AppConst::SortedWebAddr(), std::vector<std::string>{"https://b"});
    // Null drops the stored list, so the next read copies the record again and now includes the
    // third address that was added after the first copy.
    AppConst::set_SortedWebAddr(std::nullopt);
    EXPECT_EQ(AppConst::SortedWebAddr().size(), 3u);
    // Applying another record also discards the stored copy; otherwise the three addresses of the
    // old record would still be returned here.
    AppConst::set_RemoteConf(Config(1));
    EXPECT_TRUE(AppConst::SortedWebAddr().empty());
}

struct ListCase {
    const char* entry;
    const char* id;
    bool listed;
};

TEST_F(AppConstTest, WhiteAndBossListsMatchTheDevicePartExactly) {
    // An entry is either a bare device id or "name:device", where the device is the part between
    // the first colon and the next: "a:b:c" lists b. The name part never matches, case counts, and
    // an empty id is not listed even though "tester:" has an empty device part.
    const ListCase cases[] = {
        {"tester:abc", "abc", true},  {"abc", "abc", true},          {"tester:abc", "tester", false},
        {"abc", "ABC", false},        {"a:b:c", "b", true},          {"abc", "", false},
        {"tester:", "", false},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " / " + c.id);
        // The sets built from the previous entry would otherwise answer for this one, since a
        // changed list is not read again.
        AppConst::ResetForTests();
        AppConst::Whitelist = std::vector<std::string>{c.entry};
        AppConst::BossList = std::vector<std::string>{c.entry};
        EXPECT_EQ(AppConst::IsInWhitelist(c.id), c.listed);
        EXPECT_EQ(AppConst::IsInBosslist(c.id), c.listed);
        // IsInBosslist sets this flag as a side effect, so it has to be read after that call.
        EXPECT_EQ(AppConst::IsBossMode, c.listed);
    }
}

TEST_F(AppConstTest, ListSetsAreBuiltOnceAndOnlyReplacedByNonEmptySets) {
    // This read is not just a check: it fixes the set as empty, which is why the list assigned
    // next has no effect.
    EXPECT_TRUE(AppConst::WhitelistSet().empty());
    AppConst::Whitelist = std::vector<std::string>{"late"};
    // Built at the first read, while there was no list.
    EXPECT_FALSE(AppConst::IsInWhitelist("late"));

    // Only the first of these three calls changes anything; the empty and the null set are
    // ignored, so "x" stays listed.
    AppConst::set_WhitelistSet(AppConst::StringSet{"x"});
    AppConst::set_WhitelistSet(AppConst::StringSet{});
    AppConst::set_WhitelistSet(std::nullopt);
    EXPECT_TRUE(AppConst::IsInWhitelist("x"));

    // The boss set is built by this call as well, but a non-empty set may still replace it
    // afterwards.
    AppConst::IsInBosslist("nobody");
    EXPECT_FALSE(AppConst::IsBossMode);
    AppConst::set_BosslistSet(AppConst::StringSet{"boss"});
    EXPECT_TRUE(AppConst::IsInBosslist("boss"));
    EXPECT_TRUE(AppConst::IsBossMode);
    // The flag follows the latest query rather than latching: an id that is not listed, even an
    // empty one, switches boss mode off again.
    EXPECT_FALSE(AppConst::IsInBosslist(""));
    EXPECT_FALSE(AppConst::IsBossMode);
}

TEST_F(AppConstTest, RegionFollowsTheSavedChoiceOnlyWhenItCanBeReset) {
    // The record says 3 and the saved choice says 8, so the value read back shows which of the two
    // was used.
    AppConst::set_RemoteConf(Config(3));
    AppConst::set_RecentRegionId(8);
    // No user-id store: the configuration's own region.
    EXPECT_FALSE(AppConst::CanResetRegion());
    EXPECT_EQ(AppConst::RegionId(), 3);
    // While the region can't be reset, writing goes to the record and leaves the saved 8 alone.
    AppConst::set_RegionId(4);
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 4);
    EXPECT_EQ(AppConst::RecentRegionId(), 8);

    // This applies a fresh record with region 3, so the 4 written above is gone.
    AllowRegionReset();
    EXPECT_TRUE(AppConst::CanResetRegion());
    EXPECT_EQ(AppConst::RegionId(), 8);
    // Now reading and writing both use the saved choice: it becomes 6 and the record keeps 3.
    AppConst::set_RegionId(6);
    EXPECT_EQ(AppConst::RecentRegionId(), 6);
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 3);

    // Turning off multi-region mode is enough to block the reset, although the user-id store is
    // still there.
    AppConst::MultiRegionMode = false;
    EXPECT_FALSE(AppConst::CanResetRegion());
}

TEST_F(AppConstTest, ReviewOrWhitelistTestingBlocksRegionReset) {
    AllowRegionReset();
    // The test keeps this pointer because CanResetRegion may change test_mode on the very object
    // handed to AppConst.
    auto version = std::make_shared<RemoteVersion>(std::string(kAppVersion));
    version->review_ver = kAppVersion;
    version->test_mode = true;
    AppConst::set_RemoteVer(version);
    EXPECT_FALSE(AppConst::CanResetRegion());
    // Reviewing decided it: the whitelist test (which would turn test mode off here) never ran.
    EXPECT_TRUE(version->test_mode);

    // With another review version the whitelist test does run. This device is not listed, so test
    // mode is switched off on the shared object and the reset is allowed.
    version->review_ver = "0.0.1";
    EXPECT_TRUE(AppConst::CanResetRegion());
    EXPECT_FALSE(version->test_mode);

    // The whitelist set was built empty by the check above; without a reset the list assigned
    // below would be ignored.
    AppConst::ResetForTests();
    AllowRegionReset();
    AppConst::Whitelist = std::vector<std::string>{std::string("qa:") + kDeviceId};
    // Switched off by the earlier check, so it has to be turned on again. As the device is now
    // listed, test mode holds and blocks the reset.
    version->test_mode = true;
    AppConst::set_RemoteVer(version);
    EXPECT_FALSE(AppConst::CanResetRegion());
    EXPECT_TRUE(version->test_mode);

    // With no remote version there is neither reviewing nor testing to block the reset, and the
    // values read from the version come back as null.
    AppConst::set_RemoteVer(nullptr);
    EXPECT_TRUE(AppConst::CanResetRegion());
    EXPECT_EQ(AppConst::RemoteHotVer(), std::nullopt);
    EXPECT_EQ(AppConst::UpgradeAddr(), std::nullopt);
}

TEST_F(AppConstTest, RecentRegionAndUserRegionsAreSaved) {
    EXPECT_EQ(AppConst::RecentRegionId(), 0);
    // Ignored values must not even create a saved record, hence the check for null rather than for
    // a region of 0.
    for (int ignored : {0, -3}) {
        AppConst::set_RecentRegionId(ignored);
        EXPECT_EQ(saves->GetRegionSaved(), std::nullopt);
    }
    AppConst::set_RecentRegionId(2);
    ASSERT_TRUE(saves->GetRegionSaved());
    EXPECT_EQ(saves->GetRegionSaved()->recent_region_id, 2);
    EXPECT_EQ(saves->GetRegionSaved()->uid_to_region_id, std::nullopt);
    // A refused value leaves the earlier choice in place instead of clearing it.
    AppConst::set_RecentRegionId(-1);
    EXPECT_EQ(AppConst::RecentRegionId(), 2);

    EXPECT_EQ(AppConst::GetRegionIdByUID("u1"), 0);
    // Only this call stores a pair: an empty user id and a region of 0 are both refused, which
    // leaves one entry in the map. It also moves the recent region from 2 to 5.
    AppConst::SetRegionIdByUID("u1", 5);
    AppConst::SetRegionIdByUID("", 6);
    AppConst::SetRegionIdByUID("u2", 0);
    EXPECT_EQ(AppConst::GetRegionIdByUID("u1"), 5);
    EXPECT_EQ(AppConst::GetRegionIdByUID("u2"), 0);
    EXPECT_EQ(AppConst::GetRegionIdByUID(""), 0);
    EXPECT_EQ(AppConst::RecentRegionId(), 5);
    EXPECT_EQ(saves->GetRegionSaved()->uid_to_region_id->size(), 1u);
}

TEST_F(AppConstTest, RegionExistsLooksInTheLocalList) {
    // No list has been set yet, so the lookup has to cope with null as well as with a missing
    // region.
    EXPECT_FALSE(AppConst::RegionExists(1));
    SetLocalConfigs({1, 4});
    EXPECT_TRUE(AppConst::RegionExists(4));
    EXPECT_FALSE(AppConst::RegionExists(2));
    EXPECT_FALSE(AppConst::RegionExists(0));
}

TEST_F(AppConstTest, ServerTimeFallsBackToTheLocalClock) {
    // Before any server time is set both readings come from the local clock, and seconds are cut:
    // 1650000000250 ms reads as 1650000000 s.
    frames.clock().SetUtcMillis(1'650'000'000'250);
    EXPECT_EQ(AppConst::UtcNow(), 1'650'000'000);
    EXPECT_EQ(AppConst::UtcNowMillis(), 1'650'000'000'250);
    // From here on the server time wins. It is held in whole seconds, so the milliseconds end in
    // 000 and no longer carry the local clock's 250.
    AppConst::set_UtcNow(1'700'000'000);
    EXPECT_EQ(AppConst::UtcNow(), 1'700'000'000);
    EXPECT_EQ(AppConst::UtcNowMillis(), 1'700'000'000'000);
    // This is the largest 32-bit signed value; multiplied by 1000 it only fits if the arithmetic
    // is done in 64 bits.
    AppConst::set_UtcNow(2'147'483'647);
    EXPECT_EQ(AppConst::UtcNowMillis(), 2'147'483'647'000);
}

TEST_F(AppConstTest, SwitchesReadTheCurrentConfigurationAndAreNeutralWithout) {
    auto conf = Config(1);
    conf->is_abroad = true;
    conf->gm_mode = true;
    conf->buy_check_url = "https://buy";
    conf->time_server = std::vector<std::string>{"https://time"};
    AppConst::set_RemoteConf(conf);
    EXPECT_TRUE(AppConst::IsBuildForAbroad());
    EXPECT_TRUE(AppConst::GMMode());
    EXPECT_EQ(AppConst::BuyCheckUrl(), "https://buy");
    EXPECT_EQ(AppConst::TimeServer(), std::vector<std::string>{"https://time"});
    EXPECT_EQ(AppConst::GetDefaultLanguageCode(), "en");

    // The setters write into the current record, so the change shows through the test's own
    // pointer to it.
    AppConst::set_DevelopMode(true);
    AppConst::set_SocialServer("social");
    EXPECT_TRUE(conf->develop_mode);
    EXPECT_EQ(conf->social_server, "social");

    // Without a record the switches read as false, addresses as null, the timeout as its default
    // and the language as that of a build not for abroad.
    AppConst::set_RemoteConf(nullptr);
    EXPECT_FALSE(AppConst::IsBuildForAbroad());
    EXPECT_EQ(AppConst::BuyCheckUrl(), std::nullopt);
    EXPECT_EQ(AppConst::DownloadNoSpeedTimeoutMillis(), RemoteConfig::kDefaultDownloadNoSpeedTimeoutMillis);
    EXPECT_EQ(AppConst::GetDefaultLanguageCode(), "zh-cn");
    // There is no record to write to, so the call is dropped and the switch still reads false.
    AppConst::set_DevelopMode(true);
    EXPECT_FALSE(AppConst::DevelopMode());
}

TEST_F(AppConstTest, DebugModeWritesThroughAndSwitchesThePanelAndSdkLogger) {
    AppConst::set_DebugMode(true);
    EXPECT_TRUE(AppConst::RemoteConf()->debug_mode);
    EXPECT_TRUE(Wendal::Cross::Impl::BrennLogger::IsOpenLog());
    AppConst::set_DebugMode(false);
    EXPECT_FALSE(AppConst::DebugMode());
    EXPECT_FALSE(Wendal::Cross::Impl::BrennLogger::IsOpenLog());
    // The panel keeps its switches in order: one for each set_DebugMode call, with nothing added
    // by the reads between them.
    EXPECT_EQ(logPanel->switches, (std::vector<bool>{true, false}));
}

TEST_F(AppConstTest, BundleKeyIsEightCharactersOfEachCode) {
    const BundleKeySettings compiled = BuildSecrets::Compiled();
    const std::string key = AppConst::AbSxsd();
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key, compiled.Code1.substr(0, 8) + compiled.CodeBackup.substr(0, 8));

    // Codes of other lengths and contents show that only the first eight characters count: eight
    // of the 38 'a' and then "01234567", with "89" and the 'z' tail left out.
    BuildSecrets::Set({std::string(38, 'a'), "0123456789" + std::string(25, 'z'), "12345678"});
    EXPECT_EQ(AppConst::AbSxsd(), "aaaaaaaa01234567");
    // Nothing about the key reached the log.
    EXPECT_EQ(capture.Entries().size(), 0u);
}

TEST_F(AppConstTest, GetRealKeyMixesWithTheDigitConstant) {
    // The third code is the mixing constant. Its eight digits start over for longer input, so ten
    // 'p' give A to H and then A and B again.
    BuildSecrets::Set({std::string(38, 'a'), std::string(35, 'b'), "12345678"});
    // '1' ^ 'p' = 'A', '2' ^ 'p' = 'B' ...: the same mixing decodes back.
    const std::string encoded = AppConst::GetRealKey("pppppppppp");
    EXPECT_EQ(encoded, "ABCDEFGHAB");
    EXPECT_EQ(AppConst::GetRealKey(encoded), "pppppppppp");
    // Empty input must return at once with nothing to mix. The byte tested next is 0xB1: mixed
    // with '1' (0x31) it becomes 0x80, which is not valid UTF-8 alone and is replaced, so
    // arbitrary bytes do not survive a round trip.
    EXPECT_EQ(AppConst::GetRealKey(""), "");
    // A byte that mixes to a lone continuation byte reads back as U+FFFD.
    EXPECT_EQ(AppConst::GetRealKey(std::string(1, static_cast<char>(0x80 ^ '1'))), "\xEF\xBF\xBD");
}

TEST_F(AppConstTest, WebglDeviceIdIsMadeOnceAndStored) {
    const std::string id = AppConst::GetWebglDeviceId();
    // A GUID as text has 32 hex digits and 4 dashes, 36 characters in all.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(System::Guid::TryParse(id).has_value());
    EXPECT_EQ(AppConst::GetWebglDeviceId(), id);
    EXPECT_EQ(KilnEngine::PlayerPrefs::GetString(AppConst::kWebglDeviceIdKey), id);
    // The file on disk shows that the id was written out and not just kept in memory, so it can
    // outlast the process.
    EXPECT_TRUE(std::filesystem::exists(KilnEngine::PlayerPrefs::FilePath()));
}

TEST_F(AppConstTest, HotfixVersionNamePrefersTheCdnMapping) {
    EXPECT_EQ(AppConst::GetHotfixCNDVersionName(), kAppVersion);
    // An empty mapping counts as none; otherwise the version name would be empty.
    AppConst::CDNMappingVersion = "";
    EXPECT_EQ(AppConst::GetHotfixCNDVersionName(), kAppVersion);
    AppConst::CDNMappingVersion = "cdn-7";
    EXPECT_EQ(AppConst::GetHotfixCNDVersionName(), "cdn-7");
}

TEST_F(AppConstTest, RemoteVersionStartsAsTheApplicationsVersion) {
    const auto version = AppConst::RemoteVer();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->app_ver, kAppVersion);
    EXPECT_EQ(AppConst::RemoteHotVer(), "0");
    EXPECT_EQ(version->cfg_ver, "0");
    // The same object comes back, so the starting version is made once and changes to it are seen
    // by later readers.
    EXPECT_EQ(AppConst::RemoteVer(), version);
    auto saved = std::make_shared<RemoteVersion>(std::string("0.9"));
    saves->SetVersionSaved(saved);
    EXPECT_EQ(AppConst::GetLocalVersion(), saved);
}

// ---- Paths ----

class AppConstPathTest : public ConfigTest {
protected:
    std::string Persistent() const { return KilnEngine::Application::persistentDataPath(); }
    std::string Streaming() const { return KilnEngine::Application::streamingAssetsPath(); }
};

struct RemoteCase {
    KilnEngine::RuntimePlatform platform;
    WebGLPlatform web;
    const char* expected;
};

TEST_F(AppConstPathTest, RemotePathsUseBranchPlatformAndBucket) {
    // No channel file: the fallback bucket "default".
    ConfigServices::Install();
    AppConst::Branch = "master";
    // The folder is the branch, then the platform, then the bucket. The Windows editor uses the
    // Android folder, and on WebGL the web platform's name takes the place of the bucket.
    const RemoteCase cases[] = {
        {KilnEngine::RuntimePlatform::Android, WebGLPlatform::Origin, "client/master/Android/default/version.bin"},
        {KilnEngine::RuntimePlatform::IPhonePlayer, WebGLPlatform::Origin, "client/master/iOS/default/version.bin"},
        {KilnEngine::RuntimePlatform::WindowsEditor, WebGLPlatform::Origin,
         "client/master/Android/default/version.bin"},
        {KilnEngine::RuntimePlatform::WebGLPlayer, WebGLPlatform::Wechat, "client/master/WebGL/Wechat/version.bin"},
    };
    // No reset is needed between these cases: the remote path follows the platform at each call,
    // unlike the patch folder, which is computed once.
    for (const RemoteCase& c : cases) {
        SCOPED_TRACE(c.expected);
        Reconfigure([&](KilnEngine::ApplicationSettings& app) { app.platform = c.platform; });
        AppConst::webglPlatform = c.web;
        EXPECT_EQ(AppConst::GetVerFileDownloadPath(AppConst::VerFileName), c.expected);
    }
    Reconfigure([](KilnEngine::ApplicationSettings& app) { app.platform = KilnEngine::RuntimePlatform::Android; });
    EXPECT_EQ(AppConst::GetPrimaryConfDownloadPath("primary_conf.bin"),
              "client/master/Android/default/primary_conf.bin");
}

TEST_F(AppConstPathTest, TheChannelsBucketNamesTheRemoteFolder) {
    // The two values differ on purpose: the folder is named by ossBucket and not by channelName.
    folder.Write("streaming/channel.json", R"({"channelName":"store","ossBucket":"bucket-7"})");
    ConfigServices::Install();
    AppConst::Branch = "release";
    EXPECT_EQ(AppConst::GetVerFileDownloadPath("version.bin"), "client/release/Android/bucket-7/version.bin");
}

TEST_F(AppConstPathTest, PatchFolderIsInThePersistentFolder) {
    // Asked for before InitBaseDir, so the patch folder does not depend on that call.
    EXPECT_EQ(AppConst::AppBundlePatchPath(), Persistent() + "/patch");
    AppConst::InitBaseDir();
    EXPECT_EQ(AppConst::s_BaseConfigPath, Persistent() + "/conf");
    EXPECT_EQ(AppConst::GetAppPatchBundleFilePath("lua/main.ab"), Persistent() + "/patch/lua/main.ab");
}

TEST_F(AppConstPathTest, EditorWithoutUpdateModeUsesAFolderBesideTheProject) {
    Reconfigure([](KilnEngine::ApplicationSettings& app) { app.isEditor = true; });
    // In the editor the folder also carries branch, application version, platform and bucket,
    // which keeps the patches of different builds apart.
    AppConst::Branch = "dev";
    ConfigServices::Install();
    EXPECT_EQ(AppConst::AppBundlePatchPath(), folder.File("work") + "/patch/dev/1.2.3/Android/default");
    // Computed once.
    AppConst::Branch = "other";
    EXPECT_EQ(AppConst::AppBundlePatchPath(), folder.File("work") + "/patch/dev/1.2.3/Android/default");

    // Drops the computed folder so that the new branch is used. An empty branch loses its whole
    // segment, giving "patch/1.2.3" and not "patch//1.2.3".
    AppConst::ResetForTests();
    AppConst::Branch = "";
    AppConst::UpdateMode = false;
    EXPECT_EQ(AppConst::AppBundlePatchPath(), folder.File("work") + "/patch/1.2.3/Android/default");
    AppConst::ResetForTests();
    // With update mode on, the editor uses the persistent folder as a player does.
    AppConst::UpdateMode = true;
    EXPECT_EQ(AppConst::AppBundlePatchPath(), Persistent() + "/patch");
}

TEST_F(AppConstPathTest, NamesFromOutsideNeverLeaveTheirFolder) {
    // Covers an absolute path, climbing out directly, climbing out after going down one folder, a
    // drive prefix, a network path and an empty name. What counts is where the path ends up:
    // "lua/../../escape.ab" goes down once and up twice, while "a/../b.ab" below stays inside and
    // is shortened to "b.ab".
    const char* refused[] = {"/etc/passwd", "../escape.ab", "lua/../../escape.ab", "C:evil", "\\\\server\\x", ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_THROW(AppConst::GetAppPatchBundleFilePath(name), System::ArgumentException);
        EXPECT_THROW(AppConst::GetLocalBundleFilePath(name), System::ArgumentException);
        EXPECT_THROW(AppConst::GetVerFileDownloadPath(name), System::ArgumentException);
        EXPECT_THROW(AppConst::GetPrimaryConfDownloadPath(name), System::ArgumentException);
    }
    // Kept out of the loop because GetBaseConfPath accepts an empty name, which stands for the
    // folder itself.
    EXPECT_THROW(AppConst::GetBaseConfPath("../x"), System::ArgumentException);
    try {
        AppConst::GetAppPatchBundleFilePath("../escape.ab");
    } catch (const System::ArgumentException& e) {
        // The message has to name both the method and the refused name, so that a bad entry can be
        // traced from a log.
        EXPECT_NE(e.Message().find("AppConst.GetAppPatchBundleFilePath"), std::string::npos);
        EXPECT_NE(e.Message().find("escape.ab"), std::string::npos);
    }
    // Climbing inside the folder stays allowed.
    EXPECT_EQ(AppConst::GetAppPatchBundleFilePath("a/../b.ab"), Persistent() + "/patch/b.ab");
}

TEST_F(AppConstPathTest, LocalBundleFilePrefersThePatchCopy) {
    // Nothing has been patched yet, so the answer is the packaged path; writing the patch file
    // then changes the answer at the next call, so this lookup is not cached.
    EXPECT_EQ(AppConst::GetLocalBundleFilePath("ui/main.ab"), Streaming() + "/ui/main.ab");
    folder.Write("persistent/patch/ui/main.ab", "bundle");
    EXPECT_EQ(AppConst::GetLocalBundleFilePath("ui/main.ab"), Persistent() + "/patch/ui/main.ab");
    // A folder of that name is not a patched file.
    std::filesystem::create_directories(folder.File("persistent/patch/ui/dir.ab"));
    EXPECT_EQ(AppConst::GetLocalBundleFilePath("ui/dir.ab"), Streaming() + "/ui/dir.ab");
}

TEST_F(AppConstPathTest, BaseConfPathMakesTheFolder) {
    // Asking for the path also creates the folder, so a caller can write a file there straight
    // away.
    const std::string conf = AppConst::GetBaseConfPath("");
    EXPECT_EQ(conf, Persistent() + "/conf");
    EXPECT_TRUE(std::filesystem::is_directory(conf));
    EXPECT_EQ(AppConst::GetBaseConfPath("version_save"), conf + "/version_save");
}

TEST_F(AppConstPathTest, NoPersistentFolderIsAClearError) {
    // With an empty base the joined paths would start at the root, as "/patch" or "/conf"; the
    // calls throw instead.
    Reconfigure([](KilnEngine::ApplicationSettings& app) { app.persistentDataPath.clear(); });
    EXPECT_THROW(AppConst::AppBundlePatchPath(), System::InvalidOperationException);
    EXPECT_THROW(AppConst::GetBaseConfPath("x"), System::InvalidOperationException);
    EXPECT_THROW(AppConst::InitBaseDir(), System::InvalidOperationException);
}

} // namespace

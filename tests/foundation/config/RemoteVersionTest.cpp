/*
 * Checks what a version record says about the running application: whether this device takes part
 * in whitelist testing and whether this version is under review. IsWhitelistTesting does more than
 * answer: when no device id matches AppConst::Whitelist it turns the record's test_mode off, so a
 * miss stays a miss. Which ids count depends on the sdk mode and the platform. The last test
 * covers cloning and the JSON form.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/RemoteVersion.h"
#include "kiln/base/Json.h"


namespace {

using ConfigTests::ConfigTest;

class RemoteVersionTest : public ConfigTest {};

// testing is both the expected answer and the expected test_mode afterwards. An absent sdkId means
// that the SDK gives no id.
struct WhitelistCase {
    const char* name;
    bool sdkMode;
    KilnEngine::RuntimePlatform platform;
    std::vector<std::string> whitelist;
    std::optional<std::string> sdkId;
    bool testing;
};

TEST_F(RemoteVersionTest, WhitelistTestingMatchesOneOfTheDeviceIds) {
    using KilnEngine::RuntimePlatform;
    // "qa:device-under-test" matches although the device id is only the part after the colon. The
    // two "sdk-7" rows that have an SDK id differ only in sdk mode, and the two "web-1" rows only
    // in platform, so that one condition explains the different results.
    const WhitelistCase cases[] = {
        {"unique identifier listed", false, RuntimePlatform::Android, {"qa:device-under-test"}, std::nullopt, true},
        {"not listed", false, RuntimePlatform::Android, {"someone-else"}, std::nullopt, false},
        {"sdk id listed in sdk mode", true, RuntimePlatform::Android, {"sdk-7"}, "sdk-7", true},
        {"sdk id ignored without sdk mode", false, RuntimePlatform::Android, {"sdk-7"}, "sdk-7", false},
        {"sdk gives no id", true, RuntimePlatform::Android, {"sdk-7"}, std::nullopt, false},
        {"web device id on web builds", false, RuntimePlatform::WebGLPlayer, {"web-1"}, std::nullopt, true},
        {"web device id only on web builds", false, RuntimePlatform::Android, {"web-1"}, std::nullopt, false},
    };
    for (const WhitelistCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes each row a run of its own, since the whitelist and the configuration are static.
        // It also clears the seams and the application facts, so the lines below set up again what
        // the check reads.
        ResetStatics();
        Foundation::Seams::SdkDeviceId::Set(sdkDevice);
        KilnEngine::ApplicationSettings app;
        app.platform = c.platform;
        app.version = kAppVersion;
        app.persistentDataPath = folder.File("persistent");
        KilnEngine::Application::Configure(app);
        KilnEngine::SystemInfo::SetDeviceUniqueIdentifier(kDeviceId);
        // Stored for each row, not just the web one, so the last row shows that the id is ignored
        // on Android rather than absent.
        KilnEngine::PlayerPrefs::SetString(AppConst::kWebglDeviceIdKey, "web-1");

        // Rows without sdk mode set no configuration, so the check has to work without one.
        if (c.sdkMode) {
            auto conf = Config(1);
            conf->sdk_mode = true;
            AppConst::set_RemoteConf(conf);
        }
        sdkDevice->id = c.sdkId;
        AppConst::Whitelist = c.whitelist;
        RemoteVersion version{std::string(kAppVersion)};
        version.test_mode = true;
        EXPECT_EQ(version.IsWhitelistTesting(), c.testing);
        EXPECT_EQ(version.test_mode, c.testing);
        // Turned off for the rest of the run, even if the list changes.
        AppConst::set_WhitelistSet(AppConst::StringSet{kDeviceId});
        // The new set holds this device's own id, so a fresh comparison would match. The false
        // rows stay false because test_mode is already off.
        EXPECT_EQ(version.IsWhitelistTesting(), c.testing);
    }
}

TEST_F(RemoteVersionTest, WhitelistTestingNeedsTestMode) {
    // The device is listed, so only the missing test_mode can make the answer false.
    AppConst::Whitelist = std::vector<std::string>{kDeviceId};
    RemoteVersion version{std::string(kAppVersion)};
    EXPECT_FALSE(version.IsWhitelistTesting());
    EXPECT_FALSE(version.test_mode);
}

TEST_F(RemoteVersionTest, ReviewingComparesWithTheApplicationsVersion) {
    RemoteVersion version;
    EXPECT_FALSE(version.IsReviewing());
    version.review_ver = kAppVersion;
    EXPECT_TRUE(version.IsReviewing());
    // Begins with the application's version "1.2.3", so a comparison by prefix would wrongly
    // match; the whole text has to be equal.
    version.review_ver = "1.2.30";
    EXPECT_FALSE(version.IsReviewing());
}

TEST_F(RemoteVersionTest, ConstructorsCloneAndJson) {
    RemoteVersion empty;
    EXPECT_EQ(empty.app_ver, std::nullopt);
    EXPECT_EQ(empty.hot_ver, std::nullopt);

    auto parsed = System::Json::Parse<RemoteVersion>(
        R"({"app_ver":"2.0","hot_ver":"15","cfg_ver":"3","review_ver":null,"test_mode":true,)"
        R"("upgrade_addr":"https://up","whitelist":["a:b"],"bosslist":[],"noticeType":2})");
    // Taken before the two changes below. If the clone shared the list, it would show "changed" as
    // well.
    auto clone = parsed.Clone();
    parsed.whitelist->push_back("changed");
    parsed.hot_ver = "16";
    EXPECT_EQ(clone->app_ver, "2.0");
    EXPECT_EQ(clone->hot_ver, "15");
    EXPECT_EQ(clone->cfg_ver, "3");
    EXPECT_EQ(clone->review_ver, std::nullopt);
    EXPECT_TRUE(clone->test_mode);
    EXPECT_EQ(clone->upgrade_addr, "https://up");
    EXPECT_EQ(clone->whitelist, std::vector<std::string>{"a:b"});
    // An empty list stays an empty list, while the null review_ver stays absent; the two are kept
    // apart.
    EXPECT_EQ(clone->bosslist, std::vector<std::string>{});
    EXPECT_EQ(clone->noticeType, 2);

    const auto json = System::Json::ParseValue(clone->ToString());
    EXPECT_EQ(json.at("hot_ver"), "15");
    EXPECT_TRUE(json.at("review_ver").is_null());
    // The JSON is written over several lines.
    EXPECT_NE(clone->ToString().find('\n'), std::string::npos);
    // 0xc3 opens a two-byte UTF-8 character whose second byte is missing, so the JSON cannot be
    // written and the type name is returned.
    clone->hot_ver = std::string("\xc3");
    EXPECT_EQ(clone->ToString(), "RemoteVersion");
}

} // namespace

/*
 * Checks how the boot file becomes running settings. ReadFields turns the JSON into plain fields
 * with defaults, AddTo puts a BootConfig on a scene object, and waking it copies the fields into
 * AppConst, adjusts some of them and applies the configuration of the chosen region. The tests
 * follow that path in stages, first the fields alone, then a refused file, then the woken result,
 * and finish with the boot file from the source tree.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/BootConfig.h"
#include "kiln/base/Json.h"
#include "kiln/engine/SceneObject.h"
#include "support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using ConfigTests::ConfigTest;
using nlohmann::ordered_json;

class BootConfigTest : public ConfigTest {
protected:
    static ordered_json Json(const char* text) { return ordered_json::parse(text); }

    // Goes through AddTo as a whole: when this returns, AppConst already holds the settings.
    KilnEngine::Ref<BootConfig> Wake(const ordered_json& settings) {
        auto go = KilnEngine::SceneObject::Create("BootConfig");
        return BootConfig::AddTo(go, settings);
    }
};

// The values are picked so that copying shows: region_id 2 selects the second local configuration
// rather than the first, and the three timeouts lie above their lower limits and must arrive
// unchanged.
constexpr const char* kFullBoot = R"({
  "branch": "release", "build_timestamp": "20260101", "webglPlatform": 2, "multi_region_mode": true,
  "region_id": 2, "httpdns_mode": true, "httpdns_region": "sg", "update_mode": false,
  "lua_bundle_mode": true, "res_bundle_mode": false, "dns_timeout_millis": 1500,
  "http_request_timeout_millis": 2500, "http_readwrite_timeout_millis": 4500,
  "whitelist": ["qa:dev-1"], "ForceReviewMode": true, "TestDouyinDiamondPay": true,
  "developLogicSrv": "logic-3", "luaEncrypt": true, "abEncrypt": true, "isReleaseBuild": true,
  "_selectSrvSimulate": true, "webglHasPcAssets": true, "_cdnVersionMapping": "cdn-2",
  "hotfiles_public_key": "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=",
  "local_configs": [
    {"region_id": 1, "login_server": "one"},
    {"region_id": 2, "login_server": "two", "sdk_mode": true, "report_mode": true,
     "bug_report_url": "https://report"}
  ]
})";

TEST_F(BootConfigTest, FieldsReadFromTheBootFileJson) {
    const BootConfigFields fields = BootConfig::ReadFields(Json(kFullBoot));
    EXPECT_EQ(fields.branch, "release");
    // The file stores the platform as a number; 2 reads as Douyin.
    EXPECT_EQ(fields.webglPlatform, WebGLPlatform::Douyin);
    EXPECT_EQ(fields.region_id, 2);
    EXPECT_EQ(fields.whitelist, std::vector<std::string>{"qa:dev-1"});
    EXPECT_TRUE(fields.ForceReviewMode);
    EXPECT_TRUE(fields._selectSrvSimulate);
    EXPECT_EQ(fields._cdnVersionMapping, "cdn-2");
    ASSERT_TRUE(fields.local_configs);
    ASSERT_EQ(fields.local_configs->size(), 2u);
    EXPECT_EQ((*fields.local_configs)[1]->login_server, "two");
    // The boot text gives no such timeout, so a nested configuration gets its own defaults too.
    EXPECT_EQ((*fields.local_configs)[1]->download_nospeed_timeout_millis,
              RemoteConfig::kDefaultDownloadNoSpeedTimeoutMillis);
}

TEST_F(BootConfigTest, MissingAndNullMembersKeepTheDefaults) {
    // Null and missing differ for the branch: null clears it, while a missing member gives
    // "master", as the empty object below shows. For a number such as region_id null keeps the
    // default 1, and the unknown member "x" is skipped.
    const BootConfigFields fields = BootConfig::ReadFields(Json(R"({"region_id": null, "branch": null, "x": 1})"));
    EXPECT_EQ(fields.branch, std::nullopt);
    EXPECT_EQ(fields.region_id, 1);
    EXPECT_EQ(fields.httpdns_region, "");
    EXPECT_EQ(fields.dns_timeout_millis, 3000);
    EXPECT_EQ(fields.http_request_timeout_millis, 4000);
    EXPECT_EQ(fields.http_readwrite_timeout_millis, 7000);
    EXPECT_EQ(BootConfig::ReadFields(Json("{}")).branch, "master");
    EXPECT_EQ(fields.local_configs, std::nullopt);
    EXPECT_EQ(fields.hotfiles_public_key, std::nullopt) << "no key: development, lists are not checked";
}

TEST_F(BootConfigTest, AWrongTypeNamesItsMemberAndAddsNothing) {
    // Made here and not through Wake, because the object must still be at hand after the throw to
    // show that no component was added.
    auto go = KilnEngine::SceneObject::Create("BootConfig");
    try {
        BootConfig::AddTo(go, Json(R"({"local_configs": [{"region_id": "one"}]})"));
        FAIL() << "read a text as a region";
    } catch (const System::FormatException& e) {
        // The message gives the full path with the list index, so one bad entry among many
        // configurations can be found.
        EXPECT_NE(e.Message().find("BootConfig.local_configs[0].region_id"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(go->GetComponent<BootConfig>());
    // Reading fails before anything is copied, so AppConst is not left half filled.
    EXPECT_EQ(AppConst::RemoteConfigs, std::nullopt);
}

TEST_F(BootConfigTest, WakingCopiesIntoAppConstAndAppliesTheRegion) {
    // Not a plain copy: the boot text turns on _selectSrvSimulate and TestDouyinDiamondPay, yet
    // both are expected to be off in AppConst after waking.
    Wake(Json(kFullBoot));
    EXPECT_EQ(AppConst::Branch, "release");
    EXPECT_EQ(AppConst::BuildTimestamp, "20260101");
    EXPECT_EQ(AppConst::webglPlatform, WebGLPlatform::Douyin);
    EXPECT_TRUE(AppConst::MultiRegionMode);
    EXPECT_EQ(AppConst::CDNMappingVersion, "cdn-2");
    EXPECT_FALSE(AppConst::SelectSrvSimulate);
    EXPECT_EQ(AppConst::HttpDnsRegion, "sg");
    EXPECT_FALSE(AppConst::UpdateMode);
    EXPECT_TRUE(AppConst::LuaBundleMode);
    // Stays off only because update_mode is off in this file; with it on, both bundle modes are
    // forced on.
    EXPECT_FALSE(AppConst::ResBundleMode);
    EXPECT_EQ(AppConst::DnsTimeoutMillis, 1500);
    EXPECT_EQ(AppConst::HttpRequestTimeoutMillis, 2500);
    EXPECT_EQ(AppConst::HttpReadWriteTimeoutMillis, 4500);
    EXPECT_EQ(AppConst::Whitelist, std::vector<std::string>{"qa:dev-1"});
    EXPECT_EQ(AppConst::DevelopLogicSrvName, "logic-3");
    EXPECT_TRUE(AppConst::IsReleaseBuild);
    EXPECT_TRUE(AppConst::IsLuaEncrypt);
    EXPECT_TRUE(AppConst::IsAbEncrypt);
    EXPECT_TRUE(AppConst::IsWebGlHasPcAssets);
    EXPECT_FALSE(AppConst::TestDouyinDiamondPay);
    EXPECT_EQ(AppConst::HotFilesPublicKey, "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");

    // Region 2 is applied, SDK mode holds in a player, so HTTP-DNS stays on.
    ASSERT_EQ(AppConst::RemoteConfigs->size(), 2u);
    // Compares pointers: the applied configuration is the list's second record itself, so writes
    // to one are seen in the other.
    EXPECT_EQ(AppConst::RemoteConf(), (*AppConst::RemoteConfigs)[1]);
    EXPECT_TRUE(AppConst::SdkMode());
    EXPECT_TRUE(AppConst::HttpDnsMode);
    // Applying the region configuration starts HTTP-DNS once, and the report address comes from
    // that same record.
    EXPECT_EQ(httpDns->calls, 1);
    EXPECT_EQ(reports->urls, std::vector<std::optional<std::string>>{"https://report"});

    // The key is part of what a reset drops, so it can't carry over into a test that expects none.
    AppConst::ResetForTests();
    EXPECT_EQ(AppConst::HotFilesPublicKey, std::nullopt);
}

TEST_F(BootConfigTest, TimeOutFloorsAndUpdateModeForcesTheBundleModes) {
    // Values under the lower limits are raised to them: 0 becomes 1000 for DNS, 0 becomes 2000 for
    // a request and -1 becomes 4000 for reading and writing.
    Wake(Json(R"({"update_mode": true, "dns_timeout_millis": 0, "http_request_timeout_millis": 0,
                  "http_readwrite_timeout_millis": -1, "httpdns_mode": true})"));
    EXPECT_TRUE(AppConst::LuaBundleMode);
    EXPECT_TRUE(AppConst::ResBundleMode);
    EXPECT_EQ(AppConst::DnsTimeoutMillis, 1000);
    EXPECT_EQ(AppConst::HttpRequestTimeoutMillis, 2000);
    EXPECT_EQ(AppConst::HttpReadWriteTimeoutMillis, 4000);
    // No local configuration: nothing applied, so HTTP-DNS keeps the boot value.
    EXPECT_TRUE(AppConst::HttpDnsMode);
    // HTTP-DNS is started when a configuration is applied, not by the boot switch alone.
    EXPECT_EQ(httpDns->calls, 0);
}

TEST_F(BootConfigTest, TheClientsBootFileReadsAndWakes) {
    const std::filesystem::path root = TestSupport::SourceTree();
    std::ifstream in(root / "content/boot/boot.json");
    ASSERT_TRUE(in) << "no boot file under " << root;
    std::stringstream text;
    text << in.rdbuf();
    const ordered_json settings = ordered_json::parse(text.str());
    // The real file has to pass both reading and waking, so a wrong type in it fails here.
    auto boot = Wake(settings);
    ASSERT_TRUE(boot);
    // The expected values are taken from the file itself, so editing it doesn't break the test;
    // at() does throw if one of these members is removed.
    EXPECT_EQ(AppConst::Branch, settings.at("branch").get<std::string>());
    // Repeats the lower limit of 1000 because the file may hold less.
    EXPECT_EQ(AppConst::DnsTimeoutMillis, std::max(settings.at("dns_timeout_millis").get<int>(), 1000));
    EXPECT_EQ(AppConst::RemoteConfigs.has_value(), settings.at("local_configs").is_array());
}

} // namespace

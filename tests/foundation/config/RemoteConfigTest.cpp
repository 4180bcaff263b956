/*
 * Checks how a remote configuration takes effect through ToRemoteConf, which settles the record's
 * mode flags and report address, makes the record current in AppConst and calls the HTTP-DNS and
 * report services. The outcome also depends on state outside the record: the editor flag,
 * AppConst::HttpDnsMode and the configuration that was current before. Results are therefore read
 * from the record, from AppConst and from the recorders. The last tests cover the JSON form.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/RemoteConfig.h"
#include "kiln/base/Json.h"

#include <functional>

namespace {

using ConfigTests::ConfigTest;

class RemoteConfigTest : public ConfigTest {};

// The four flags in the last line are the values expected after applying. The first three are read
// from the record, httpDnsMode from AppConst.
struct ApplyCase {
    const char* name;
    bool editor;
    std::function<void(RemoteConfig&)> prepare;
    bool payMode, sdkMode, developMode, httpDnsMode;
};

TEST_F(RemoteConfigTest, ModeRulesDependOnSdkModeAndTheEditor) {
    // sdk_mode decides the rest. Where it counts, pay mode stays and develop mode goes off; where
    // it does not, develop mode stays, and pay mode and HTTP-DNS go off. The editor makes a given
    // sdk_mode count as false, so the third row has the input of the first and the result of the
    // second.
    const ApplyCase cases[] = {
        {"sdk mode in a player keeps pay, drops develop", false,
         [](RemoteConfig& c) { c.sdk_mode = c.pay_mode = c.develop_mode = true; }, true, true, false, true},
        {"no sdk mode drops pay and HTTP-DNS, keeps develop", false,
         [](RemoteConfig& c) { c.pay_mode = c.develop_mode = true; }, false, false, true, false},
        {"sdk mode in the editor counts as none", true,
         [](RemoteConfig& c) { c.sdk_mode = c.pay_mode = c.develop_mode = true; }, false, false, true, false},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reconfigure([&](KilnEngine::ApplicationSettings& app) { app.isEditor = c.editor; });
        // Set again for each row: the second row turns it off, and the third would otherwise start
        // from false and prove nothing.
        AppConst::HttpDnsMode = true;
        auto conf = Config(1);
        c.prepare(*conf);
        conf->ToRemoteConf();
        EXPECT_EQ(conf->pay_mode, c.payMode);
        EXPECT_EQ(conf->sdk_mode, c.sdkMode);
        EXPECT_EQ(conf->develop_mode, c.developMode);
        EXPECT_EQ(AppConst::HttpDnsMode, c.httpDnsMode);
        // A record owned by a shared_ptr becomes current itself, not as a copy.
        EXPECT_EQ(AppConst::RemoteConf(), conf);
    }
}

TEST_F(RemoteConfigTest, ReportModeNeedsAnAddressAndInheritsThePreviousOne) {
    auto first = Config(1);
    first->report_mode = true;
    first->bug_report_url = "https://report.example/a";
    first->ToRemoteConf();
    ASSERT_EQ(reports->urls.size(), 1u);
    EXPECT_EQ(reports->urls.back(), "https://report.example/a");

    // Report mode is on but the address is empty, so the address of the configuration still
    // current, the first one, is written into this record and handed on.
    auto inheriting = Config(2);
    inheriting->report_mode = true;
    inheriting->bug_report_url = "";
    inheriting->ToRemoteConf();
    EXPECT_EQ(inheriting->bug_report_url, "https://report.example/a");
    EXPECT_TRUE(inheriting->report_mode);
    EXPECT_EQ(reports->urls.back(), "https://report.example/a");

    // With no address anywhere the mode goes off and the telemetry address is cleared.
    AppConst::set_RemoteConf(Config(3));
    // The plain configuration set just above has no address and so breaks the chain; without it
    // this record would inherit the address from the one before.
    auto orphan = Config(4);
    orphan->report_mode = true;
    orphan->ToRemoteConf();
    EXPECT_FALSE(orphan->report_mode);
    EXPECT_EQ(reports->urls.back(), std::nullopt);

    // An address without report mode is kept but not handed to the telemetry.
    auto quiet = Config(5);
    quiet->bug_report_url = "https://report.example/b";
    quiet->ToRemoteConf();
    EXPECT_EQ(reports->urls.back(), std::nullopt);
    // Four records went through ToRemoteConf, and each started the HTTP-DNS set-up, even without
    // sdk mode. The direct set_RemoteConf call did not add to the count.
    EXPECT_EQ(httpDns->calls, 4);
}

struct FloorCase {
    int32_t given;
    int32_t noSpeed, request, readWrite;
};

TEST_F(RemoteConfigTest, DownloadTimeOutsAreRaisedToTheirFloors) {
    // One given value goes into all three time-outs, whose floors are 10000, 4000 and 15000
    // milliseconds. 0 and -5 lie below them all and come out as the floors; 15000 meets the
    // highest floor and stays as it is, and 30000 is not cut down.
    const FloorCase cases[] = {
        {0, 10000, 4000, 15000},
        {-5, 10000, 4000, 15000},
        {15000, 15000, 15000, 15000},
        {30000, 30000, 30000, 30000},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.given);
        auto conf = Config(1);
        conf->download_nospeed_timeout_millis = c.given;
        conf->download_request_timeout_millis = c.given;
        conf->download_readwrite_timeout_millis = c.given;
        conf->ToRemoteConf();
        EXPECT_EQ(AppConst::DownloadNoSpeedTimeoutMillis(), c.noSpeed);
        EXPECT_EQ(AppConst::DownloadRequestTimeoutMillis(), c.request);
        EXPECT_EQ(AppConst::DownloadReadWriteTimeoutMillis(), c.readWrite);
    }
}

TEST_F(RemoteConfigTest, ApplyingDropsTheDerivedAddressCaches) {
    auto first = Config(1);
    first->login_server = "a";
    first->web_addr = std::vector<std::string>{"https://one"};
    first->ToRemoteConf();
    // This read also fills the derived list from the first record, so a stale "a" would show up
    // after the second one is applied.
    EXPECT_EQ(AppConst::LoginServers(), std::vector<std::string>{"a"});
    AppConst::set_SortedWebAddr(std::vector<std::string>{"https://sorted"});

    auto second = Config(1);
    second->login_server = "b";
    second->web_addr = std::vector<std::string>{"https://two"};
    second->ToRemoteConf();
    EXPECT_EQ(AppConst::LoginServers(), std::vector<std::string>{"b"});
    EXPECT_EQ(AppConst::SortedWebAddr(), std::vector<std::string>{"https://two"});
}

TEST_F(RemoteConfigTest, ARecordOnTheStackIsAppliedAsASharedCopy) {
    RemoteConfig local;
    local.region_id = 7;
    // No shared_ptr owns a local object, so AppConst has to keep a copy; a pointer to this one
    // would dangle once the test returns.
    local.ToRemoteConf();
    ASSERT_NE(AppConst::RemoteConf(), nullptr);
    EXPECT_EQ(AppConst::RemoteConf()->region_id, 7);
}

TEST_F(RemoteConfigTest, AFailingServiceDoesNotUndoTheConfiguration) {
    struct Throwing : Foundation::Seams::IHttpDnsSetup {
        void InitHttpDns() override { throw System::InvalidOperationException("dns down"); }
    };
    Foundation::Seams::HttpDnsSetup::Set(std::make_shared<Throwing>());
    auto conf = Config(3);
    // The exception must not leave this call. It goes to the log, the record stays current, and
    // the report address is handed over all the same.
    conf->ToRemoteConf();
    EXPECT_EQ(AppConst::RemoteConf(), conf);
    EXPECT_TRUE(capture.Contains("dns down"));
    EXPECT_EQ(reports->urls.size(), 1u);
}

TEST_F(RemoteConfigTest, JsonUsesTheFieldNamesAndKeepsNulls) {
    // "unknown" matches no field and is ignored. A null leaves login_server absent, while the
    // time-out keeps its default.
    auto conf = System::Json::Parse<RemoteConfig>(
        R"({"region_id":2,"sdk_mode":true,"web_addr":["https://a","https://b"],"login_server":null,)"
        R"("download_request_timeout_millis":null,"unknown":1})");
    EXPECT_EQ(conf.region_id, 2);
    EXPECT_TRUE(conf.sdk_mode);
    EXPECT_EQ(conf.web_addr, (std::vector<std::string>{"https://a", "https://b"}));
    EXPECT_EQ(conf.login_server, std::nullopt);
    EXPECT_EQ(conf.download_request_timeout_millis, RemoteConfig::kDefaultDownloadRequestTimeoutMillis);

    const auto json = System::Json::ParseValue(conf.ToString());
    // Absent fields are written as null and counted too, so adding a field to the record changes
    // this number.
    EXPECT_EQ(json.size(), 30u);
    EXPECT_TRUE(json.at("social_server").is_null());
    EXPECT_EQ(json.at("download_nospeed_timeout_millis"), 15000);
    EXPECT_THROW(System::Json::Parse<RemoteConfig>(R"({"region_id":"two"})"), System::FormatException);
}

TEST_F(RemoteConfigTest, ToStringFallsBackToTheTypeName) {
    RemoteConfig conf;
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so this text has no JSON form. ToString then
    // gives the type name instead of throwing.
    conf.login_server = std::string("\xff\xfe");
    EXPECT_EQ(conf.ToString(), "RemoteConfig");
}

} // namespace

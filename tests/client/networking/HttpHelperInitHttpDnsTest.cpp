// Setting up the HTTP-DNS service from the configuration, the choice of the
// service, and the hosts handed over for resolution ahead of use.

#include "NetworkingTestSupport.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsAccount.h"
#include "foundation/config/RemoteConfig.h"

#include "kiln/base/StringUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Networking::HttpHelper;
using ::testing::ElementsAre;

namespace {

// Records every setting it is given, in order.
class RecordingDnsService : public CustomSdk::DefaultHttpDnsService {
public:
    // Init, SetTimeoutInterval and SetReportFilter also pass on to the base class, so their effect
    // can be read back through its getters. The other overrides only record and leave the base
    // untouched.
    void Init(const std::string& accountId, const std::string& secretKey) override {
        calls.push_back("Init(" + accountId + "," + secretKey + ")");
        DefaultHttpDnsService::Init(accountId, secretKey);
    }
    void SetRegion(const std::string& region) override { calls.push_back("SetRegion(" + region + ")"); }
    // Switches are written as 1 or 0, so turning this one on is recorded as
    // "SetCachedIpEnabled(1)".
    void SetCachedIpEnabled(bool enable) override { calls.push_back(std::string("SetCachedIpEnabled(") + (enable ? "1" : "0") + ")"); }
    void SetHttpsRequestEnabled(bool enable) override {
        calls.push_back(std::string("SetHttpsRequestEnabled(") + (enable ? "1" : "0") + ")");
    }
    void SetExpiredIpEnabled(bool enable) override { calls.push_back(std::string("SetExpiredIpEnabled(") + (enable ? "1" : "0") + ")"); }
    void SetTimeoutInterval(int32_t millis) override {
        calls.push_back("SetTimeoutInterval(" + std::to_string(millis) + ")");
        DefaultHttpDnsService::SetTimeoutInterval(millis);
    }
    void SetLogEnabled(bool enable) override { calls.push_back(std::string("SetLogEnabled(") + (enable ? "1" : "0") + ")"); }
    // A callback can't be shown as text, so it is kept apart in `loggers`, where a test can
    // compare and call it.
    void SetLogger(CustomSdk::HttpDnsLogCallback logger) override {
        calls.push_back("SetLogger");
        loggers.push_back(logger);
    }
    // Lists are joined with ";", which keeps one setting to one entry and still shows the order of
    // its items.
    void SetIPProbeList(const std::vector<std::string>& urls) override {
        calls.push_back("SetIPProbeList(" + System::StringUtil::Join(";", urls) + ")");
    }
    void SetReportFilter(const std::vector<std::string>& hosts) override {
        calls.push_back("SetReportFilter(" + System::StringUtil::Join(";", hosts) + ")");
        DefaultHttpDnsService::SetReportFilter(hosts);
    }
    void SetPreResolveHosts(const std::vector<std::string>& hosts) override {
        calls.push_back("SetPreResolveHosts(" + System::StringUtil::Join(";", hosts) + ")");
    }

    // Tests compare the whole list with ElementsAre, so an added, missing or moved setting in
    // InitHttpDns fails them.
    std::vector<std::string> calls;
    std::vector<CustomSdk::HttpDnsLogCallback> loggers;
};

class HttpInitDnsTest : public ClientTests::HttpTest {
protected:
    // Fills the global settings that InitHttpDns reads, so it has to run first. The region and the
    // time-out come back as "SetRegion(sg)" and "SetTimeoutInterval(2500)". HttpTest resets
    // AppConst around each test, so nothing carries over.
    void Configure(bool debugMode, bool reportMode, std::optional<std::string> reportUrl) {
        auto config = std::make_shared<RemoteConfig>();
        config->debug_mode = debugMode;
        config->report_mode = reportMode;
        config->bug_report_url = std::move(reportUrl);
        config->web_addr = std::vector<std::string>{"http://w1.example", "http://w2.example"};
        AppConst::set_RemoteConf(config);
        AppConst::HttpDnsRegion = "sg";
        AppConst::DnsTimeoutMillis = 2500;
    }
    // Puts the recorder in place as HttpHelper's service; this must happen before InitHttpDns for
    // the settings to be recorded.
    std::shared_ptr<RecordingDnsService> Installed() {
        auto service = std::make_shared<RecordingDnsService>();
        HttpHelper::SetHttpDnsService(service);
        return service;
    }
};

TEST_F(HttpInitDnsTest, ConfiguresTheChosenServiceInOrder) {
    // Only the host of the report URL reaches the filter: scheme, port 8443, path and query are
    // dropped, which leaves "report.example".
    Configure(true, true, std::string("https://report.example:8443/r?x=1"));
    auto service = Installed();
    HttpHelper::InitHttpDns();
    EXPECT_THAT(service->calls,
                ElementsAre("Init(,)", "SetRegion(sg)", "SetCachedIpEnabled(1)", "SetHttpsRequestEnabled(1)",
                            "SetExpiredIpEnabled(1)", "SetTimeoutInterval(2500)", "SetLogEnabled(1)", "SetLogger",
                            "SetIPProbeList(http://w1.example;http://w2.example)", "SetReportFilter(report.example)"));

    // The system resolver's service, the fallback, gets the time-out and the filter too.
    auto fallback = CustomSdk::CSdk::Instance()->GetSharedService<CustomSdk::DefaultHttpDnsService>();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->TimeoutMillis(), 2500);
    EXPECT_THAT(fallback->ReportFilterHosts(), ElementsAre("report.example"));

    // One shared logger, which drops what it is given.
    HttpHelper::InitHttpDns();
    // Each InitHttpDns call in debug mode hands over a logger, so two calls leave two entries.
    ASSERT_EQ(service->loggers.size(), 2u);
    EXPECT_TRUE(service->loggers[0] == service->loggers[1]);
    EXPECT_NO_THROW(service->loggers[0]("a line"));
}

TEST_F(HttpInitDnsTest, TheDefaultAccountIsUsedAndNeverLogged) {
    const std::string accountId = "246813";
    const std::string secretKey = "0123456789abcdef0123456789abcdef";
    CustomSdk::HttpDnsAccount::Set({accountId, secretKey});
    // Debug mode is on, so the logging steps run while the fixture's capture watches the output.
    Configure(true, false, std::nullopt);
    auto service = Installed();
    HttpHelper::InitHttpDns();
    EXPECT_EQ(service->AccountId(), accountId);
    EXPECT_EQ(service->SecretKey(), secretKey);
    EXPECT_FALSE(capture.Contains(accountId));
    EXPECT_FALSE(capture.Contains(secretKey));
    // The recorder writes down Init's arguments, so this also fails if the secret key is passed as
    // an argument instead of being picked up by the service itself.
    for (const std::string& call : service->calls) EXPECT_EQ(call.find(secretKey), std::string::npos) << call;
    // The account is shared state that ResetAll does not name, so the test clears it. The checks
    // above are EXPECTs, which don't return early, so a failed one still leads here.
    CustomSdk::HttpDnsAccount::Reset();
}

TEST_F(HttpInitDnsTest, WithoutDebugOrReportModeThoseStepsAreLeftOut) {
    // Covers two omissions at once. Debug mode is off, which drops SetLogEnabled and SetLogger.
    // Report mode is on, but its URL has no readable host, which drops SetReportFilter. Seven of
    // the ten calls remain, in the same order.
    Configure(false, true, std::string("not a url"));
    auto service = Installed();
    HttpHelper::InitHttpDns();
    EXPECT_THAT(service->calls,
                ElementsAre("Init(,)", "SetRegion(sg)", "SetCachedIpEnabled(1)", "SetHttpsRequestEnabled(1)",
                            "SetExpiredIpEnabled(1)", "SetTimeoutInterval(2500)",
                            "SetIPProbeList(http://w1.example;http://w2.example)"));
}

TEST_F(HttpInitDnsTest, TheServiceIsChosenOnceByTheMode) {
    AppConst::HttpDnsMode = false;
    std::shared_ptr<CustomSdk::IHttpDnsService> chosen = HttpHelper::HttpDnsService();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(std::dynamic_pointer_cast<CustomSdk::DefaultHttpDnsService>(chosen));
    AppConst::HttpDnsMode = true;
    // The first call fixed the choice, so changing the mode afterwards has no effect until the
    // helper is reset.
    EXPECT_EQ(HttpHelper::HttpDnsService(), chosen);
}

TEST_F(HttpInitDnsTest, PreResolutionPassesTheHostsOfTheUrlsInOrder) {
    auto service = Installed();
    // Of the five entries, the empty and the unreadable one are skipped. The other three keep
    // their order, port 8080 is dropped, and a.example stays in twice because duplicates are not
    // merged.
    HttpHelper::SetPreResolveHosts({"http://a.example/x", "", "not a url", "https://a.example:8080/y", "http://b.example"});
    // No host is left over from this list, so the service is not called at all and the record
    // below holds a single entry.
    HttpHelper::SetPreResolveHosts({"", "bad"});
    EXPECT_THAT(service->calls, ElementsAre("SetPreResolveHosts(a.example;a.example;b.example)"));
}

} // namespace

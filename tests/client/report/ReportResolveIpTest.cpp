// The report address's own resolution (not started while NEED_RESOLVE_IP is
// false): on success records go to the address, a failure is reported once.

#include "ReportTestSupport.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsTelemetry.h"
#include "client/networking/HttpHelper.h"
#include "client/sdk/CSdk.h"

#include <gtest/gtest.h>

using Manager::ReportManager;

namespace {

// Runs the manager's address lookup against a scripted resolver that notes each host and answers
// at once. Started does not begin the lookup, so the tests start the ResolveIp coroutine
// themselves and step frames to move it on. The helpers involved keep static state, so it is reset
// before and after each test.
class ReportResolveIpTest : public ClientTests::ReportTest {
protected:
    ReportResolveIpTest() {
        Reset();
        // The service's own DNS telemetry goes elsewhere; only the manager's report is counted.
        CustomSdk::HttpDnsTelemetry::Set(std::make_shared<SilentDnsTelemetry>());
    }
    // Also drops the resolver, which captures this, before the members it writes to are destroyed.
    ~ReportResolveIpTest() override { Reset(); }
    static void Reset() {
        Networking::HttpHelper::ResetForTests();
        CustomSdk::CSdk::ResetForTests();
        CustomSdk::DefaultHttpDnsService::ResetResolver();
        CustomSdk::HttpDnsTelemetry::Reset();
    }
    class SilentDnsTelemetry final : public CustomSdk::IHttpDnsTelemetry {
    public:
        void DoDns(bool, float, const std::string&, const std::string&, const std::string&) override {}
        void DoHttpDns(bool, float, const std::string&, const std::string&, const std::string&,
                       const std::string&) override {}
    };
    void Resolve(bool ok) {
        CustomSdk::DefaultHttpDnsService::SetResolver(
            [this, ok](const std::string& host, System::Net::AddressFamily, System::Net::Dns::Callback done) {
                asked.push_back(host);
                System::Net::DnsAnswer answer;
                answer.ok = ok;
                if (ok) answer.addresses = {"10.9.8.7"};
                else answer.error = "unreachable";
                done(answer);
            });
    }
    std::vector<std::string> asked;
};

TEST_F(ReportResolveIpTest, NothingStartsItAndTheAddressIsUsedAsItIs) {
    Resolve(true);
    KilnEngine::Ref<ReportManager> manager = Started();
    frames.Step(10);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(manager->ReportIpUrl(), kReportUrl);
}

TEST_F(ReportResolveIpTest, ASuccessSendsToTheAddress) {
    Resolve(true);
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->StartCoroutine(manager->ResolveIp(0));
    frames.Step(5);
    // Only the host is replaced; scheme, path and query stay as they were.
    EXPECT_EQ(manager->ReportIpUrl(), "http://10.9.8.7/log?project=p1");
    EXPECT_EQ(asked, std::vector<std::string>{"report.example"});
}

TEST_F(ReportResolveIpTest, FailuresAreReportedOnceAndTriedAgainAfterTheDelay) {
    Resolve(false);
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->StartCoroutine(manager->ResolveIp(500));
    // Four waits of 500 ms fit into 2.05 s, and frame rounding may cost one, hence a range and not
    // an exact count.
    frames.StepSeconds(2.05);
    EXPECT_GE(asked.size(), 3u);
    EXPECT_LE(asked.size(), 4u);
    // The address by name stays in use after failures, so the failure record itself can still be
    // sent.
    EXPECT_EQ(manager->ReportIpUrl(), kReportUrl);
    size_t dnsRecords = 0;
    for (const auto& request : upload.requests)
        if (DataOf(request)["procedure_id"] == "dns") ++dnsRecords;
    // Three or more lookups failed, but only the first failure makes a record.
    EXPECT_EQ(dnsRecords, 1u);
}

} // namespace

/*
 * Drives the iOS HTTP-DNS service, a placeholder whose own attempt always runs into its time-out,
 * through simulated frames. An IPv4 request then goes on to the default service, whose system
 * lookup the held resolver keeps open until the test answers it; an IPv6 request ends with the
 * time-out error. The tests follow the durations, caches and telemetry of both attempts. Nothing
 * advances by itself, so each expectation depends on how far the frames have been stepped.
 */
#include "HttpDnsTestSupport.h"

#include "kiln/engine/Time.h"

#include <functional>

using namespace CustomSdk;
using HttpDnsTests::Delivery;
using HttpDnsTests::HeldResolver;

namespace {

constexpr const char* kHost = "game.example.test";

class iOSHttpDnsServiceTest : public HttpDnsTests::HttpDnsTest {
protected:
    // The resolver is in place before any service is requested, so lookups stay under the test's
    // control. A failed ASSERT here keeps the test body from running with a null service.
    void SetUp() override {
        resolver.Install();
        KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::IPhonePlayer);
        ios = Service<iOSHttpDnsService>();
        ASSERT_TRUE(ios);
    }

    // Steps until the placeholder's own attempt has timed out (its time-out
    // + 100 ms of game time) and returns the game seconds that took.
    double StepPastOwnTimeOut(const std::function<bool()>& done) {
        const double start = KilnEngine::Time::timeAsDouble();
        // The limit of 3 seconds leaves room above the 2.1 seconds of the default time-out, and
        // ends the wait if the condition never comes true.
        StepUntil(done, 3.0);
        return KilnEngine::Time::timeAsDouble() - start;
    }

    std::shared_ptr<iOSHttpDnsService> ios;
};

TEST_F(iOSHttpDnsServiceTest, FreshIpv4WaitsItsTimeOutThenDeliversTheDefaultServicesAnswer) {
    Delivery delivery;
    ios->ResolveIps(kHost, delivery.Recorder(), false);
    // At 2.0 seconds the attempt is still open, because it ends at 2000 + 100 ms. The next wait of
    // up to 0.5 seconds covers that remainder.
    frames.StepSeconds(2.0);
    EXPECT_EQ(delivery.Count(), 0u);
    EXPECT_TRUE(resolver.lookups.empty()) << "the default service is asked only after the placeholder timed out";

    ASSERT_TRUE(StepUntil([&] { return !resolver.lookups.empty(); }, 0.5));
    const int32_t ownAttemptMillis = HttpDnsContext::TickCount();
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7"}));
    frames.Step(3);
    ASSERT_EQ(delivery.Count(), 1u);
    const HttpDnsResult& result = delivery.Last();
    EXPECT_TRUE(result.OK);
    EXPECT_EQ(result.Ips, std::vector<std::string>{"10.0.0.7"});
    EXPECT_EQ(result.Host, kHost);

    // Both attempts count: ~2100 ms of the placeholder plus the default's frames.
    const std::shared_ptr<IHttpDnsService> fallback = ios->DefaultHttpDnsService();
    // The cache is read through the concrete class, hence the cast.
    ASSERT_TRUE(fallback);
    auto* defaults = dynamic_cast<DefaultHttpDnsService*>(fallback.get());
    ASSERT_NE(defaults, nullptr);
    // The default service's cached record holds only its own time. Subtracting it from the
    // delivered total leaves the placeholder's share, expected between 2100 and 2300 ms to allow
    // for whole frames.
    const int32_t defaultMillis = defaults->CachedIpv4s().at(kHost)->DurationMillis;
    EXPECT_GT(defaultMillis, 0);
    EXPECT_GE(result.DurationMillis - defaultMillis, 2100);
    EXPECT_LE(result.DurationMillis - defaultMillis, 2300);
    (void)ownAttemptMillis;

    // The same default object the locator hands everybody.
    EXPECT_EQ(fallback, std::static_pointer_cast<IHttpDnsService>(Service<DefaultHttpDnsService>()));
    // Kept in the placeholder's own cache: the next call is answered inside it.
    Delivery again;
    // No frame is stepped after this call, so the count of 1 below shows that a cached answer is
    // delivered synchronously.
    ios->ResolveIps(kHost, again.Recorder(), false);
    ASSERT_EQ(again.Count(), 1u);
    // Compares pointers: the cache hands out the very object delivered before, not an equal one.
    EXPECT_EQ(again.results[0], delivery.results[0]);
    EXPECT_TRUE(again.Last().FromCache);
}

TEST_F(iOSHttpDnsServiceTest, FallbackLeavesTheDefaultServicesCachedRecordAlone) {
    // The default service has the host cached already.
    std::shared_ptr<DefaultHttpDnsService> defaults = Service<DefaultHttpDnsService>();
    Delivery warm;
    defaults->ResolveIps(kHost, warm.Recorder(), false);
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7"}));
    frames.Step();
    ASSERT_EQ(warm.Count(), 1u);
    // Keeps the pointer to the record that the default service delivered, so that a later change
    // to that object would show up here.
    const std::shared_ptr<HttpDnsResult> shared = warm.results[0];
    const int32_t sharedMillis = shared->DurationMillis;

    Delivery viaIos;
    ios->ResolveIps(kHost, viaIos.Recorder(), false);
    StepPastOwnTimeOut([&] { return viaIos.Count() > 0; });
    ASSERT_EQ(viaIos.Count(), 1u);
    EXPECT_EQ(resolver.lookups.size(), 1u) << "answered from the default service's cache";
    // The fallback's answer must be a separate object. Adding the placeholder's 2100 ms to the
    // shared record would falsify the duration that the default service's other callers read.
    EXPECT_NE(viaIos.results[0], shared);
    EXPECT_EQ(shared->DurationMillis, sharedMillis);
    EXPECT_GE(viaIos.Last().DurationMillis, sharedMillis + 2100);
    EXPECT_TRUE(viaIos.Last().OK);

    // Asked again through the default service: still its own duration only.
    Delivery direct;
    defaults->ResolveIps(kHost, direct.Recorder(), false);
    ASSERT_EQ(direct.Count(), 1u);
    EXPECT_EQ(direct.Last().DurationMillis, sharedMillis);
}

TEST_F(iOSHttpDnsServiceTest, FreshIpv6AlwaysFailsWithTheTimeOutAndNoFallback) {
    Delivery delivery;
    ios->ResolveIpv6s(kHost, delivery.Recorder(), false);
    frames.StepSeconds(2.0);
    EXPECT_EQ(delivery.Count(), 0u);
    ASSERT_TRUE(StepUntil([&] { return delivery.Count() > 0; }, 0.5));
    EXPECT_FALSE(delivery.Last().OK);
    // The message names the configured time-out of 2000 ms, not the roughly 2100 ms that were
    // measured.
    EXPECT_EQ(delivery.Last().Err, "Http dns time out:2000ms, host:game.example.test");
    EXPECT_GE(delivery.Last().DurationMillis, 2100);
    EXPECT_LE(delivery.Last().DurationMillis, 2300);
    // Further frames give a late second delivery or a fallback lookup the chance to appear before
    // both are ruled out.
    frames.Step(5);
    EXPECT_EQ(delivery.Count(), 1u);
    EXPECT_TRUE(resolver.lookups.empty());
    EXPECT_TRUE(ios->CachedIpv6s().empty());
}

TEST_F(iOSHttpDnsServiceTest, BothAttemptsAreReportedEachUnderItsOwnTopic) {
    Delivery delivery;
    ios->ResolveIps(kHost, delivery.Recorder(), false);
    ASSERT_TRUE(StepUntil([&] { return !resolver.lookups.empty(); }, 3.0));
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7", "10.0.0.8"}));
    frames.Step(2);
    ASSERT_EQ(delivery.Count(), 1u);

    // Records arrive in the order the attempts end: first the placeholder's failure, without an
    // address, then the default service's success with its addresses joined by semicolons.
    ASSERT_EQ(telemetry->records.size(), 2u);
    EXPECT_EQ(telemetry->records[0].topic, "http_dns");
    EXPECT_FALSE(telemetry->records[0].result);
    EXPECT_EQ(telemetry->records[0].err, "Http dns time out:2000ms, host:game.example.test");
    EXPECT_EQ(telemetry->records[0].ip, "");
    EXPECT_EQ(telemetry->records[0].sessionId, "");
    EXPECT_EQ(telemetry->records[1].topic, "dns");
    EXPECT_TRUE(telemetry->records[1].result);
    EXPECT_EQ(telemetry->records[1].ip, "10.0.0.7;10.0.0.8");
}

TEST_F(iOSHttpDnsServiceTest, LongerTimeOutStretchesItsOwnWait) {
    // With 4000 ms the attempt ends at about 4.1 seconds, so nothing has arrived at 4.0 and the
    // answer falls within the next half second. IPv6 is used because no fallback follows it.
    ios->SetTimeoutInterval(4000);
    Delivery delivery;
    ios->ResolveIpv6s(kHost, delivery.Recorder(), false);
    frames.StepSeconds(4.0);
    EXPECT_EQ(delivery.Count(), 0u);
    ASSERT_TRUE(StepUntil([&] { return delivery.Count() > 0; }, 0.5));
    EXPECT_EQ(delivery.Last().Err, "Http dns time out:4000ms, host:game.example.test");
}

TEST_F(iOSHttpDnsServiceTest, WithoutADefaultServiceTheFailureIsDeliveredUnchanged) {
    CustomSdk::SdkServiceTable onlyIos = Table();
    // Relies on the default service being the first entry of the table. If the order changes, this
    // removes another service and the test no longer covers the missing fallback.
    onlyIos.erase(onlyIos.begin());
    CustomSdk::SdkServiceRegistry::SetForTests(std::make_shared<const CustomSdk::SdkServiceTable>(onlyIos));
    // A locator made afresh, on the table without the default service.
    ManagerBuilder::Destroy<CustomSdk::CSdk>();
    CustomSdk::CSdk::ResetForTests();
    // Replaces the service that SetUp took from the earlier locator, which could still find the
    // default one.
    ios = Service<iOSHttpDnsService>();
    ASSERT_TRUE(ios);

    Delivery delivery;
    ios->ResolveIps(kHost, delivery.Recorder(), false);
    ASSERT_TRUE(StepUntil([&] { return delivery.Count() > 0; }, 3.0));
    EXPECT_FALSE(delivery.Last().OK);
    EXPECT_EQ(delivery.Last().Err, "Http dns time out:2000ms, host:game.example.test");
}

} // namespace

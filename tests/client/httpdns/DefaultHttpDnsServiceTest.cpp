/*
 * Drives the default DNS service with a resolver whose answers the test holds back, so it decides
 * whether an answer, a failure or the time-out comes first. A lookup starts inside the resolve
 * call, but its outcome reaches the callback at a later frame step, while a cached host is
 * answered before the call returns. Successful, delivered answers go into a cache per address
 * family. Telemetry is checked apart from delivery, as a late answer is reported but handed to
 * nobody.
 */
#include "HttpDnsTestSupport.h"

#include <ostream>

using namespace CustomSdk;
using HttpDnsTests::Delivery;
using HttpDnsTests::HeldResolver;
using System::Net::AddressFamily;

namespace {

class DefaultHttpDnsServiceTest : public HttpDnsTests::HttpDnsTest {
protected:
    // With the held resolver installed, a lookup is recorded in resolver.lookups and stays open
    // until the test calls Answer() with its index.
    void SetUp() override {
        resolver.Install();
        service = Service<DefaultHttpDnsService>();
        ASSERT_TRUE(service);
    }

    std::shared_ptr<DefaultHttpDnsService> service;
};

TEST_F(DefaultHttpDnsServiceTest, MissIsDeliveredAtALaterDrainAndThenServedFromTheCacheInsideTheCall) {
    Delivery first;
    service->ResolveIps("game.example.test", first.Recorder(), false);
    ASSERT_EQ(resolver.lookups.size(), 1u);
    EXPECT_EQ(resolver.lookups[0].family, AddressFamily::InterNetwork);
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7", "10.0.0.8"}));
    // The answer is in, but no frame has been stepped yet. Callers can rely on not being called
    // back from inside the resolver.
    EXPECT_EQ(first.Count(), 0u) << "a fresh answer waits for the main-thread queue";

    frames.Step();
    ASSERT_EQ(first.Count(), 1u);
    const std::shared_ptr<HttpDnsResult> answered = first.results[0];
    EXPECT_TRUE(answered->OK);
    EXPECT_EQ(answered->Err, "");
    EXPECT_EQ(answered->Ips, (std::vector<std::string>{"10.0.0.7", "10.0.0.8"}));
    EXPECT_EQ(answered->Host, "game.example.test");
    EXPECT_FALSE(answered->FromCache);

    Delivery second;
    service->ResolveIps("game.example.test", second.Recorder(), false);
    ASSERT_EQ(second.Count(), 1u) << "a cached host is answered before ResolveIps returns";
    // Compares pointers, not contents: the cache shares its record with earlier callers. That is
    // why FromCache, false on this record a moment ago, now reads true through `answered` as well.
    EXPECT_EQ(second.results[0], answered) << "the very record of the first resolution";
    EXPECT_TRUE(answered->FromCache);
    // Still one lookup, so the second call didn't ask the resolver.
    EXPECT_EQ(resolver.lookups.size(), 1u);
}

TEST_F(DefaultHttpDnsServiceTest, ForcedResolutionSkipsTheCacheAndReplacesTheEntry) {
    Delivery first;
    service->ResolveIps("game.example.test", first.Recorder(), false);
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7"}));
    frames.Step();

    Delivery forced;
    service->ResolveIps("game.example.test", forced.Recorder(), true);
    // The host is cached by now, yet a second lookup starts and nothing is delivered inside the
    // call.
    ASSERT_EQ(resolver.lookups.size(), 2u);
    EXPECT_EQ(forced.Count(), 0u);
    resolver.Answer(1, HeldResolver::Found({"10.0.0.9"}));
    frames.Step();
    ASSERT_EQ(forced.Count(), 1u);
    // The cache holds the record of the forced resolution, and it is a new one: the first caller's
    // record isn't overwritten.
    EXPECT_EQ(service->CachedIpv4s().at("game.example.test"), forced.results[0]);
    EXPECT_NE(forced.results[0], first.results[0]);
}

TEST_F(DefaultHttpDnsServiceTest, FailuresAreDeliveredAndNeverRemoveACachedEntry) {
    Delivery first;
    service->ResolveIps("game.example.test", first.Recorder(), false);
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7"}));
    frames.Step();
    const std::shared_ptr<HttpDnsResult> kept = service->CachedIpv4s().at("game.example.test");

    Delivery failed;
    // Forced, because an unforced call would be answered from the cache and never reach the
    // failing resolver.
    service->ResolveIps("game.example.test", failed.Recorder(), true);
    resolver.Answer(1, HeldResolver::Failed("Dns.Resolve, host:game.example.test, Exception:no such host"));
    frames.Step();
    ASSERT_EQ(failed.Count(), 1u);
    EXPECT_FALSE(failed.Last().OK);
    EXPECT_EQ(failed.Last().Err, "Dns.Resolve, host:game.example.test, Exception:no such host");
    EXPECT_TRUE(failed.Last().Ips.empty());
    // The same record as before, so the host can still be answered from the cache after a failed
    // refresh.
    EXPECT_EQ(service->CachedIpv4s().at("game.example.test"), kept);
}

// The same host is looked up once per family, and an entry in one cache neither fills nor answers
// for the other.
TEST_F(DefaultHttpDnsServiceTest, FamiliesHaveTheirOwnCaches) {
    Delivery v6;
    service->ResolveIpv6s("game.example.test", v6.Recorder(), false);
    ASSERT_EQ(resolver.lookups.size(), 1u);
    EXPECT_EQ(resolver.lookups[0].family, AddressFamily::InterNetworkV6);
    resolver.Answer(0, HeldResolver::Found({"fe80::1"}));
    frames.Step();
    ASSERT_EQ(v6.Count(), 1u);
    EXPECT_EQ(service->CachedIpv6s().count("game.example.test"), 1u);
    EXPECT_EQ(service->CachedIpv4s().count("game.example.test"), 0u);

    Delivery v4;
    service->ResolveIps("game.example.test", v4.Recorder(), false);
    EXPECT_EQ(v4.Count(), 0u) << "an IPv6 entry does not answer IPv4";
    EXPECT_EQ(resolver.lookups.size(), 2u);
    resolver.Answer(1, HeldResolver::Found({"10.0.0.7"}));
    frames.Step();
}

TEST_F(DefaultHttpDnsServiceTest, KnownNameWithoutAnAddressOfTheFamilyIsAnInvalidHost) {
    Delivery delivery;
    service->ResolveIps("v6only.example.test", delivery.Recorder(), false);
    // The resolver succeeds with an empty list. The service turns that into a failure of its own
    // and caches nothing, so a cached entry can't come without addresses.
    resolver.Answer(0, HeldResolver::Found({}));
    frames.Step();
    ASSERT_EQ(delivery.Count(), 1u);
    EXPECT_FALSE(delivery.Last().OK);
    EXPECT_EQ(delivery.Last().Err, "Error entry, invalid host, host:v6only.example.test");
    EXPECT_TRUE(service->CachedIpv4s().empty());
}

// An exception while starting the lookup is caught and takes the same path as a failed answer:
// delivered at the next frame, with the exception's type and message as the error text.
TEST_F(DefaultHttpDnsServiceTest, ResolverThatThrowsWhenStartedFailsAtALaterDrain) {
    DefaultHttpDnsService::SetResolver([](const std::string&, AddressFamily, System::Net::Dns::Callback) {
        throw System::InvalidOperationException("no resolver threads");
    });
    Delivery delivery;
    service->ResolveIps("game.example.test", delivery.Recorder(), false);
    EXPECT_EQ(delivery.Count(), 0u);
    frames.Step();
    ASSERT_EQ(delivery.Count(), 1u);
    EXPECT_FALSE(delivery.Last().OK);
    EXPECT_EQ(delivery.Last().Err, "System.InvalidOperationException: no resolver threads");
}

// A time-out as set and the one that takes effect. The stream operator gives the test's output a
// readable parameter.
struct TimeoutCase {
    int32_t setMillis;
    int32_t effectiveMillis;
    friend std::ostream& operator<<(std::ostream& out, const TimeoutCase& c) { return out << c.setMillis << " ms"; }
};

class DefaultHttpDnsTimeoutTest : public DefaultHttpDnsServiceTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(DefaultHttpDnsTimeoutTest, SilentResolverTimesOutAfterTheClampedTime) {
    const TimeoutCase& c = GetParam();
    service->SetTimeoutInterval(c.setMillis);
    // The getter returns the value as it was set; the lower limit is applied when a resolution
    // uses it.
    EXPECT_EQ(service->TimeoutMillis(), c.setMillis);

    Delivery delivery;
    service->ResolveIps("slow.example.test", delivery.Recorder(), false);
    const double effectiveSeconds = c.effectiveMillis / 1000.0;
    // Stops two frames short of the time-out, where nothing may have come yet. The next step
    // allows four more frames, so the time-out has to fall within two frames either side of its
    // nominal time.
    frames.StepSeconds(effectiveSeconds - 2 * kFrameSeconds);
    EXPECT_EQ(delivery.Count(), 0u);
    ASSERT_TRUE(StepUntil([&] { return delivery.Count() > 0; }, 4 * kFrameSeconds));
    EXPECT_FALSE(delivery.Last().OK);
    EXPECT_EQ(delivery.Last().Err,
              "Default dns time out:" + std::to_string(c.effectiveMillis) + "ms, host:slow.example.test");
    // The measured time moves in whole frames, so it is checked against a range: for 3000 ms, from
    // 2900 to 3300.
    EXPECT_GE(delivery.Last().DurationMillis, c.effectiveMillis - 100);
    EXPECT_LE(delivery.Last().DurationMillis, c.effectiveMillis + 300);
}

// 500 and 0 are both raised to 2000, so 0 doesn't mean waiting for ever; 3000 is above the limit
// and stays.
INSTANTIATE_TEST_SUITE_P(Clamp, DefaultHttpDnsTimeoutTest,
                         ::testing::Values(TimeoutCase{500, 2000}, TimeoutCase{0, 2000}, TimeoutCase{3000, 3000}));

TEST_F(DefaultHttpDnsServiceTest, NewServiceWaitsTwoSeconds) {
    EXPECT_EQ(service->TimeoutMillis(), HttpDnsServiceBase::kDefaultTimeoutMillis);
    EXPECT_EQ(service->GetSessionId(), "");
}

TEST_F(DefaultHttpDnsServiceTest, AnswerBeforeTheTimeOutDeliversOnceAndStopsTheTimer) {
    Delivery delivery;
    service->ResolveIps("game.example.test", delivery.Recorder(), false);
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7"}));
    // Runs past the default time-out. A timer still going would show as a second delivery or a
    // second telemetry record.
    frames.StepSeconds(3.0);
    ASSERT_EQ(delivery.Count(), 1u);
    EXPECT_TRUE(delivery.Last().OK);
    ASSERT_EQ(telemetry->records.size(), 1u);
    EXPECT_EQ(telemetry->records[0].topic, "dns");
}

TEST_F(DefaultHttpDnsServiceTest, LateAnswerAfterTheTimeOutIsReportedButDeliveredToNobody) {
    Delivery delivery;
    service->ResolveIps("game.example.test", delivery.Recorder(), false);
    // Past the default time-out with no answer given, so the one delivery is the time-out.
    frames.StepSeconds(2.5);
    ASSERT_EQ(delivery.Count(), 1u);
    EXPECT_FALSE(delivery.Last().OK);

    resolver.Answer(0, HeldResolver::Found({"10.0.0.7"}));
    frames.Step(2);
    EXPECT_EQ(delivery.Count(), 1u);
    // The time-out and the late answer are two records, in that order, although the caller heard
    // of the time-out alone.
    ASSERT_EQ(telemetry->records.size(), 2u);
    EXPECT_FALSE(telemetry->records[0].result);
    EXPECT_TRUE(telemetry->records[1].result);
    EXPECT_EQ(telemetry->records[1].ip, "10.0.0.7");
    // A late success was delivered to nobody, so it is not kept either.
    EXPECT_TRUE(service->CachedIpv4s().empty());
}

TEST_F(DefaultHttpDnsServiceTest, ReportsEachResolutionAsDnsTelemetryUnlessTheHostIsFiltered) {
    Delivery delivery;
    service->ResolveIps("game.example.test", delivery.Recorder(), false);
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7", "10.0.0.8"}));
    frames.Step(3);
    service->ResolveIps("bad.example.test", delivery.Recorder(), false);
    // The index counts lookups over the whole test, so the second host is 1 and the filtered one
    // 2.
    resolver.Answer(1, HeldResolver::Failed("no such host"));
    frames.Step();
    // Set after two resolutions, so it affects the third alone.
    service->SetReportFilter({"quiet.example.test"});
    service->ResolveIps("quiet.example.test", delivery.Recorder(), false);
    resolver.Answer(2, HeldResolver::Found({"10.0.0.9"}));
    frames.Step();
    // The filter silences telemetry, not delivery: three results reach the caller and two records
    // are written.
    ASSERT_EQ(delivery.Count(), 3u);

    ASSERT_EQ(telemetry->records.size(), 2u);
    const HttpDnsTests::TelemetryRecord& ok = telemetry->records[0];
    EXPECT_EQ(ok.topic, "dns");
    EXPECT_TRUE(ok.result);
    EXPECT_EQ(ok.host, "game.example.test");
    // Several addresses are joined with semicolons in the resolver's order.
    EXPECT_EQ(ok.ip, "10.0.0.7;10.0.0.8");
    EXPECT_EQ(ok.err, "");
    // Telemetry takes seconds, the result keeps milliseconds.
    EXPECT_FLOAT_EQ(ok.time, static_cast<float>(delivery.results[0]->DurationMillis) / 1000.0f);
    const HttpDnsTests::TelemetryRecord& failed = telemetry->records[1];
    EXPECT_FALSE(failed.result);
    EXPECT_EQ(failed.ip, "");
    EXPECT_EQ(failed.err, "no such host");
}

TEST_F(DefaultHttpDnsServiceTest, ReportFilterIsReplacedWhole) {
    service->SetReportFilter({"a.test", "b.test"});
    // The second call replaces the first list instead of adding to it, and an empty list switches
    // the filter off.
    service->SetReportFilter({"c.test"});
    EXPECT_EQ(service->ReportFilterHosts(), (std::set<std::string>{"c.test"}));
    service->SetReportFilter({});
    EXPECT_TRUE(service->ReportFilterHosts().empty());
}

TEST_F(DefaultHttpDnsServiceTest, AbsentCallbackStillResolvesAndKeepsTheResult) {
    // A null callback is allowed and works as a prefetch: the answer still goes into the cache.
    service->ResolveIps("game.example.test", nullptr, false);
    resolver.Answer(0, HeldResolver::Found({"10.0.0.7"}));
    frames.Step();
    ASSERT_EQ(service->CachedIpv4s().count("game.example.test"), 1u);
    service->ResolveIps("game.example.test", nullptr, false);
    // The second call marked the cached record, which shows that it took the cache path even with
    // nobody to call.
    EXPECT_TRUE(service->CachedIpv4s().at("game.example.test")->FromCache);
}

} // namespace

/*
 * Checks AndroidHttpDnsService against a simulated plug-in. Settings and Init cross as Java calls,
 * and a failing one ends as a catch-log text instead of an exception. A resolution goes to the
 * plug-in, waits in the main-thread queue, and is then cached, reported and delivered; an IPv4
 * request that the plug-in cannot answer goes on to DefaultHttpDnsService and its held resolver.
 * Frame steps drive both the queue and the time-outs, so the number of steps in a test decides the
 * durations it sees.
 */
#include "AndroidHttpDnsTestSupport.h"

#include "client/httpdns/android/AndroidHttpDnsService.h"
#include "platform/android/HttpDnsPluginJava.h"
#include "platform/android/JavaInstance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace CustomSdk;
using namespace AndroidHttpDnsTests;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class AndroidHttpDnsServiceTest : public AndroidHttpDnsTest {
protected:
    AndroidHttpDnsServiceTest() : service(Service<AndroidHttpDnsService>()) {}

    std::shared_ptr<AndroidHttpDnsService> service;
};

// Deliberately not null, because a null logger is a case of its own, which stops the lines.
const HttpDnsLogCallback kIgnoreLines = [](std::string) {};

// The rows share one service, so settings add up: the 500 ms checked at the end comes from the
// time-out row, and no later row may change it.
TEST_F(AndroidHttpDnsServiceTest, EverySettingIsPassedOnAndEmptyOnesAreNot) {
    struct Row {
        const char* what;
        std::function<void(AndroidHttpDnsService&)> act;
        // The complete expected call log of the row; empty means that the setting must not reach
        // the plug-in.
        std::vector<std::string> calls;
    };
    // Degradation hosts cross as a proxy that the plug-in can ask, not as an array like the
    // pre-resolve hosts. The auth time crosses as a Java long, marked by the L, since
    // 1700000000123 does not fit into 32 bits.
    const std::vector<Row> rows = {
        {"region", [](auto& s) { s.SetRegion("sg"); }, {"setRegion(\"sg\")"}},
        {"empty region", [](auto& s) { s.SetRegion(""); }, {}},
        {"cache", [](auto& s) { s.SetCachedIpEnabled(true); }, {"setCachedIpEnabled(true)"}},
        {"cache, auto clean", [](auto& s) { s.SetCachedIpEnabled(true, false); }, {"setCachedIpEnabled(true, false)"}},
        {"expired", [](auto& s) { s.SetExpiredIpEnabled(false); }, {"setExpiredIpEnabled(false)"}},
        {"https", [](auto& s) { s.SetHttpsRequestEnabled(true); }, {"setHttpsRequestEnabled(true)"}},
        {"time-out", [](auto& s) { s.SetTimeoutInterval(500); }, {"setTimeout(500)"}},
        {"pre-resolve", [](auto& s) { s.SetPreResolveHosts({"a.test", "b.test"}); },
         {"setPreResolveHosts(java.lang.String[]{\"a.test\",\"b.test\"})"}},
        {"pre-resolve, typed", [](auto& s) { s.SetPreResolveHosts({"a.test"}, 2); },
         {"setPreResolveHosts(java.lang.String[]{\"a.test\"}, 2)"}},
        {"no pre-resolve hosts", [](auto& s) { s.SetPreResolveHosts({}); }, {}},
        {"no pre-resolve hosts, typed", [](auto& s) { s.SetPreResolveHosts({}, 2); }, {}},
        {"after network change", [](auto& s) { s.SetPreResolveAfterNetworkChanged(true); },
         {"setPreResolveAfterNetworkChanged(true)"}},
        {"auth time", [](auto& s) { s.SetAuthCurrentTime(1700000000123); }, {"setAuthCurrentTime(1700000000123L)"}},
        {"log", [](auto& s) { s.SetLogEnabled(true); }, {"enableLog(true)"}},
        {"logger", [](auto& s) { s.SetLogger(kIgnoreLines); }, {"setLogger($Proxy(com.vendor.httpdns.ILogger))"}},
        {"degradation", [](auto& s) { s.SetDegradationFilter({"a.test"}); },
         {"setDegradationFilter($Proxy(com.vendor.httpdns.DegradationFilter))"}},
        {"no degradation hosts", [](auto& s) { s.SetDegradationFilter({}); }, {}},
        {"no probe urls", [](auto& s) { s.SetIPProbeList({}); }, {}},
        {"report filter stays here", [](auto& s) { s.SetReportFilter({"a.test"}); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this a row would also see the calls of the rows before it.
        Plugin()->ClearCalls();
        row.act(*service);
        EXPECT_EQ(Plugin()->CallLog(), row.calls);
    }
    EXPECT_EQ(service->TimeoutMillis(), 500);
    // Empty regions and lists are skipped without a word; they do not count as failures.
    EXPECT_TRUE(catchLog->Messages().empty());
}

// A text is the operation with its arguments, then the exception:
// "AndroidHttpDnsService.SetRegion, region:sg, Exception:" followed by `failure`. Lists are joined
// with "|" and flags are written True or False.
TEST_F(AndroidHttpDnsServiceTest, APluginFailureIsOneCatchLogTextAndNothingMore) {
    const std::string cause = "java.lang.IllegalStateException: not ready";
    const std::string failure = "KilnEngine.AndroidJavaException: " + cause;
    struct Row {
        // The Java method that is made to fail. It can differ from the name in the text:
        // setIpProbeList is reported as SetIpProbeUrls.
        const char* member;
        std::function<void(AndroidHttpDnsService&)> act;
        std::string text;
    };
    // Both entries of the probe row parse, so its text lacks the "urls.Select" part that marks a
    // failure while the list is still being converted. The session id row also checks that a
    // failed read returns an empty string.
    const std::vector<Row> rows = {
        {"setRegion", [](auto& s) { s.SetRegion("sg"); }, "AndroidHttpDnsService.SetRegion, region:sg, Exception:"},
        {"setCachedIpEnabled", [](auto& s) { s.SetCachedIpEnabled(true); },
         "AndroidHttpDnsService.SetCachedIpEnabled, enable:True, Exception:"},
        {"setCachedIpEnabled", [](auto& s) { s.SetCachedIpEnabled(true, false); },
         "AndroidHttpDnsService.SetCachedIpEnabled, enable:True, autoClean:False, Exception:"},
        {"setExpiredIpEnabled", [](auto& s) { s.SetExpiredIpEnabled(false); },
         "AndroidHttpDnsService.SetExpiredIpEnabled, enable:False, Exception:"},
        {"setHttpsRequestEnabled", [](auto& s) { s.SetHttpsRequestEnabled(true); },
         "AndroidHttpDnsService.SetHttpsRequestEnabled, enable:True, Exception:"},
        {"setTimeout", [](auto& s) { s.SetTimeoutInterval(3000); },
         "AndroidHttpDnsService.SetTimeout, millis:3000, Exception:"},
        {"setPreResolveHosts", [](auto& s) { s.SetPreResolveHosts({"a.test", "b.test"}); },
         "AndroidHttpDnsService.SetPreResolveHosts, hosts:a.test|b.test, Exception:"},
        {"setPreResolveHosts", [](auto& s) { s.SetPreResolveHosts({"a.test", "b.test"}, 1); },
         "AndroidHttpDnsService.SetPreResolveHosts, hosts:a.test|b.test, type:1, Exception:"},
        {"setPreResolveAfterNetworkChanged", [](auto& s) { s.SetPreResolveAfterNetworkChanged(false); },
         "AndroidHttpDnsService.SetPreResolveAfterNetworkChanged, enable:False, Exception:"},
        {"setAuthCurrentTime", [](auto& s) { s.SetAuthCurrentTime(5); },
         "AndroidHttpDnsService.SetAuthCurrentTime, time:5, Exception:"},
        {"enableLog", [](auto& s) { s.SetLogEnabled(true); }, "AndroidHttpDnsService.EnableLog, enable:True, Exception:"},
        {"setLogger", [](auto& s) { s.SetLogger(kIgnoreLines); },
         "AndroidHttpDnsService.SetLogger, logger:System.Action`1[System.String], Exception:"},
        {"setDegradationFilter", [](auto& s) { s.SetDegradationFilter({"a.test", "b.test"}); },
         "AndroidHttpDnsService.SetDegradationFilter, hosts:a.test|b.test, Exception:"},
        {"setIpProbeList", [](auto& s) { s.SetIPProbeList({"a.test", "b.test:8443"}); },
         "AndroidHttpDnsService.SetIpProbeUrls, urls:a.test|b.test:8443, Exception:"},
        {"getSessionId", [](auto& s) { EXPECT_EQ(s.GetSessionId(), ""); },
         "AndroidHttpDnsService.GetSessionId, Exception:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        catchLog->Clear();
        // Armed for a single call, so the failure does not leak into the next row, even where two
        // rows use the same Java method.
        Plugin()->FailOn(row.member, cause, 1);
        EXPECT_NO_THROW(row.act(*service));
        EXPECT_EQ(catchLog->Messages(), std::vector<std::string>{row.text + failure});
    }

    catchLog->Clear();
    // Now the class itself cannot be found, and the text has the same shape as for a failing
    // method. This comes last because the class stays unregistered for the rest of the test.
    KilnEngine::AndroidJavaRegistry::Unregister(KilnEngine::HttpDnsPluginJava::PluginClass);
    service->SetRegion("sg");
    EXPECT_EQ(catchLog->Messages(),
              std::vector<std::string>{"AndroidHttpDnsService.SetRegion, region:sg, Exception:KilnEngine."
                                       "AndroidJavaException: java.lang.ClassNotFoundException: com.vendor.httpdns.HttpDns"});
}

// A repeated Init with the same explicit pair is skipped, so the plug-in is not set up twice for
// one account.
TEST_F(AndroidHttpDnsServiceTest, InitReachesThePluginOncePerExplicitAccount) {
    service->Init(kAccountId, kSecretKey);
    service->Init(kAccountId, kSecretKey);
    EXPECT_EQ(Plugin()->InitCount(), 1);
    EXPECT_EQ(Plugin()->AccountId(), kAccountId);
    EXPECT_EQ(Plugin()->SecretKey(), kSecretKey);
    EXPECT_TRUE(service->IsInited());

    // No account given (the facade's set-up): the default pair, and the plug-in again each time.
    service->Init("", "");
    service->Init("", "");
    // One call for the explicit pair, whose repeat was skipped, and one for each empty Init: 1 + 2
    // = 3.
    EXPECT_EQ(Plugin()->InitCount(), 3);
    EXPECT_EQ(Plugin()->AccountId(), kDefaultAccountId);
    EXPECT_EQ(Plugin()->SecretKey(), kDefaultSecretKey);

    // Half an account is none: the default pair, not the given key.
    service->Init("", kSecretKey);
    EXPECT_EQ(service->AccountId(), kDefaultAccountId);
    EXPECT_EQ(service->SecretKey(), kDefaultSecretKey);
}

TEST_F(AndroidHttpDnsServiceTest, AFailedInitLogsNoSecretAndIsTriedAgain) {
    // A plug-in whose failure text echoes what it was given.
    Plugin()->FailOn("init", std::string("java.lang.IllegalArgumentException: bad account ") + kAccountId +
                                 " with key " + kSecretKey, 1);
    service->Init(kAccountId, kSecretKey);
    EXPECT_FALSE(service->IsInited());
    ASSERT_EQ(catchLog->Messages().size(), 1u);
    const std::string text = catchLog->Messages()[0];
    // The id and the key are each replaced by ***, while the words around them stay, so the cause
    // can still be read.
    EXPECT_EQ(text, "AndroidHttpDnsService.Init, Exception:KilnEngine.AndroidJavaException: "
                    "java.lang.IllegalArgumentException: bad account *** with key ***");
    // The catch-log text and the engine log are separate places, so each value is looked for in
    // both.
    for (const std::string& secret : {std::string(kAccountId), std::string(kSecretKey)}) {
        EXPECT_THAT(text, Not(HasSubstr(secret)));
        EXPECT_FALSE(capture.Contains(secret));
    }

    // The failed attempt left IsInited() false, so the same pair is not skipped as a repeat here.
    service->Init(kAccountId, kSecretKey);
    EXPECT_TRUE(service->IsInited());
    // The simulated plug-in counts successful set-ups alone: two attempts, one of them failed,
    // give 1.
    EXPECT_EQ(Plugin()->InitCount(), 1);
}

// Follows one host through a first request, a cache hit and the time after the time-out. IPv4 and
// IPv6 are asked for side by side to show that each family gets its own answer and report.
TEST_F(AndroidHttpDnsServiceTest, AddressesThePluginHoldsAreDeliveredOnTheNextDrainAndCached) {
    Plugin()->SetIpv4s("game.test", {"10.0.0.1", "10.0.0.2"});
    Plugin()->SetIpv6s("game.test", {"fd00::1"});
    HttpDnsTests::Delivery v4;
    HttpDnsTests::Delivery v6;
    service->ResolveIps("game.test", v4.Recorder(), false);
    service->ResolveIpv6s("game.test", v6.Recorder(), false);
    EXPECT_EQ(v4.Count(), 0u) << "never inside the call";
    frames.Step();
    ASSERT_EQ(v4.Count(), 1u);
    ASSERT_EQ(v6.Count(), 1u);
    EXPECT_TRUE(v4.Last().OK);
    EXPECT_EQ(v4.Last().Ips, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(v6.Last().Ips, (std::vector<std::string>{"fd00::1"}));
    EXPECT_FALSE(v4.Last().FromCache);
    ASSERT_EQ(telemetry->records.size(), 2u);
    EXPECT_EQ(telemetry->records[0].topic, "http_dns");
    // Several addresses go into one report, joined with ";".
    EXPECT_EQ(telemetry->records[0].ip, "10.0.0.1;10.0.0.2");
    EXPECT_EQ(telemetry->records[0].sessionId, KilnEngine::SimulatedHttpDnsPlugin::DefaultSessionId);

    service->ResolveIps("game.test", v4.Recorder(), false);
    ASSERT_EQ(v4.Count(), 2u) << "a cache hit is delivered inside the call";
    // Compares pointers: the hit hands out the very object of the first delivery. The next check
    // then sees FromCache set on it, so whoever kept the earlier result sees the flag change too.
    EXPECT_EQ(v4.results[1], v4.results[0]);
    EXPECT_TRUE(v4.Last().FromCache);

    // The time-out was stopped by the answer: nothing more arrives.
    frames.StepSeconds(3.0);
    // 3.0 s is well past the 2000 ms time-out, so a timer still running would have delivered a
    // third result by now.
    EXPECT_EQ(v4.Count(), 2u);
    // Still the two reports of the first requests: a cache hit is not reported.
    EXPECT_EQ(telemetry->records.size(), 2u);
    // The hit did not reach the plug-in either, so one call is all it saw for IPv4.
    EXPECT_EQ(Plugin()->CallLog("getIpsByHostAsync").size(), 1u);
}

// The plug-in holds no address for this host. The test counts frames to tell the two stages apart:
// one for the plug-in, then four for the system resolver.
TEST_F(AndroidHttpDnsServiceTest, NoIpv4AddressFallsBackToTheSystemResolverWithBothDurations) {
    HttpDnsTests::Delivery delivery;
    service->ResolveIps("game.test", delivery.Recorder(), false);
    frames.Step(); // the plug-in's empty answer is drained: the fallback starts
    ASSERT_EQ(resolver.lookups.size(), 1u);
    EXPECT_EQ(resolver.lookups[0].host, "game.test");
    // These three frames and the one that drains the answer make up the resolver's 400 ms.
    frames.Step(3);
    resolver.Answer(0, HttpDnsTests::HeldResolver::Found({"192.0.2.7"}));
    frames.Step();
    ASSERT_EQ(delivery.Count(), 1u);
    EXPECT_TRUE(delivery.Last().OK);
    EXPECT_EQ(delivery.Last().Ips, std::vector<std::string>{"192.0.2.7"});
    // One frame and four frames of 0.1 s add up to 500 ms. The tolerance of 1 allows for a frame
    // length that a float cannot hold exactly.
    EXPECT_NEAR(delivery.Last().DurationMillis, 500, 1) << "the plug-in's 100 ms and the resolver's 400 ms";

    // One delivery but two reports, in the order of the stages: the plug-in's failure, then the
    // resolver's success.
    ASSERT_EQ(telemetry->records.size(), 2u);
    EXPECT_EQ(telemetry->records[0].topic, "http_dns");
    EXPECT_FALSE(telemetry->records[0].result);
    EXPECT_EQ(telemetry->records[0].err, AndroidHttpDnsService::kNoIpsError);
    EXPECT_EQ(telemetry->records[1].topic, "dns");
    EXPECT_TRUE(telemetry->records[1].result);

    // Kept in this service's cache, and the fallback's own record did not grow.
    ASSERT_TRUE(service->CachedIpv4s().contains("game.test"));
    auto fallback = Service<DefaultHttpDnsService>();
    ASSERT_TRUE(fallback->CachedIpv4s().contains("game.test"));
    // The fallback's own cached result still says 400. Had the plug-in's 100 ms been added to that
    // object, it would read 500 here, and later users of the fallback would get the wrong
    // duration.
    EXPECT_NEAR(fallback->CachedIpv4s().at("game.test")->DurationMillis, 400, 1);
    // The service uses the locator's object and no private one, so both share one fallback cache.
    EXPECT_EQ(service->DefaultHttpDnsService(), fallback);
}

// The two families end differently. A failed IPv6 request delivers the plug-in's error at once,
// while a failed IPv4 request moves on to the system resolver.
TEST_F(AndroidHttpDnsServiceTest, FailuresOfThePluginBecomeResults) {
    struct Row {
        const char* what;
        std::function<void()> arrange;
        bool ipv6;
        std::string err;
        // 0 for IPv6, which has no fallback, and 1 for IPv4.
        size_t fallbackLookups;
    };
    // The IPv4 rows expect the fallback's time-out text and not the plug-in's exception: the error
    // of the last stage is the one delivered.
    const std::vector<Row> rows = {
        {"no IPv6 address", [] {}, true, AndroidHttpDnsService::kNoIpsError, 0},
        {"IPv6 call fails", [] { Plugin()->FailOn("getIpv6sByHostAsync", "java.lang.RuntimeException: down"); }, true,
         "KilnEngine.AndroidJavaException: java.lang.RuntimeException: down", 0},
        {"IPv4 call fails", [] { Plugin()->FailOn("getIpsByHostAsync", "java.lang.RuntimeException: down"); }, false,
         "Default dns time out:2000ms, host:game.test", 1},
        {"no Java side", [] { KilnEngine::AndroidJavaRegistry::Unregister(KilnEngine::HttpDnsPluginJava::PluginClass); },
         false, "Default dns time out:2000ms, host:game.test", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Takes back what the previous row arranged, the armed failure or the missing class, so it
        // must come before arrange().
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        // Lookups and reports are cleared as well, because the counts below are per row while
        // resolver and recorder live for the whole test.
        resolver.lookups.clear();
        telemetry->records.clear();
        row.arrange();
        HttpDnsTests::Delivery delivery;
        if (row.ipv6) {
            service->ResolveIpv6s("game.test", delivery.Recorder(), true);
        } else {
            service->ResolveIps("game.test", delivery.Recorder(), true);
        }
        // The fallback's lookup is never answered, so it ends in its own time-out.
        frames.StepSeconds(2.5);
        // Exactly one: an IPv6 row ends early, and the rest of the 2.5 s must not bring a second
        // result from a timer.
        ASSERT_EQ(delivery.Count(), 1u);
        EXPECT_FALSE(delivery.Last().OK);
        EXPECT_EQ(delivery.Last().Err, row.err);
        EXPECT_EQ(resolver.lookups.size(), row.fallbackLookups);
        // The plug-in's stage is reported first even when its class is missing; the fallback's own
        // report can only come after it.
        EXPECT_EQ(telemetry->records.front().topic, "http_dns");
    }
    // Resolution failures are results; only the report's session id, asked of
    // a plug-in that is not there, left a catch-log text.
    EXPECT_EQ(catchLog->Messages(), std::vector<std::string>{
                                        "AndroidHttpDnsService.GetSessionId, Exception:KilnEngine.AndroidJavaException: "
                                        "java.lang.ClassNotFoundException: com.vendor.httpdns.HttpDns"});
}

// The filter silences the report alone; the result is still delivered as usual.
TEST_F(AndroidHttpDnsServiceTest, AFilteredHostIsNotReported) {
    Plugin()->SetIpv4s("quiet.test", {"10.0.0.9"});
    service->SetReportFilter({"quiet.test"});
    HttpDnsTests::Delivery delivery;
    service->ResolveIps("quiet.test", delivery.Recorder(), false);
    frames.Step();
    EXPECT_EQ(delivery.Count(), 1u);
    EXPECT_TRUE(telemetry->records.empty());
}

TEST_F(AndroidHttpDnsServiceTest, TheDegradationFilterAnswersForItsOwnCopyOfTheHosts) {
    std::vector<std::string> hosts{"skip.test"};
    service->SetDegradationFilter(hosts);
    // Changes the caller's list after the call. "late.test" is not degraded below, so the filter
    // does not look at this vector any more.
    hosts.push_back("late.test");
    EXPECT_EQ(Plugin()->ShouldDegrade("skip.test"), true);
    EXPECT_EQ(Plugin()->ShouldDegrade("late.test"), false);
    EXPECT_EQ(Plugin()->ShouldDegrade("other.test"), false);
    service->SetDegradationFilter({});
    EXPECT_EQ(Plugin()->ShouldDegrade("skip.test"), true) << "an empty list keeps the filter";

    // The plug-in leaves a degraded host alone: the system resolver answers it.
    Plugin()->SetIpv4s("skip.test", {"10.0.0.5"});
    HttpDnsTests::Delivery delivery;
    service->ResolveIps("skip.test", delivery.Recorder(), false);
    frames.Step();
    EXPECT_EQ(resolver.lookups.size(), 1u);
    resolver.Answer(0, HttpDnsTests::HeldResolver::Found({"192.0.2.5"}));
    frames.Step();
    ASSERT_EQ(delivery.Count(), 1u);
    // The system resolver's address, not the one that the plug-in holds.
    EXPECT_EQ(delivery.Last().Ips, std::vector<std::string>{"192.0.2.5"});
}

// The plug-in may log at any moment; the line waits in the queue, so the logger has run only after
// the step and not inside EmitLog.
TEST_F(AndroidHttpDnsServiceTest, PluginLogLinesReachTheLoggerOnTheMainThread) {
    std::vector<std::string> lines;
    service->SetLogger([&lines](std::string line) { lines.push_back(std::move(line)); });
    EXPECT_TRUE(Plugin()->EmitLog("resolve game.test"));
    EXPECT_TRUE(lines.empty());
    frames.Step();
    EXPECT_EQ(lines, std::vector<std::string>{"resolve game.test"});

    // EmitLog still returns true after this, so the line is emitted as before and simply finds no
    // logger here.
    service->SetLogger(nullptr);
    EXPECT_TRUE(Plugin()->EmitLog("dropped"));
    frames.Step();
    EXPECT_EQ(lines.size(), 1u);
}

// Six entries go in and five items come out in the same order: the one that cannot be parsed is
// logged and left out, and the others still reach the plug-in.
TEST_F(AndroidHttpDnsServiceTest, ProbeUrlsBecomeHostAndPortItems) {
    service->SetIPProbeList({"a.test:8443", "b.test", "http://c.test/ping", "https://[fd00::1]:9443/x", "bad host:1",
                             "httpx://d.test"});
    const std::string joined = "a.test:8443|b.test|http://c.test/ping|https://[fd00::1]:9443/x|bad host:1|httpx://d.test";
    // The text carries the whole list and not just the bad entry. The "urls.Select" part tells
    // this conversion failure apart from a failing plug-in call.
    EXPECT_EQ(catchLog->Messages(),
              std::vector<std::string>{"AndroidHttpDnsService.SetIpProbeUrls, urls.Select, urls:" + joined +
                                       ", Exception:System.FormatException: Invalid URI: The URI contains blanks or "
                                       "control characters."});
    const std::vector<KilnEngine::JavaCallRecord> calls = Plugin()->Calls();
    // A single Java call carries all the items.
    ASSERT_EQ(calls.size(), 1u);
    // A dynamic_cast to a reference throws std::bad_cast if the argument is not an array, so the
    // test fails here instead of reading a wrong type.
    const auto& array = dynamic_cast<const KilnEngine::JavaArray&>(*calls[0].args[0].AsReference());
    std::vector<std::string> items;
    for (const KilnEngine::JavaValue& element : array.Elements()) {
        auto item = std::dynamic_pointer_cast<KilnEngine::SimulatedJavaObject>(element.AsReference());
        // The pointer cast gives null for an element of another type; the ASSERT stops before it
        // is used below.
        ASSERT_TRUE(item);
        items.push_back(item->FieldValue("host").AsString() + " " + std::to_string(item->FieldValue("port").AsInt()));
    }
    // An explicit port wins, as with 8443 and 9443. Without one, "b.test" is taken as https and
    // gets 443, http gives 80, and the unknown scheme httpx gives -1. Paths are dropped, and the
    // IPv6 host keeps its brackets.
    EXPECT_EQ(items, (std::vector<std::string>{"a.test 8443", "b.test 443", "c.test 80", "[fd00::1] 9443",
                                               "d.test -1"}));
}

} // namespace

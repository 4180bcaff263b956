/*
 * Checks AndroidHttpDnsService_bak against a simulated Java object and reads the outcome from that
 * object's call log, the catch log, the telemetry and the delivered results. Settings cross as
 * direct Java calls; resolutions go out with a callback proxy, and their result arrives on a later
 * frame step. The first use builds the Java object, so its constructor leads the call log. The
 * last test works on the two proxies alone, with neither service nor frames.
 */
#include "AndroidHttpDnsTestSupport.h"

#include "client/httpdns/android/AndroidHttpDnsService_bak.h"
#include "client/httpdns/android/HttpDnsCallback.h"
#include "client/httpdns/android/HttpDnsLogger.h"
#include "platform/android/LegacyHttpDnsJava.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace CustomSdk;
using namespace AndroidHttpDnsTests;
using KilnEngine::SimulatedAndroidDevice;

namespace {

class AndroidHttpDnsServiceBakTest : public AndroidHttpDnsTest {
protected:
    // The base fixture is complete at this point, so its locator table is already there for
    // Service().
    AndroidHttpDnsServiceBakTest() : service(Service<AndroidHttpDnsService_bak>()) {}

    static std::shared_ptr<KilnEngine::SimulatedLegacyHttpDns> Java() { return SimulatedAndroidDevice::LegacyHttpDns(); }

    std::shared_ptr<AndroidHttpDnsService_bak> service;
};

// The body never calls Init: the first setting builds the Java object with the default pair, and
// the second one reuses it, so the instance count stays at 1.
TEST_F(AndroidHttpDnsServiceBakTest, TheJavaObjectIsMadeOnceWithEachEmptyPartOfTheAccountDefaulted) {
    service->SetRegion("sg");
    service->SetCachedIpEnabled(true);
    EXPECT_EQ(Java()->InstanceCount(), 1);
    const std::vector<std::string> constructed = Java()->CallLog("<init>");
    EXPECT_EQ(constructed, std::vector<std::string>{std::string("<init>(\"") + kDefaultAccountId + "\", \"" +
                                                    kDefaultSecretKey + "\")"});
}

// The expected log holds just what crosses to Java, in call order. The empty region, the
// two-argument forms of SetCachedIpEnabled and SetPreResolveHosts, SetLogger and
// SetAuthCurrentTime leave no entry, and the empty catch log shows that they are not reported as
// failures either.
TEST_F(AndroidHttpDnsServiceBakTest, SettingsAreJavaCallsAndSomeAreNothing) {
    service->Init(kAccountId, kSecretKey);
    service->SetRegion("");
    service->SetRegion("sg");
    service->SetCachedIpEnabled(false);
    service->SetCachedIpEnabled(true, true);
    service->SetDegradationFilter({"a.test"});
    service->SetExpiredIpEnabled(true);
    service->SetHttpsRequestEnabled(false);
    service->SetIPProbeList({"a.test:1", "http://b.test"});
    // The logger proxy travels with this call, which is why SetLogger needs no Java call of its
    // own.
    service->SetLogEnabled(true);
    service->SetLogger([](std::string) {});
    service->SetPreResolveAfterNetworkChanged(true);
    service->SetPreResolveHosts({"c.test"});
    service->SetPreResolveHosts({"c.test"}, 1);
    service->SetAuthCurrentTime(9);
    // The value goes two ways: to Java as setTimeout, and into the service as TimeoutMillis().
    service->SetTimeoutInterval(2500);
    EXPECT_EQ(service->TimeoutMillis(), 2500);
    EXPECT_EQ(Java()->CallLog(),
              (std::vector<std::string>{
                  std::string("<init>(\"") + kAccountId + "\", \"" + kSecretKey + "\")",
                  "setRegion(\"sg\")",
                  "setCachedIpEnabled(false)",
                  "setDegradationFilter(java.lang.String[]{\"a.test\"})",
                  "setExpiredIpEnabled(true)",
                  "setHttpsRequestEnabled(false)",
                  "setIpProbeUrls(java.lang.String[]{\"https://a.test:1\",\"http://b.test\"})",
                  "setLogEnabled(true, $Proxy(com.vendor.httpdns.ILogger))",
                  "setPreResolveAfterNetworkChanged(true)",
                  "setPreResolveHosts(java.lang.String[]{\"c.test\"})",
                  "setTimeout(2500)",
              }));
    EXPECT_TRUE(catchLog->Messages().empty());
    EXPECT_EQ(service->GetSessionId(), KilnEngine::SimulatedLegacyHttpDns::DefaultSessionId);
}

// The labels differ from the code's names: the class appears without "_bak", and SetIPProbeList
// reports as SetIpProbeUrls. The second text also shows that the first failure did not escape from
// SetRegion.
TEST_F(AndroidHttpDnsServiceBakTest, FailuresAreLabelledWithTheOperation) {
    Java()->FailOn("setRegion", "java.lang.IllegalStateException: closed", 1);
    Java()->FailOn("setIpProbeUrls", "java.lang.IllegalStateException: closed", 1);
    service->SetRegion("sg");
    service->SetIPProbeList({"a.test"});
    EXPECT_EQ(catchLog->Messages(),
              (std::vector<std::string>{
                  "AndroidHttpDnsService.SetRegion, Exception:KilnEngine.AndroidJavaException: "
                  "java.lang.IllegalStateException: closed",
                  "AndroidHttpDnsService.SetIpProbeUrls, Exception:KilnEngine.AndroidJavaException: "
                  "java.lang.IllegalStateException: closed",
              }));
}

TEST_F(AndroidHttpDnsServiceBakTest, ResolutionsAnswerThroughTheCallbackProxy) {
    Java()->SetIpv4s("game.test", {"10.0.0.1"});
    Java()->SetIpv6s("game.test", {"fd00::2"});
    HttpDnsTests::Delivery v4;
    HttpDnsTests::Delivery v6;
    HttpDnsTests::Delivery single;
    service->ResolveIps("game.test", v4.Recorder(), false);
    service->ResolveIpv6s("game.test", v6.Recorder(), false);
    service->ResolveIpAsync("game.test", single.Recorder(), System::Net::AddressFamily::InterNetworkV6);
    frames.Step();
    ASSERT_EQ(v4.Count(), 1u);
    EXPECT_EQ(v4.Last().Ips, std::vector<std::string>{"10.0.0.1"});
    ASSERT_EQ(v6.Count(), 1u);
    EXPECT_EQ(v6.Last().Ips, std::vector<std::string>{"fd00::2"});
    ASSERT_EQ(single.Count(), 1u);
    EXPECT_EQ(single.Last().Ips, std::vector<std::string>{"fd00::2"});
    // Two requests wanted the IPv6 address, yet Java saw one call: ResolveIpAsync was served by
    // the lookup of ResolveIpv6s.
    EXPECT_EQ(Java()->CallLog("resolveIpv6").size(), 1u);
}

TEST_F(AndroidHttpDnsServiceBakTest, ALateJavaAnswerAfterTheTimeOutReachesNobody) {
    Java()->SetAnswerLater(true);
    Java()->SetIpv6s("slow.test", {"fd00::3"});
    HttpDnsTests::Delivery delivery;
    service->ResolveIpv6s("slow.test", delivery.Recorder(), false);
    // With a time-out of 2000 ms the service gives up at 2100 ms, so 2.0 s is still too early and
    // 2.2 s is past it. The error text names the 2000 ms without the margin.
    frames.StepSeconds(2.0);
    EXPECT_EQ(delivery.Count(), 0u) << "the time-out is the time-out plus 100 ms";
    frames.StepSeconds(0.2);
    ASSERT_EQ(delivery.Count(), 1u);
    EXPECT_EQ(delivery.Last().Err, "Http dns time out:2000ms, host:slow.test");
    EXPECT_EQ(telemetry->records.size(), 1u);

    // The count of 1 shows that Java really did give its late answer, so the unchanged numbers
    // below mean it was dropped on this side.
    EXPECT_EQ(Java()->AnswerPending(), 1u);
    frames.Step();
    EXPECT_EQ(delivery.Count(), 1u);
    EXPECT_EQ(telemetry->records.size(), 1u) << "the proxy was cleared by the first completion";
    // The late address is not stored either, so a later request cannot get it from the cache.
    EXPECT_FALSE(service->CachedIpv6s().contains("slow.test"));
}

TEST_F(AndroidHttpDnsServiceBakTest, TheProxiesForwardOnlyWhileACallbackIsSet) {
    HttpDnsCallback callback(AndroidHttpDnsService_bak::CALLBACK_INTERFACE_NAME);
    std::vector<std::string> seen;
    callback.set_ResolveIpsCallback([&](bool ok, const std::string& err, const std::vector<std::string>& ips) {
        seen.push_back((ok ? "ok " : "failed ") + err + " " + std::to_string(ips.size()));
    });
    callback.ResolveIpsResult(true, "", {"a", "b"});
    // Only the callback for lists is set, so this single-address answer is dropped and adds no
    // line.
    callback.ResolveIpResult(true, "", "a");
    callback.ClearCallbacks();
    callback.ResolveIpsResult(false, "late", {});
    // The two spaces surround the empty error text: "ok ", then "", then " 2".
    EXPECT_EQ(seen, std::vector<std::string>{"ok  2"});
    EXPECT_FALSE(callback.HasCallbacks());

    HttpDnsLogger logger(AndroidHttpDnsService_bak::LOGGER_INTERFACE_NAME);
    // No callback is set yet: the line is dropped, not kept for the callback that follows.
    logger.log("before");
    logger.set_LogCallback([&](const std::string& value) { seen.push_back(value); });
    const KilnEngine::JavaValue args[] = {KilnEngine::JavaValue("line")};
    // Goes in by method name, as a call from Java does, and reaches the callback at once without a
    // frame step.
    logger.Invoke("log", args);
    EXPECT_EQ(seen.back(), "line");
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace

// The plain forms in HTTP-DNS mode and host resolution of URLs, over the
// system resolver's service with a scripted resolver and a loopback server.

#include "NetworkingTestSupport.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "support/LoopbackHttpServer.h"

#include "kiln/base/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using KilnTests::LoopbackHttpServer;
using Networking::HttpHelper;
using Networking::HttpResult;
using ::testing::StartsWith;

namespace {

// Sends HttpHelper requests in HTTP-DNS mode to a loopback server and checks which route each one
// took. A test scripts the resolver through SetResolver or ResolveWith, starts a request with
// Collect() as its callback, then steps frames until the results are delivered. StatusCode tells
// the routes apart: a request sent to a resolved address reports the server's status, while one
// that went by URL reports -1 even when it succeeded. The later tests call ResolveHost, ResolveUrl
// and ResolveUrls directly to check caching, order and the number of callbacks.
constexpr const char* kHost = "svc.example";
constexpr const char* kLoopback = "127.0.0.1";

class HttpDnsModeThreaded : public ClientTests::HttpTest {
protected:
    HttpDnsModeThreaded() {
        // Answers every HTTP method and puts its name in the body, so "hello GET" proves both that
        // the server was reached and which method was used.
        server.Route("*", "/ok", [](const KilnTests::HttpRequest& req, KilnTests::HttpResponse& res) {
            res.SetContent("hello " + req.method, "text/plain");
        });
        server.Start();
    }
    // Runs before the base destructor, so the server has stopped by the time HttpTest resets the
    // HTTP client and the shared state.
    ~HttpDnsModeThreaded() override { server.Stop(); }

    std::string UrlOf(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(server.Port()) + path;
    }

    LoopbackHttpServer server;
};

TEST_F(HttpDnsModeThreaded, TextGoesToTheResolvedAddressAndCountsTheResolutionTime) {
    // The resolver answers one second of game time late.
    System::Net::Dns::Callback pending;
    // Only stores the completion callback, so the test decides when the lookup ends.
    CustomSdk::DefaultHttpDnsService::SetResolver(
        [&](const std::string&, System::Net::AddressFamily, System::Net::Dns::Callback done) { pending = done; });
    const std::string url = UrlOf(kHost, "/ok");
    HttpHelper::GetText(url, Collect(), 1000, 1000, true);
    // No frame has been stepped yet, so the resolver must have been asked inside GetText.
    ASSERT_TRUE(pending);
    frames.StepSeconds(1.0);
    System::Net::DnsAnswer answer;
    answer.ok = true;
    answer.addresses = {kLoopback};
    pending(answer);

    ASSERT_TRUE(StepUntilResults(1));
    const HttpResult& result = results[0];
    EXPECT_TRUE(result.OK) << result.Err;
    EXPECT_EQ(result.StatusCode, 200);
    EXPECT_EQ(result.Text, "hello GET");
    EXPECT_EQ(result.Host, kHost);
    EXPECT_EQ(result.Ip, kLoopback);
    // The result keeps the URL as the caller wrote it, although the request itself went to the
    // address.
    EXPECT_EQ(result.Url, url);
    // The lookup was held back for 1.0 s of game time, which is 1000 ms. A duration below that
    // would mean the resolution was not counted; the fetch may add more.
    EXPECT_GE(result.DurationMillis, 1000);
    EXPECT_EQ(server.LastRequest().Header("Host"), kHost);
}

TEST_F(HttpDnsModeThreaded, AUrlWithoutSchemeFailsInsideTheCall) {
    HttpHelper::GetText("svc.example/ok", Collect(), 1000, 1000, true);
    HttpHelper::Report("", Collect(), 1000, 1000, true);
    // Both results are present without a single frame step, so an unreadable URL calls back
    // synchronously. Callers must be ready for the callback to run before the request method
    // returns.
    ASSERT_EQ(results.size(), 2u);
    for (const HttpResult& result : results) {
        EXPECT_FALSE(result.OK);
        EXPECT_EQ(result.Host, "");
        EXPECT_THAT(result.Err, StartsWith("HttpHelper.TryGetHost, url:"));
    }
}

TEST_F(HttpDnsModeThreaded, FailedResolutionGoesByUrlWithoutAStatus) {
    ResolveWith({}); // nothing resolves
    // The URL holds the loopback address itself, so the fetch by URL can still connect after the
    // scripted lookup has failed.
    const std::string url = UrlOf(kLoopback, "/ok");
    HttpHelper::GetText(url, Collect(), 1000, 1000, true);
    ASSERT_TRUE(StepUntilResults(1));
    const HttpResult& result = results[0];
    EXPECT_TRUE(result.OK);
    EXPECT_EQ(result.StatusCode, -1); // by URL: the server answered, but no status is kept
    // With no status to go by, the network answer follows OK.
    EXPECT_EQ(result.IsNetConnected(), result.OK);
    EXPECT_EQ(result.Host, kLoopback);
    EXPECT_EQ(result.Ip, "");
    EXPECT_EQ(result.Text, "hello GET");
}

// One kind of request, wrapped so that every kind has the same signature; extra arguments such as
// a body are bound inside the lambda. `method` is the HTTP method the server should see, and
// `name` becomes the suffix of the generated test name.
struct UrlOnlyKind {
    const char* name;
    std::function<void(const std::string& url, HttpHelper::HttpCallback callback)> plain;
    const char* method;
};

// HttpTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class HttpDnsUrlOnlyKindThreaded : public HttpDnsModeThreaded, public ::testing::WithParamInterface<UrlOnlyKind> {};

// Kinds without a request by address go by URL after a successful
// resolution: one result, nothing thrown inside the main-thread drain.
TEST_P(HttpDnsUrlOnlyKindThreaded, GoesByUrlAfterTheResolution) {
    // The name is in the scripted table and is also one the machine normally resolves itself,
    // which the later fetch by URL depends on.
    ResolveWith({{"localhost", kLoopback}});
    GetParam().plain(UrlOf("localhost", "/ok"), Collect());
    ASSERT_TRUE(StepUntilResults(1));
    // Extra frames give a second, unwanted result the chance to arrive before the count is
    // checked.
    frames.Step(5);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].OK) << results[0].Err;
    EXPECT_EQ(results[0].StatusCode, -1);
    EXPECT_EQ(server.LastRequest().method, GetParam().method);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HttpDnsUrlOnlyKindThreaded,
    ::testing::Values(UrlOnlyKind{"Bytes",
                                  [](const std::string& url, HttpHelper::HttpCallback cb) {
                                      HttpHelper::GetBytes(url, cb, 1000, 1000, true);
                                  },
                                  "GET"},
                      UrlOnlyKind{"Post",
                                  [](const std::string& url, HttpHelper::HttpCallback cb) {
                                      HttpHelper::Post(url, "a=1", cb, 1000, 1000, true);
                                  },
                                  "POST"},
                      UrlOnlyKind{"UploadBytes",
                                  [](const std::string& url, HttpHelper::HttpCallback cb) {
                                      HttpHelper::UploadBytes(url, {1, 2, 3}, cb, 1000, 1000, true);
                                  },
                                  "PUT"}),
    [](const ::testing::TestParamInfo<UrlOnlyKind>& info) { return std::string(info.param.name); });

TEST_F(HttpDnsModeThreaded, UrlOnlyKindsRefuseAnAddressWhenCalledDirectly) {
    // With an address given, these two throw to the direct caller and never reach the callback, as
    // the empty results below confirm.
    EXPECT_THROW(HttpHelper::GetBytesByIp(UrlOf(kHost, "/ok"), kHost, kLoopback, Collect(), 1000, 1000),
                 System::NotImplementedException);
    EXPECT_THROW(HttpHelper::PostByIp(UrlOf(kHost, "/ok"), kHost, kLoopback, "x", Collect(), 1000, 1000),
                 System::NotImplementedException);
    EXPECT_TRUE(results.empty());

    // Without an address they go by URL.
    HttpHelper::GetBytesByIp(UrlOf(kLoopback, "/ok"), kHost, "", Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_TRUE(results[0].OK);
    EXPECT_EQ(results[0].Text, "hello GET");
}

TEST_F(HttpDnsModeThreaded, CachedResolutionIsDeliveredInsideTheCall) {
    ResolveWith({{kHost, kLoopback}});
    std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> resolved;
    HttpHelper::ResolveHost(kHost, [&](std::shared_ptr<CustomSdk::HttpDnsResult> r) { resolved.push_back(r); });
    EXPECT_TRUE(resolved.empty()); // a fresh resolution comes at a later drain
    ASSERT_TRUE(StepUntil([&] { return resolved.size() == 1; }));
    EXPECT_TRUE(resolved[0]->OK);

    // Another path on the same host is enough for a cache hit, so the entry belongs to the host
    // and not to the URL. No frame is stepped before the check.
    HttpHelper::ResolveUrl(UrlOf(kHost, "/x"), [&](std::shared_ptr<CustomSdk::HttpDnsResult> r) { resolved.push_back(r); });
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_TRUE(resolved[1]->FromCache);
    EXPECT_EQ(resolved[1]->Ips, std::vector<std::string>{kLoopback});

    // A text request on a cached host is sent within the call.
    HttpHelper::GetText(UrlOf(kHost, "/ok"), Collect(), 1000, 1000, true);
    // The loop steps no frames on purpose: a request that waited for a main-thread drain would
    // never reach the server, and the count would still be 0 after five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.RequestCount("/ok") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.RequestCount("/ok"), 1u);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_EQ(results[0].Ip, kLoopback);
    // The shared cache entry is not changed by the request's time.
    EXPECT_EQ(resolved[1]->DurationMillis, resolved[0]->DurationMillis);
}

TEST_F(HttpDnsModeThreaded, ResolveUrlsGivesOneRecordPerUrlInOneCallback) {
    ResolveWith({{"a.example", "10.0.0.1"}, {"b.example", "10.0.0.2"}});
    int calls = 0;
    // An empty list never calls back, not even after further frames, so a caller can't wait on it.
    HttpHelper::ResolveUrls({}, [&](std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>>) { ++calls; });
    frames.Step(5);
    EXPECT_EQ(calls, 0);

    std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> only;
    HttpHelper::ResolveUrls({"not a url"}, [&](std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> r) {
        ++calls;
        only = r;
    });
    // No lookup is needed for an unreadable URL, so the callback has already run here.
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_FALSE(only[0]->OK);
    EXPECT_THAT(only[0]->Err, StartsWith("HttpHelper.TryGetHost"));

    std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> all;
    // The records follow the input order, failures included: index 0 and 2 resolve, index 1 can't
    // be parsed, and index 3 is missing from the resolver's table.
    HttpHelper::ResolveUrls({"http://a.example/1", "bad", "http://b.example/2", "http://c.example/3"},
                            [&](std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> r) {
                                ++calls;
                                all = r;
                            });
    // The unreadable URL above already raised the count to 1, so 2 means one callback for all four
    // URLs.
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    frames.Step(5);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->Ips, std::vector<std::string>{"10.0.0.1"});
    EXPECT_FALSE(all[1]->OK);
    EXPECT_EQ(all[2]->Ips, std::vector<std::string>{"10.0.0.2"});
    EXPECT_FALSE(all[3]->OK);
}

} // namespace

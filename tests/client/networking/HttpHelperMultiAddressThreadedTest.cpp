// One text file from several addresses: all at once (first success wins,
// else the last failure to arrive), one after another, through HTTP-DNS, and
// the URLs built from base addresses and a virtual path.

#include "NetworkingTestSupport.h"

#include "support/LoopbackHttpServer.h"

#include "kiln/base/Clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using KilnTests::LoopbackHttpServer;
using Networking::HttpHelper;
using Networking::HttpResult;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

namespace {

// Fetches one text from several loopback addresses and checks which answer reaches the callback.
// The routes differ in outcome and delay (a 404 at once, a success after 150 ms, a 500 after 300
// ms), so the delays decide the order of arrival in the parallel tests. Those tests wait for the
// first result and then call SettleRequests, so a surplus delivery would show up as a second entry
// in `results`. Index is the position in the list the caller passed, or -1 when there was no
// address to ask.
class HttpMultiAddressThreaded : public ClientTests::HttpTest {
protected:
    HttpMultiAddressThreaded() {
        server.Route("GET", "/fail-now", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.status = 404;
        });
        // Slower than the 150 ms of /ok-later, so in a parallel fetch this failure arrives after
        // the success.
        server.Route("GET", "/fail-later", [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            server.Wait(std::chrono::milliseconds(300));
            res.status = 500;
        });
        server.Route("GET", "/ok-later", [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            server.Wait(std::chrono::milliseconds(150));
            res.SetContent("the file", "text/plain");
        });
        server.Route("GET", "/ok", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.SetContent("the file", "text/plain");
        });
        server.Route("GET", "/base/version.bin", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.SetContent("v", "text/plain");
        });
        // A base address that already ends in a slash gives a double slash, so that spelling needs
        // a route of its own.
        server.Route("GET", "/base//version.bin", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.SetContent("v", "text/plain");
        });
        server.Start();
    }
    // The delayed handlers use `server` through `this`, so it is stopped before the fixture's
    // members are destroyed.
    ~HttpMultiAddressThreaded() override { server.Stop(); }

    // Waits until every request the server got has been answered and the
    // results drained, so late ones would have been delivered by now.
    void SettleRequests(size_t expected) {
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(StepUntil([&] { return server.RequestCount() >= expected; }));
        // Outlasts the slowest route, 300 ms, by 100 ms; the frames after it then drain what has
        // been queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        frames.Step(30);
    }

    LoopbackHttpServer server;
};

TEST_F(HttpMultiAddressThreaded, ParallelDeliversTheFirstSuccessWithItsIndex) {
    // The 404 arrives first but is held back while other requests are running. The success at
    // about 150 ms is delivered, and the 500 at about 300 ms is dropped.
    HttpHelper::GetTextParallel({server.Url("/fail-now"), server.Url("/fail-later"), server.Url("/ok-later")}, Collect(),
                                2000, 2000, false);
    ASSERT_TRUE(StepUntilResults(1));
    SettleRequests(3);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].OK);
    EXPECT_EQ(results[0].Index, 2);
    EXPECT_EQ(results[0].Text, "the file");
}

TEST_F(HttpMultiAddressThreaded, ParallelWhereAllFailDeliversTheLastArrival) {
    // The quick 404 has index 1 and arrives while the other request is still open, so it is not
    // reported. The 500 closes the round 300 ms later with index 0.
    HttpHelper::GetTextByUrls({server.Url("/fail-later"), server.Url("/fail-now")}, Collect(), 2000, 2000);
    ASSERT_TRUE(StepUntilResults(1));
    SettleRequests(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].OK);
    EXPECT_EQ(results[0].Index, 0); // the slow one arrived last
    EXPECT_EQ(results[0].Url, server.Url("/fail-later"));
}

TEST_F(HttpMultiAddressThreaded, SerialStopsAtTheFirstSuccess) {
    HttpHelper::GetTextSerial({server.Url("/fail-now"), server.Url("/ok"), server.Url("/fail-later")}, Collect(), 2000,
                              2000, false);
    ASSERT_TRUE(StepUntilResults(1));
    frames.Step(20);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].OK);
    EXPECT_EQ(results[0].Index, 1);
    // The third address was never asked, because the success at index 1 ended the chain.
    EXPECT_EQ(server.RequestCount("/fail-later"), 0u);
}

TEST_F(HttpMultiAddressThreaded, SerialWhereAllFailDeliversTheLastAddress) {
    // The same two addresses as in the parallel case, with the opposite outcome: the second
    // request starts only after the first has failed, so the last failure is always that of the
    // last address.
    HttpHelper::GetTextSerial({server.Url("/fail-later"), server.Url("/fail-now")}, Collect(), 2000, 2000, false);
    ASSERT_TRUE(StepUntilResults(1));
    frames.Step(20);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].OK);
    EXPECT_EQ(results[0].Index, 1);
    EXPECT_EQ(results[0].Url, server.Url("/fail-now"));
}

// No address to ask always ends in a failure callback (the old client's
// parallel and serial fetches stayed silent).
TEST_F(HttpMultiAddressThreaded, AnEmptyListEndsInAFailure) {
    HttpHelper::GetTextParallel(std::vector<std::string>{}, Collect(), 1000, 1000, false);
    HttpHelper::GetTextParallel(std::vector<std::string>{}, Collect(), 1000, 1000, true);
    HttpHelper::GetTextSerial(std::vector<std::string>{}, Collect(), 1000, 1000, false);
    // All three callbacks ran inside their calls, since no frame has been stepped.
    ASSERT_EQ(results.size(), 3u);
    for (const HttpResult& result : results) {
        EXPECT_FALSE(result.OK);
        EXPECT_EQ(result.Index, -1);
        EXPECT_EQ(result.Url, "");
        EXPECT_FALSE(result.Err.empty());
    }
    // The entry at index 1 is the call made through DNS, the one whose error text names the host
    // resolution.
    EXPECT_EQ(results[1].Host, "resolve error");
    EXPECT_EQ(results[1].Err, "Bad argument, Could not resolve host, urls:");
}

TEST_F(HttpMultiAddressThreaded, ThroughDnsOnlyReadableUrlsTakePartAndKeepTheirPositions) {
    // The resolver is asked even for a literal address, so the table maps the loopback address to
    // itself.
    ResolveWith({{"127.0.0.1", "127.0.0.1"}});
    HttpHelper::GetTextParallel({server.Url("/fail-now"), "::not a url::", server.Url("/ok-later")}, Collect(), 1000,
                                1000, true);
    ASSERT_TRUE(StepUntilResults(1));
    SettleRequests(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].OK);
    // Dropping the unreadable entry does not renumber the rest: the third URL still reports 2, not
    // 1.
    EXPECT_EQ(results[0].Index, 2);
    EXPECT_EQ(results[0].StatusCode, 200); // by address
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(HttpMultiAddressThreaded, ThroughDnsNoReadableUrlFailsAtOnce) {
    HttpHelper::GetTextByIps({"bad one", "bad two"}, Collect(), 1000, 1000);
    ASSERT_EQ(results.size(), 1u);
    // The error lists the whole input joined with ";", while Url holds just the first entry.
    EXPECT_EQ(results[0].Err, "Bad argument, Could not resolve host, urls:bad one;bad two");
    EXPECT_EQ(results[0].Index, -1);
    EXPECT_EQ(results[0].Url, "bad one");
    EXPECT_EQ(results[0].Host, "resolve error");
}

TEST_F(HttpMultiAddressThreaded, AFailedResolutionStillFetchesByUrl) {
    ResolveWith({});
    HttpHelper::GetTextByIps({server.Url("/ok")}, Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_TRUE(results[0].OK);
    // The host field keeps the failed lookup on record even though the fetch by URL succeeded, so
    // it must not be used to judge success; OK does that.
    EXPECT_EQ(results[0].Host, "resolve error");
    EXPECT_EQ(results[0].StatusCode, -1);
    EXPECT_EQ(results[0].Index, 0);
}

TEST_F(HttpMultiAddressThreaded, VirtualPathUrlsShareOneTime) {
    const int64_t seconds = System::Clock::UtcNowSeconds();
    HttpHelper::GetTextParallel({server.Url("/base"), server.Url("/base/")}, "version.bin", Collect(), 1000, 1000,
                                false);
    ASSERT_TRUE(StepUntilResults(1));
    SettleRequests(2);
    std::vector<std::string> targets;
    for (const KilnTests::HttpRequest& request : server.Requests()) targets.push_back(request.target);
    const std::string time = "?time=" + std::to_string(seconds);
    // "/base" becomes "/base/version.bin" and "/base/" becomes "/base//version.bin", both with the
    // same ?time= value. Parallel requests may reach the server in either order, hence the
    // unordered match.
    EXPECT_THAT(targets, UnorderedElementsAre("/base/version.bin" + time, "/base//version.bin" + time));
}

} // namespace

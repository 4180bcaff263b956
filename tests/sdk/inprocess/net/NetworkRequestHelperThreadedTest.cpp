// The gateway router against the fake gateway over TLS loopback (kiln-devserver
// as a child process): host lists, the parallel probe with its fallback
// list, the exchange and its failures, and what the network statistics hear.

#include "sdk/inprocess/net/NetworkRequestHelper.h"

#include "sdk/inprocess/FakeGatewayProcess.h"

#include "kiln/base/Json.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/inprocess/net/BoundedDownloadHandler.h"
#include "sdk/inprocess/net/NetworkStatistics.h"
#include "support/StepFramesUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Quillon::BrennSDK::Native::Server::Svimpl::Net;
using Brenn::Base::Api::Awaiter;
using KilnEngine::Networking::WebRequest;
using Quillon::BrennSDK::Native::Server::Sverror::GatewayError;
using Quillon::BrennSDK::Services::GatewayRequestInfo;
using Quillon::BrennSDK::Services::GatewayRespondInfo;
using Json = nlohmann::ordered_json;

// Upper limit of frames given to the StepFramesUntil calls below. A wait whose condition stays
// false past it fails its own check instead of hanging the run.
constexpr int kFrameBudget = 5000;

// What one awaiter heard. value is set on success only; code and subCode come from a GatewayError,
// and any other exception gives -1 with subCode left at 0. done tells an answer from a wait that
// ran out of frames.
struct Outcome {
    bool done = false;
    std::optional<std::string> value;
    int32_t code = 0;
    int32_t subCode = 0;
};

// Builds an awaiter that writes its answer into outcome, with show turning the value into text.
// The callbacks hold outcome by reference, so it must stay at the same address until one of them
// has run.
template <class T>
std::shared_ptr<Brenn::Base::Api::IAwaiter<T>> Into(Outcome& outcome, std::function<std::string(const T&)> show) {
    return Awaiter::Create<T>(
        [&outcome, show](const T& value) {
            outcome.done = true;
            outcome.value = show(value);
        },
        [&outcome](std::exception_ptr error) {
            outcome.done = true;
            // An exception_ptr cannot be inspected directly; rethrowing it here lets the catch
            // clauses sort it by type.
            try {
                std::rethrow_exception(error);
            } catch (const GatewayError& e) {
                outcome.code = e.Code;
                outcome.subCode = e.SubCode;
            } catch (...) {
                outcome.code = -1;
            }
        },
        Awaiter::AwaiterFlags::OneChance);
}

// Writes each report as one line of text, so a single comparison checks which reports came, in
// what order and how many.
class RecordingStatistics : public INetworkStatistics {
public:
    void ConnectSuccess(const Quillon::BrennSDK::Native::Server::Svimpl::Tools::NetConnectLog& log) override {
        calls.push_back("connect " + log.Host.value_or("") + " " + log.netPt.value_or(""));
    }
    void ConnectFaild(const Quillon::BrennSDK::Native::Server::Svimpl::Tools::NetConnectLog&, std::exception_ptr) override {
        calls.push_back("connect failed");
    }
    std::string StartDistribute(const GatewayRequestInfo& request, const std::string& host) override {
        calls.push_back("start " + request.HttpPath.value_or("") + " @" + host);
        // The number is the position of the start line just pushed, counted from 1: a start into
        // an empty log gives trace-1, and one into a log of two lines gives trace-3. Clearing
        // calls restarts the numbering.
        return "trace-" + std::to_string(calls.size());
    }
    void DistributeSuccess(const std::string& traceId, const GatewayRespondInfo&) override {
        calls.push_back("success " + traceId);
    }
    void DistributeFailed(const std::string& traceId, std::exception_ptr) override { calls.push_back("failed " + traceId); }

    std::vector<std::string> calls;
};

// One region with an HTTP route and a DCDN route, either of which may be empty. Hosts must already
// carry their port, as no default_port is set: "a.gw:8443" is kept as it stands, while a bare name
// would end in a lone colon.
Config ConfigOf(const std::vector<std::string>& http, const std::vector<std::string>& dcdn, int timeOut = 10) {
    GatewayConfig region;
    region.Region = "cn";
    // A list has to exist before the push_back calls below reach through the arrow; the same holds
    // for HostList in the lambda.
    region.RouteList = std::vector<ProtocolRouteData>{};
    auto route = [](const std::vector<std::string>& hosts, const char* protocol) {
        ProtocolRouteData data;
        data.Protocol = protocol;
        data.HostList = std::vector<HostData>{};
        for (const std::string& host : hosts) data.HostList->push_back(HostData{host, std::nullopt});
        return data;
    };
    region.RouteList->push_back(route(http, "HTTP"));
    region.RouteList->push_back(route(dcdn, NetworkRequestHelper::kNetTypeDcdn));
    Config config;
    config.GatewayConfig = std::vector<GatewayConfig>{region};
    config.RequestTimeOut = timeOut;
    return config;
}

TEST(NetworkRequestHelperHosts, KeysListsAndTimeOutFromTheConfiguration) {
    KilnEngine::FrameDriver frames;
    NetworkRequestHelper::ResetForTests();
    auto router = NetworkRequestHelper::Instance();
    const Config config = System::Json::Parse<Config>(R"({"gateway_config": [
        {"region": "cn", "routeList": [
            {"protocol": "HTTP", "hostList": [{"default_host": "a.gw:8443", "default_port": "1"},
                                              {"default_host": "b.gw", "default_port": "443"},
                                              {"default_host": "c.gw"}]},
            {"protocol": "HTTP", "hostList": [{"default_host": "b.gw", "default_port": "443"}]},
            {"protocol": "dcdn", "hostList": [{"default_host": "d.gw", "default_port": "443"}]},
            {"protocol": "DCDN", "hostList": [{"default_host": "e.gw", "default_port": "443"}]}]},
        {"region": "eu", "routeList": [{"hostList": [{"default_host": "f.gw:1"}]}]}]})");
    router->init(config);
    // "a.gw:8443" keeps its own port and ignores default_port "1"; c.gw has no port and ends in a
    // bare colon; the second b.gw:443 is dropped as a duplicate. The protocol match is exact, so
    // lower-case "dcdn" puts d.gw among the HTTP hosts, as does the missing protocol of f.gw. Both
    // regions feed the same list in order.
    EXPECT_EQ(router->HttpHosts(), (std::vector<std::string>{"a.gw:8443", "b.gw:443", "c.gw:", "d.gw:443", "f.gw:1"}));
    EXPECT_EQ(router->DcdnHosts(), (std::vector<std::string>{"e.gw:443"}));
    EXPECT_EQ(router->TimeOut(), 15);

    struct Case {
        const char* json;
        int timeOut;
    };
    // Only a positive time-out is taken over: 3 stays 3, while 0, -2 and a missing entry all give
    // 15.
    for (const Case& c : {Case{R"({"requestTimeOut": 3})", 3}, Case{R"({"requestTimeOut": 0})", 15},
                          Case{R"({"requestTimeOut": -2})", 15}, Case{"{}", 15}}) {
        SCOPED_TRACE(c.json);
        router->init(System::Json::Parse<Config>(c.json));
        EXPECT_EQ(router->TimeOut(), c.timeOut);
        // init replaces the lists instead of adding to them: the five hosts of the configuration
        // above are gone after the first pass.
        EXPECT_TRUE(router->HttpHosts().empty());
    }
    EXPECT_EQ(NetworkRequestHelper::GetURL("a.gw:8443"), "https://a.gw:8443");
}

TEST(NetworkRequestHelperHosts, OnlyRelativePathsOfTheGatewayPass) {
    struct Case {
        const char* path;
        bool ok;
    };
    // A colon is allowed after the first slash, as in "a/b:c", but not before it, where
    // "javascript:x" would read as a scheme. One leading slash passes, while two would name
    // another host. Query, fragment, backslash, dot-dot, blank and line-break characters are
    // refused anywhere they appear here.
    const std::vector<Case> cases = {
        {"usercenter/client/LoginDevice", true}, {"/user/PutObject", true}, {"ping", true}, {"a/b:c", true},
        {"https://evil.example/x", false},       {"//evil.example/x", false}, {"a/../b", false},
        {"a?b=1", false},                        {"a#b", false},             {"a\\b", false},
        {"a b", false},                          {"a\r\nX: 1", false},       {"javascript:x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NetworkRequestHelper::IsRelativeUrlPath(c.path), c.ok);
    }
}

// With a bound of 8, the first 5 bytes fit and the next 5 would make 10. That refusal also empties
// the data already kept and leaves an error that names the bound.
TEST(NetworkRequestHelperHosts, AnAnswerBeyondTheBoundIsRefusedAndFreed) {
    BoundedDownloadHandler handler(8);
    const std::vector<uint8_t> bytes(5, 'x');
    EXPECT_TRUE(handler.ReceiveData(bytes));
    EXPECT_FALSE(handler.ReceiveData(bytes));
    EXPECT_TRUE(handler.data().empty());
    EXPECT_NE(handler.error().find("8 bytes"), std::string::npos);
    // One byte would fit into the emptied buffer, yet it is refused too: once over the bound, the
    // handler stays failed.
    EXPECT_FALSE(handler.ReceiveData(std::vector<uint8_t>(1, 'y')));
}

// Starts a fake gateway with three TLS listeners for each case and points a fresh router at it.
// Cases call init with the hosts they want, then use Probe for the host search alone or Send for a
// whole request; both step frames until the answer is in.
class NetworkRequestHelperThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves fake and router unset. TearDown still runs after it, so it must not
        // touch either of them.
        if (KilnTests::kDevServerExe.empty()) GTEST_SKIP() << "the dev server's path was not compiled in";
        WebRequest::ResetForTests();
        NetworkRequestHelper::ResetForTests();
        NetworkStatistics::Set(statistics);
        KilnTests::FakeGatewayProcess::Options options;
        options.listeners = 3;
        fake = std::make_unique<KilnTests::FakeGatewayProcess>(folder, options);
        // Fatal checks in SetUp keep the test body from running, so the bodies can rely on Host(0)
        // to Host(2).
        ASSERT_TRUE(fake->Started()) << fake->Output();
        ASSERT_EQ(fake->Hosts().size(), 3u);
        // The router builds https addresses, so the fake's certificate authority has to be known
        // before the first request.
        WebRequest::SetTrustedCaFile(fake->CaFile());
        router = NetworkRequestHelper::Instance();
    }
    void TearDown() override {
        NetworkStatistics::Reset();
        NetworkRequestHelper::ResetForTests();
        WebRequest::ResetForTests();
    }

    const std::string& Host(int listener) const { return fake->Hosts()[static_cast<size_t>(listener)]; }
    // Scripts the ping answer of one listener. times 0 keeps the script in force, whereas a script
    // without times serves a single request. The ASSERT leaves only this helper, not the calling
    // test.
    void FailPings(int listener, int times = 0, int status = 500) {
        ASSERT_TRUE(fake->Script(Json{{"path", "/ping"}, {"listener", listener}, {"status", status}, {"times", times}}.dump()));
    }
    // Runs the host search alone and returns the winning host or the error. The wait is an EXPECT
    // because ASSERT cannot be used in a function that returns a value; after a failed wait, done
    // is false.
    Outcome Probe() {
        Outcome outcome;
        router->RouteManage()->Await(Into<std::string>(outcome, [](const std::string& host) { return host; }));
        EXPECT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return outcome.done; }, kFrameBudget));
        return outcome;
    }
    static GatewayRequestInfo RequestTo(const std::string& path) {
        GatewayRequestInfo request;
        request.HttpPath = path;
        request.Body = "{}";
        return request;
    }
    // A missing body becomes an empty string, so value is set for every successful answer and
    // has_value() can stand for success.
    std::shared_ptr<Brenn::Base::Api::IAwaiter<GatewayRespondInfo>> Collect(Outcome& outcome) {
        return Into<GatewayRespondInfo>(outcome, [](const GatewayRespondInfo& respond) { return respond.Body.value_or(""); });
    }
    // Sends one request through Distribute, which searches for a host first if the router has
    // none; the pings of that search then count at the fake as well.
    Outcome Send(const std::string& path) {
        Outcome outcome;
        router->Distribute(RequestTo(path))->Await(Collect(outcome));
        EXPECT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return outcome.done; }, kFrameBudget));
        return outcome;
    }

    // Members are destroyed in reverse order, after TearDown: the router reference goes first,
    // then the fake, and the folder it was given goes last.
    KilnTests::ScratchFolder folder{"network-request-helper"};
    KilnEngine::FrameDriver frames{0.05f};
    std::shared_ptr<RecordingStatistics> statistics = std::make_shared<RecordingStatistics>();
    std::unique_ptr<KilnTests::FakeGatewayProcess> fake;
    KilnEngine::Ref<NetworkRequestHelper> router;
};

TEST_F(NetworkRequestHelperThreaded, TheProbeRacesTheFirstListThenTheFallback) {
    struct Case {
        const char* what;
        std::vector<int> failing;
        std::optional<int> winner;
        const char* netType;
    };
    // netType is compared only when there is a winner; in the last row it is just a filler.
    const std::vector<Case> cases = {
        {"A fails, B answers", {0}, 1, "HTTP"},
        {"A and B fail, the DCDN host answers", {0, 1}, 2, "DCDN"},
        {"every host fails", {0, 1, 2}, std::nullopt, "DCDN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The failing pings are scripted without an end, so each case must clear those of the case
        // before it.
        ASSERT_TRUE(fake->Reset());
        for (int listener : c.failing) FailPings(listener);
        router->init(ConfigOf({Host(0), Host(1)}, {Host(2)}));
        statistics->calls.clear();
        const Outcome outcome = Probe();
        if (c.winner) {
            EXPECT_EQ(outcome.value, Host(*c.winner));
            EXPECT_EQ(router->GetHost(), Host(*c.winner));
            EXPECT_EQ(router->GetNetProtocolType(), c.netType);
            // Exactly one report per search: the failed pings of A, or of A and B, leave no
            // "connect failed" line as long as some host answers.
            EXPECT_EQ(statistics->calls, (std::vector<std::string>{"connect " + Host(*c.winner) + " " + c.netType}));
        } else {
            EXPECT_EQ(outcome.code, 904002);
            EXPECT_EQ(statistics->calls, (std::vector<std::string>{"connect failed"}));
        }
    }
}

TEST_F(NetworkRequestHelperThreaded, TheFirstAnswerWinsAndALaterOneChangesNothing) {
    // Holding back B by 300 ms makes A the sure winner.
    ASSERT_TRUE(fake->Script(R"({"path": "/ping", "listener": 1, "delay_ms": 300})"));
    router->init(ConfigOf({Host(0), Host(1)}, {}));
    EXPECT_EQ(Probe().value, Host(0));
    // B's late answer arrives and is dropped.
    ASSERT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return fake->Pings() == 2 && WebRequest::ActiveCount() == 0; },
                                           kFrameBudget));
    EXPECT_EQ(router->GetHost(), Host(0));
    EXPECT_EQ(statistics->calls.size(), 1u);
}

TEST_F(NetworkRequestHelperThreaded, WithoutHostsEveryProbeFailsWithoutTraffic) {
    router->init(System::Json::Parse<Config>("{}"));
    EXPECT_EQ(Probe().code, 904002);
    const Outcome sent = Send("usercenter/client/LoginDevice");
    EXPECT_EQ(sent.code, 904002);
    EXPECT_EQ(fake->Pings(), 0);
    // The failed host search still reports the request, with no host.
    EXPECT_EQ(statistics->calls.back(), "failed trace-" + std::to_string(statistics->calls.size() - 1));
    // The failure line is the last entry, so the start line sits just before it, and its trace
    // number equals the size of the log without the failure. With four entries that is trace-3.
    EXPECT_EQ(statistics->calls[statistics->calls.size() - 2], "start usercenter/client/LoginDevice @");
}

// "ping" itself never probes; "/ping" is a path like any other, answered by the fake.
TEST_F(NetworkRequestHelperThreaded, AFailedRequestDropsTheHostAndTheNextProbesAgain) {
    router->init(ConfigOf({Host(0)}, {}));
    // No host is known yet and none is looked for, so this fails as a request (904003), not as a
    // host search (904002).
    EXPECT_EQ(Send("ping").code, 904003);
    EXPECT_EQ(router->ProbeCount(), 0);
    EXPECT_EQ(fake->Pings(), 0);

    EXPECT_TRUE(Send("/ping").value.has_value());
    EXPECT_EQ(router->ProbeCount(), 1);
    EXPECT_EQ(router->GetHost(), Host(0));
    // One ping from the host search and one from the request itself.
    EXPECT_EQ(fake->Pings(), 2);

    // Serves one answer only. The host is already known, so the request meets it, not a probe.
    ASSERT_TRUE(fake->Script(R"({"path": "/ping", "status": 500})"));
    statistics->calls.clear();
    const Outcome failed = Send("/ping");
    EXPECT_EQ(failed.code, 904003);
    // The sub-code carries the HTTP status of the failed exchange.
    EXPECT_EQ(failed.subCode, 500);
    EXPECT_EQ(router->GetHost(), "");
    EXPECT_EQ(statistics->calls, (std::vector<std::string>{"start /ping @" + Host(0), "failed trace-1"}));

    EXPECT_TRUE(Send("/ping").value.has_value());
    EXPECT_EQ(router->ProbeCount(), 2);
    // Two from before, the failed request, then the new search and its request: 2 + 1 + 2 = 5.
    // Failed answers count too.
    EXPECT_EQ(fake->Pings(), 5);
}

TEST_F(NetworkRequestHelperThreaded, FiveRequestsAfterAFailureMakeOneProbe) {
    router->init(ConfigOf({Host(0), Host(1)}, {}));
    ASSERT_TRUE(Probe().value.has_value());
    ASSERT_TRUE(fake->Script(R"({"path": "/ping", "status": 500})"));
    ASSERT_EQ(Send("/ping").code, 904003);
    ASSERT_EQ(router->GetHost(), "");
    // The probe's losing ping may still be on its way: counts start once nothing is in flight.
    ASSERT_TRUE(KilnTests::StepFramesUntil(frames, [] { return WebRequest::ActiveCount() == 0; }, kFrameBudget));
    const int64_t probes = router->ProbeCount();
    const int64_t pings = fake->Pings();

    // times 2 spends the delay on the two pings of the search, one per host, so the search is
    // still open while the five requests gather behind it.
    ASSERT_TRUE(fake->Script(R"({"path": "/ping", "delay_ms": 100, "times": 2})"));
    // Sized up front because each awaiter keeps a reference to its element; growing the vector
    // later would move the elements away.
    std::vector<Outcome> outcomes(5);
    for (Outcome& outcome : outcomes) router->Distribute(RequestTo("/ping"))->Await(Collect(outcome));
    ASSERT_TRUE(KilnTests::StepFramesUntil(
        frames, [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.done; }); },
        kFrameBudget));
    for (const Outcome& outcome : outcomes) EXPECT_TRUE(outcome.value.has_value());
    EXPECT_EQ(router->ProbeCount(), probes + 1);
    EXPECT_EQ(fake->Pings(), pings + 2 + 5); // one race over both hosts, then the five requests
}

// A request waiting for the probe is held by the probe, which the router's
// state holds, while the request's handlers hold that state: once the router
// is gone and its exchanges are dropped, nothing of the waiting caller may
// stay, and nothing answers it later.
TEST_F(NetworkRequestHelperThreaded, ARouterGoneWithAProbeInFlightKeepsNothingOfItsJoiners) {
    // The long delay keeps the probe unanswered while the router is torn down.
    ASSERT_TRUE(fake->Script(R"({"path": "/ping", "delay_ms": 2000})"));
    router->init(ConfigOf({Host(0)}, {}));
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> held = captured;
    int answers = 0;
    router->Distribute(RequestTo("/ping"))
        ->Await(Awaiter::Create<GatewayRespondInfo>([captured, &answers](const GatewayRespondInfo&) { ++answers; },
                                                    [captured, &answers](std::exception_ptr) { ++answers; },
                                                    Awaiter::AwaiterFlags::OneChance));
    // From here only the two callbacks own the integer, so held expires exactly when both of them
    // have been destroyed.
    captured.reset();
    ASSERT_TRUE(KilnTests::StepFramesUntil(frames, [&] { return fake->Pings() == 1; }, kFrameBudget));

    // Every possible owner is let go before the check: the game object, the fixture's own
    // reference, the static instance, and last the web requests still in flight.
    KilnEngine::Object::DestroyImmediate(router->gameObject());
    router = nullptr;
    NetworkRequestHelper::ResetForTests();
    WebRequest::ResetForTests();
    EXPECT_TRUE(held.expired());
    // Some frames are stepped so that a late answer would have the chance to show up in the count.
    frames.Step(5);
    EXPECT_EQ(answers, 0);
}

TEST_F(NetworkRequestHelperThreaded, TheExchangeFollowsNoRedirectAndReadsTheClientAddress) {
    router->init(ConfigOf({Host(0)}, {}));
    ASSERT_TRUE(Probe().value.has_value());
    // Both slash forms reach the same path.
    EXPECT_TRUE(Send("/ping").value.has_value());
    EXPECT_TRUE(Send("ping").value.has_value());
    // One ping from Probe plus the two requests above; the known host is reused without a new
    // search.
    EXPECT_EQ(fake->Pings(), 3);
    EXPECT_EQ(router->GetClientIp(), "127.0.0.1");

    ASSERT_TRUE(fake->Script(R"({"path": "/ping", "headers": {"client-ip": "10.0.0.7"}})"));
    EXPECT_TRUE(Send("ping").value.has_value());
    EXPECT_EQ(router->GetClientIp(), "10.0.0.7");

    // Host(1) is not in the router's list, so only a followed redirect could reach it. Pings
    // counts all listeners, so such a visit would show in the total.
    const std::string elsewhere = "https://" + Host(1) + "/ping";
    ASSERT_TRUE(fake->Script(Json{{"path", "/ping"}, {"status", 302}, {"headers", {{"Location", elsewhere}}}}.dump()));
    const Outcome moved = Send("ping");
    EXPECT_EQ(moved.code, 904003);
    // A redirect is treated as a failed request, with its status as the sub-code.
    EXPECT_EQ(moved.subCode, 302);
    EXPECT_EQ(fake->Pings(), 5); // the redirect target was never asked

    const int64_t before = fake->Pings();
    // A full address is refused even when it names the configured host. The unchanged ping count
    // shows that the check comes before any request or host search.
    const Outcome refused = Send("https://" + Host(0) + "/ping");
    EXPECT_EQ(refused.code, 904001);
    EXPECT_EQ(fake->Pings(), before);
}

} // namespace

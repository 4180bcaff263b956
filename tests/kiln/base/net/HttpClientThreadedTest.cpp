#include "kiln/base/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace System::Net;
using namespace std::chrono_literals;
using Request = KilnTests::HttpRequest;
using Response = KilnTests::HttpResponse;

namespace {

// Every completion the client delivered, with the thread it came on.
class Deliveries {
public:
    HttpClient::CompletionCallback Recorder() {
        return [this](HttpResponse response) {
            // Notified under the lock: a waiter that sees the response may
            // destroy this recorder right after.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Responses.push_back(std::move(response));
            m_Threads.push_back(std::this_thread::get_id());
            m_Changed.notify_all();
        };
    }
    // The first `count` responses (fails the test when they don't come).
    std::vector<HttpResponse> WaitFor(size_t count, std::chrono::milliseconds limit = 15s) {
        std::unique_lock<std::mutex> lock(m_Lock);
        const bool arrived = m_Changed.wait_for(lock, limit, [&] { return m_Responses.size() >= count; });
        EXPECT_TRUE(arrived) << "only " << m_Responses.size() << " of " << count << " completions arrived";
        return m_Responses;
    }
    HttpResponse WaitOne() {
        std::vector<HttpResponse> all = WaitFor(1);
        return all.empty() ? HttpResponse{} : all.front();
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Responses.size();
    }
    std::thread::id ThreadOf(size_t index) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return index < m_Threads.size() ? m_Threads[index] : std::thread::id();
    }

private:
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<HttpResponse> m_Responses;
    std::vector<std::thread::id> m_Threads;
};

class HttpClientThreaded : public ::testing::Test {
protected:
    // Long enough never to end on its own: the test's server stop cuts it short.
    static constexpr auto kHeld = 30s;

    ~HttpClientThreaded() override {
        // Kept connections to this test's server must not outlive it.
        HttpClient::ResetForTests();
        server.Stop();
    }

    HttpRequestOptions Get(const std::string& path) {
        HttpRequestOptions options;
        options.url = server.Url(path);
        options.responseTimeoutMs = 15000;
        return options;
    }
    HttpResponse SendAndWait(HttpRequestOptions options, HttpClient::ChunkCallback onChunk = {}) {
        auto handle = HttpClient::Send(std::move(options), deliveries.Recorder(), std::move(onChunk));
        EXPECT_TRUE(handle->Wait(20s));
        return deliveries.WaitOne();
    }
    // A handler that answers only when the server stops.
    void RouteHeld(const std::string& path) {
        server.Route("GET", path, [this](const Request&, Response& res) {
            server.Wait(kHeld);
            res.SetContent("late", "text/plain");
        });
    }

    KilnTests::LoopbackHttpServer server;
    Deliveries deliveries;
};

TEST_F(HttpClientThreaded, GetDeliversStatusBodyAndHeadersOnTheTransferThread) {
    server.Route("GET", "/hello", [](const Request&, Response& res) {
        res.SetHeader("X-Kiln-Test", "yes");
        res.SetContent("hello body", "text/plain");
    });
    server.Start();

    HttpResponse response = SendAndWait(Get("/hello"));
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.failure, HttpFailure::None);
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.body, "hello body");
    EXPECT_EQ(response.bodyBytes, 10);
    EXPECT_EQ(response.GetHeader("x-kiln-test"), "yes");
    EXPECT_EQ(response.GetHeader("Content-Type"), "text/plain");
    EXPECT_GE(response.durationMs, 0);
    EXPECT_NE(deliveries.ThreadOf(0), std::this_thread::get_id());
}

struct HostCase {
    std::string hostHeader;
    // Empty: the URL's own host and port.
    std::string seen;
    friend std::ostream& operator<<(std::ostream& out, const HostCase& c) { return out << "'" << c.hostHeader << "'"; }
};

class HttpClientHostThreaded : public HttpClientThreaded, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HttpClientHostThreaded, ServerSeesTheRequestedHostHeader) {
    server.Route("GET", "/host", [](const Request&, Response& res) { res.SetContent("ok", "text/plain"); });
    server.Start();

    HttpRequestOptions options = Get("/host");
    options.hostHeader = GetParam().hostHeader;
    HttpResponse response = SendAndWait(options);
    ASSERT_TRUE(response.ok) << response.error;
    const std::string expected =
        GetParam().seen.empty() ? "127.0.0.1:" + std::to_string(server.Port()) : GetParam().seen;
    EXPECT_EQ(server.LastRequest().Header("Host"), expected);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HttpClientHostThreaded,
                         ::testing::Values(HostCase{"game.example.test", "game.example.test"},
                                           HostCase{"game.example.test:8080", "game.example.test:8080"},
                                           HostCase{"", ""}));

struct RangeCase {
    int64_t from;
    int64_t to;
    std::string rangeSeen;
    int status;
    std::string body;
    friend std::ostream& operator<<(std::ostream& out, const RangeCase& c) { return out << c.from << "-" << c.to; }
};

class HttpClientRangeThreaded : public HttpClientThreaded, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HttpClientRangeThreaded, AsksForTheRangeAndGetsItsBytes) {
    server.Route("GET", "/digits", [](const Request& req, Response& res) {
        KilnTests::LoopbackHttpServer::ServeRange(req, res, "0123456789");
    });
    server.Start();

    HttpRequestOptions options = Get("/digits");
    options.rangeFrom = GetParam().from;
    options.rangeTo = GetParam().to;
    HttpResponse response = SendAndWait(options);
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.statusCode, GetParam().status);
    EXPECT_EQ(response.body, GetParam().body);
    EXPECT_EQ(server.LastRequest().Header("Range"), GetParam().rangeSeen);
}

INSTANTIATE_TEST_SUITE_P(Ranges, HttpClientRangeThreaded,
                         ::testing::Values(RangeCase{4, -1, "bytes=4-", 206, "456789"},
                                           RangeCase{2, 5, "bytes=2-5", 206, "2345"},
                                           RangeCase{0, -1, "bytes=0-", 206, "0123456789"},
                                           RangeCase{-1, -1, "", 200, "0123456789"}));

TEST_F(HttpClientThreaded, ErrorStatusFailsWithTheStatusAndKeepsTheBody) {
    server.Route("GET", "/missing", [](const Request&, Response& res) {
        res.status = 404;
        res.SetContent("no such thing", "text/plain");
    });
    server.Start();

    HttpResponse response = SendAndWait(Get("/missing"));
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.failure, HttpFailure::Status);
    EXPECT_EQ(response.error, "The remote server returned an error: (404) Not Found.");
    EXPECT_EQ(response.body, "no such thing");
}

TEST_F(HttpClientThreaded, PostSendsBodyAndContentTypeAndHeadSendsNoBody) {
    server.Route("POST", "/echo", [](const Request& req, Response& res) {
        res.SetContent(req.Header("Content-Type") + "|" + req.body, "text/plain");
    });
    server.Route("HEAD", "/head", [](const Request&, Response& res) { res.SetContent("twelve bytes", "text/plain"); });
    server.Start();

    HttpRequestOptions post = Get("/echo");
    post.method = "post";
    post.body = std::string(4096, 'x') + "end";
    post.contentType = "application/octet-stream";
    HttpResponse posted = SendAndWait(post);
    ASSERT_TRUE(posted.ok) << posted.error;
    EXPECT_EQ(posted.body, "application/octet-stream|" + post.body);
    EXPECT_FALSE(server.LastRequest().HasHeader("Expect"));

    Deliveries heads;
    HttpRequestOptions head = Get("/head");
    head.method = "HEAD";
    HttpClient::Send(head, heads.Recorder());
    HttpResponse headed = heads.WaitOne();
    ASSERT_TRUE(headed.ok) << headed.error;
    EXPECT_EQ(headed.body, "");
    EXPECT_EQ(headed.GetHeader("Content-Length"), "12");
}

struct TimeoutCase {
    const char* name;
    // "/stall-before-headers", "/stall-after-first-chunk" or "/slow-but-moving".
    std::string path;
    int responseTimeoutMs;
    int readWriteTimeoutMs;
    HttpFailure failure;
    int status;
    friend std::ostream& operator<<(std::ostream& out, const TimeoutCase& c) { return out << c.name; }
};

class HttpClientTimeoutThreaded : public HttpClientThreaded, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(HttpClientTimeoutThreaded, EachTimeOutWatchesItsOwnPhase) {
    constexpr int kSlowChunks = 8;
    constexpr int kSlowGapMs = 150;
    const TimeoutCase& param = GetParam();
    RouteHeld("/stall-before-headers");
    server.Route("GET", "/stall-after-first-chunk", [](const Request&, Response& res) {
        res.SetContent("partrest", "text/plain");
        res.chunked = true;
        res.chunkSize = 4;
        res.chunkDelayMs = static_cast<int>(std::chrono::milliseconds(kHeld).count());
    });
    server.Route("GET", "/slow-but-moving", [](const Request&, Response& res) {
        res.SetContent(std::string(kSlowChunks, 'c'), "text/plain");
        res.chunked = true;
        res.chunkSize = 1;
        res.chunkDelayMs = kSlowGapMs;
    });
    server.Start();

    HttpRequestOptions options = Get(param.path);
    options.responseTimeoutMs = param.responseTimeoutMs;
    options.readWriteTimeoutMs = param.readWriteTimeoutMs;
    HttpResponse response = SendAndWait(options);
    EXPECT_EQ(response.failure, param.failure) << response.error;
    EXPECT_EQ(response.statusCode, param.status);
    if (param.failure == HttpFailure::ResponseTimeout) {
        EXPECT_NE(response.error.find("response time out:" + std::to_string(param.responseTimeoutMs) + "ms"),
                  std::string::npos)
            << response.error;
        EXPECT_GE(response.durationMs, param.responseTimeoutMs);
        EXPECT_LT(response.durationMs, param.readWriteTimeoutMs);
    } else if (param.failure == HttpFailure::ReadWriteTimeout) {
        EXPECT_NE(response.error.find("read/write time out:" + std::to_string(param.readWriteTimeoutMs) + "ms"),
                  std::string::npos)
            << response.error;
        EXPECT_EQ(response.body, "part");
        EXPECT_GE(response.durationMs, param.readWriteTimeoutMs);
        EXPECT_LT(response.durationMs, param.responseTimeoutMs);
    } else {
        EXPECT_TRUE(response.ok) << response.error;
        EXPECT_EQ(response.body, std::string(kSlowChunks, 'c'));
        // Longer in all than either time-out: neither limits a body that keeps moving.
        EXPECT_GT(response.durationMs, param.responseTimeoutMs);
        EXPECT_GT(response.durationMs, param.readWriteTimeoutMs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phases, HttpClientTimeoutThreaded,
    ::testing::Values(
        TimeoutCase{"NoHeadersInTime", "/stall-before-headers", 300, 8000, HttpFailure::ResponseTimeout, -1},
        TimeoutCase{"BodyStalls", "/stall-after-first-chunk", 8000, 300, HttpFailure::ReadWriteTimeout, 200},
        TimeoutCase{"SlowButMoving", "/slow-but-moving", 300, 1000, HttpFailure::None, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientThreaded, AbortFromOtherThreadsDeliversExactlyOnce) {
    RouteHeld("/stall");
    server.Start();

    auto handle = HttpClient::Send(Get("/stall"), deliveries.Recorder());
    std::vector<std::thread> aborters;
    for (int i = 0; i < 4; ++i) aborters.emplace_back([handle] { handle->Abort(); });
    for (std::thread& aborter : aborters) aborter.join();

    HttpResponse response = deliveries.WaitOne();
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.failure, HttpFailure::Aborted);
    EXPECT_EQ(response.statusCode, -1);
    EXPECT_TRUE(handle->Wait(5s));
    handle->Abort();
    // The late answer the server still sends reaches nobody.
    server.Stop();
    EXPECT_EQ(deliveries.Count(), 1u);
}

TEST_F(HttpClientThreaded, AbortAfterTheAnswerChangesNothing) {
    server.Route("GET", "/fast", [](const Request&, Response& res) { res.SetContent("ok", "text/plain"); });
    server.Start();

    auto handle = HttpClient::Send(Get("/fast"), deliveries.Recorder());
    HttpResponse response = deliveries.WaitOne();
    ASSERT_TRUE(handle->Wait(5s));
    handle->Abort();
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(deliveries.Count(), 1u);
}

TEST_F(HttpClientThreaded, AbortDuringItsOwnCompletionChangesNothing) {
    server.Route("GET", "/fast", [](const Request&, Response& res) { res.SetContent("ok", "text/plain"); });
    server.Start();

    // The completion aborts its own request, as a caller handing the
    // answer to another thread may do before the request counts as done.
    std::promise<std::shared_ptr<HttpRequestHandle>> published;
    std::shared_future<std::shared_ptr<HttpRequestHandle>> own = published.get_future().share();
    std::promise<HttpResponse> answered;
    auto handle = HttpClient::Send(Get("/fast"), [own, &answered](HttpResponse response) {
        own.get()->Abort();
        answered.set_value(std::move(response));
    });
    published.set_value(handle);
    std::future<HttpResponse> answer = answered.get_future();
    ASSERT_EQ(answer.wait_for(15s), std::future_status::ready);
    const HttpResponse response = answer.get();
    EXPECT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.body, "ok");
    EXPECT_TRUE(handle->Wait(5s));
    // The loop carries on with the next request.
    EXPECT_TRUE(SendAndWait(Get("/fast")).ok);
}

TEST_F(HttpClientThreaded, ResetAbortsRequestsInFlightAndRestoresTheLimit) {
    RouteHeld("/stall");
    server.Start();

    HttpClient::SetConnectionLimitPerHost(8);
    HttpClient::Send(Get("/stall"), deliveries.Recorder());
    HttpClient::Send(Get("/stall"), deliveries.Recorder());
    HttpClient::ResetForTests();
    std::vector<HttpResponse> responses = deliveries.WaitFor(2);
    for (const HttpResponse& response : responses) EXPECT_EQ(response.failure, HttpFailure::Aborted);
    EXPECT_EQ(HttpClient::ConnectionLimitPerHost(), HttpClient::kDefaultConnectionLimitPerHost);
}

// Handlers of the limit test wait here until the test lets them go (or a
// safety limit, so a failing test can't hang the server's stop).
class Gate {
public:
    static constexpr auto kSafetyLimit = 20s;
    void Open() {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Open = true;
        m_Changed.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait_for(lock, kSafetyLimit, [this] { return m_Open; });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

class HttpClientLimitThreaded : public HttpClientThreaded, public ::testing::WithParamInterface<int> {};

TEST_P(HttpClientLimitThreaded, ServerNeverSeesMoreThanTheLimitAtOnce) {
    constexpr int kRequests = 6;
    // Time a request beyond the limit gets to show up at the server, wrongly.
    constexpr auto kOverrunWindow = 300ms;
    const int limit = GetParam();
    Gate gate;
    std::mutex lock;
    std::condition_variable changed;
    int active = 0;
    int most = 0;
    server.Route("GET", "/held", [&](const Request&, Response& res) {
        {
            std::lock_guard<std::mutex> guard(lock);
            most = std::max(most, ++active);
            changed.notify_all();
        }
        gate.Wait();
        {
            std::lock_guard<std::mutex> guard(lock);
            --active;
        }
        res.SetContent("done", "text/plain");
    });
    server.Start();

    HttpClient::SetConnectionLimitPerHost(limit);
    for (int i = 0; i < kRequests; ++i) HttpClient::Send(Get("/held"), deliveries.Recorder());
    {
        std::unique_lock<std::mutex> guard(lock);
        EXPECT_TRUE(changed.wait_for(guard, 10s, [&] { return active == limit; }));
        changed.wait_for(guard, kOverrunWindow, [&] { return active > limit; });
        EXPECT_EQ(most, limit);
    }
    gate.Open();
    std::vector<HttpResponse> responses = deliveries.WaitFor(kRequests);
    for (const HttpResponse& response : responses) EXPECT_TRUE(response.ok) << response.error;
    server.Stop();
    EXPECT_EQ(most, limit);
    EXPECT_LE(server.ConnectionCount(), static_cast<size_t>(limit));
}

INSTANTIATE_TEST_SUITE_P(Limits, HttpClientLimitThreaded, ::testing::Values(1, 3));

TEST_F(HttpClientThreaded, StreamedBodyArrivesInChunksAndIsNotKept) {
    server.Route("GET", "/stream", [](const Request&, Response& res) {
        res.SetContent("alpha-beta-gamma-delta", "text/plain");
        res.chunked = true;
        res.chunkSize = 6;
        res.chunkDelayMs = 20;
    });
    server.Start();

    std::string streamed;
    int chunks = 0;
    HttpResponse response = SendAndWait(Get("/stream"), [&](std::span<const uint8_t> bytes) {
        streamed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ++chunks;
        return true;
    });
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_EQ(streamed, "alpha-beta-gamma-delta");
    EXPECT_GT(chunks, 1);
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(response.bodyBytes, 22);
}

TEST_F(HttpClientThreaded, ErrorStatusIsKeptWholeEvenWhenStreaming) {
    server.Route("GET", "/gone", [](const Request&, Response& res) {
        res.status = 410;
        res.SetContent("gone for good", "text/plain");
    });
    server.Start();

    int chunks = 0;
    HttpResponse response = SendAndWait(Get("/gone"), [&](std::span<const uint8_t>) { return ++chunks > 0; });
    EXPECT_EQ(response.failure, HttpFailure::Status);
    EXPECT_EQ(response.body, "gone for good");
    EXPECT_EQ(chunks, 0);
}

TEST_F(HttpClientThreaded, ReceiverThatStopsEndsTheTransferOnce) {
    server.Route("GET", "/stream", [](const Request&, Response& res) {
        res.SetContent("firstsecond", "text/plain");
        res.chunked = true;
        res.chunkSize = 5;
        res.chunkDelayMs = static_cast<int>(std::chrono::milliseconds(kHeld).count());
    });
    server.Start();

    int chunks = 0;
    HttpResponse response = SendAndWait(Get("/stream"), [&](std::span<const uint8_t>) {
        ++chunks;
        return false;
    });
    EXPECT_EQ(response.failure, HttpFailure::ReceiverStopped) << response.error;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(deliveries.Count(), 1u);
}

TEST_F(HttpClientThreaded, BodyOverItsLimitFails) {
    server.Route("GET", "/big", [](const Request&, Response& res) { res.SetContent(std::string(1000, 'b'), "text/plain"); });
    server.Start();

    HttpRequestOptions options = Get("/big");
    options.maxBodyBytes = 100;
    HttpResponse response = SendAndWait(options);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.failure, HttpFailure::BodyTooLarge) << response.error;
    EXPECT_LE(response.body.size(), 100u);
}

TEST_F(HttpClientThreaded, RefusedConnectionFailsAsConnect) {
    // A port that was just free and has nobody listening any more.
    int port = 0;
    {
        KilnTests::LoopbackHttpServer probe;
        probe.Start();
        port = probe.Port();
    }
    HttpRequestOptions options;
    options.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    options.responseTimeoutMs = 15000;
    HttpResponse response = SendAndWait(options);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.failure, HttpFailure::Connect) << response.error;
    EXPECT_EQ(response.statusCode, -1);
    EXPECT_NE(response.error.find(options.url), std::string::npos);
}

struct InvalidCase {
    const char* name;
    HttpRequestOptions options;
    friend std::ostream& operator<<(std::ostream& out, const InvalidCase& c) { return out << c.name; }
};

HttpRequestOptions With(void (*change)(HttpRequestOptions&)) {
    HttpRequestOptions options;
    options.url = "http://127.0.0.1:9/";
    change(options);
    return options;
}

class HttpClientInvalidThreaded : public HttpClientThreaded, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(HttpClientInvalidThreaded, BadOptionsFailOnceWithoutSending) {
    auto handle = HttpClient::Send(GetParam().options, deliveries.Recorder());
    ASSERT_TRUE(handle->Wait(5s));
    std::vector<HttpResponse> responses = deliveries.WaitFor(1);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].failure, HttpFailure::InvalidRequest) << responses[0].error;
    EXPECT_EQ(responses[0].statusCode, -1);
    EXPECT_NE(responses[0].error.find("HttpClient.Send, invalid request"), std::string::npos) << responses[0].error;
    EXPECT_NE(deliveries.ThreadOf(0), std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(
    Options, HttpClientInvalidThreaded,
    ::testing::Values(
        InvalidCase{"EmptyUrl", With([](HttpRequestOptions& o) { o.url.clear(); })},
        InvalidCase{"NotHttp", With([](HttpRequestOptions& o) { o.url = "file:///etc/passwd"; })},
        InvalidCase{"Malformed", With([](HttpRequestOptions& o) { o.url = "http://exa mple/"; })},
        InvalidCase{"MethodWithBlank", With([](HttpRequestOptions& o) { o.method = "GE T"; })},
        InvalidCase{"GetWithBody", With([](HttpRequestOptions& o) { o.body = "x"; })},
        InvalidCase{"HeaderInjection", With([](HttpRequestOptions& o) { o.headers = {{"X-A", "1\r\nX-B: 2"}}; })},
        InvalidCase{"HeaderNameBlank", With([](HttpRequestOptions& o) { o.headers = {{"X A", "1"}}; })},
        InvalidCase{"HostHeaderInjection", With([](HttpRequestOptions& o) { o.hostHeader = "a.test\r\nX: y"; })},
        InvalidCase{"ConnectToWithPort", With([](HttpRequestOptions& o) { o.connectToHost = "127.0.0.1:80"; })},
        InvalidCase{"RangeBackwards", With([](HttpRequestOptions& o) {
                        o.rangeFrom = 5;
                        o.rangeTo = 2;
                    })},
        InvalidCase{"RangeEndOnly", With([](HttpRequestOptions& o) { o.rangeTo = 9; })}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Text and report requests by address against loopback servers: status
// codes, the Host header and the rewritten URL, the time-out floors, one
// delivery when the answer and the time-out meet, and HTTPS by address
// keeping the host name for TLS.

#include "NetworkingTestSupport.h"

#include "client/networking/HttpHelper.h"
#include "support/LoopbackHttpServer.h"

#include "kiln/engine/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using KilnTests::LoopbackHttpServer;
using Networking::HttpHelper;
using Networking::HttpResult;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Names under .example are reserved and belong to no real service, so a request for this host
// reaches the loopback server only if the address is really used.
constexpr const char* kHost = "svc.example";
constexpr const char* kLoopback = "127.0.0.1";

// Supplies a loopback server whose routes cover success, two error statuses, no answer and a late
// answer. Tests send through HttpHelper and then step frames, because results are normally
// delivered from a frame and not from the server's thread.
class HttpByIpThreaded : public ClientTests::HttpTest {
protected:
    HttpByIpThreaded() {
        server.Route("GET", "/ok", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.SetContent("hello", "text/plain");
        });
        server.Route("GET", "/missing", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.status = 404;
            res.SetContent("nope", "text/plain");
        });
        server.Route("GET", "/error", [](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            res.status = 500;
            res.SetContent("broken", "text/plain");
        });
        // Holds the request for 20 s, well beyond the longest time-out tested here (8 s), and then
        // drops it, so that the time-out is what ends the request.
        server.Route("GET", "/hang", [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            server.Wait(std::chrono::seconds(20));
            res.drop = true;
        });
        // 1.3 s lies between the 1 s that the extra form is given and the 4 s that the text form
        // is raised to, so the same route separates the two.
        server.Route("GET", "/slow", [this](const KilnTests::HttpRequest&, KilnTests::HttpResponse& res) {
            server.Wait(std::chrono::milliseconds(1300));
            res.SetContent("late", "text/plain");
        });
        server.Start();
    }
    // Two of the handlers use this object, so the server is stopped before the members go away.
    ~HttpByIpThreaded() override { server.Stop(); }

    // The URL as a caller would write it: the service's name, the server's port.
    std::string NamedUrl(const std::string& pathAndQuery) const {
        return "http://" + std::string(kHost) + ":" + std::to_string(server.Port()) + pathAndQuery;
    }

    LoopbackHttpServer server;
};

// The text is what the result should hold, not what the server sends: /missing sends "nope", but a
// failed result is expected to be empty.
struct StatusCase {
    const char* path;
    bool ok;
    int status;
    const char* text;
};

class HttpByIpStatusThreaded : public HttpByIpThreaded, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpByIpStatusThreaded, DeliversTheStatusAndTheBodyOfSuccessOnly) {
    const StatusCase& c = GetParam();
    // The host name appears a second time, in the query, to show that the replacement is not
    // limited to the authority part of the URL.
    const std::string url = NamedUrl(std::string(c.path) + "?back=" + kHost);
    HttpHelper::GetTextByIp(url, kHost, kLoopback, Collect(), 1000, 1000);
    EXPECT_TRUE(results.empty()); // never inside the call
    ASSERT_TRUE(StepUntilResults(1));
    // Extra frames give a wrong second delivery the chance to appear before the count is checked.
    frames.Step(5);
    ASSERT_EQ(results.size(), 1u);

    const HttpResult& result = results[0];
    EXPECT_EQ(result.OK, c.ok);
    EXPECT_EQ(result.StatusCode, c.status);
    EXPECT_EQ(result.Text, c.text);
    EXPECT_EQ(result.Size, static_cast<int32_t>(std::string(c.text).size()));
    EXPECT_EQ(result.Err.empty(), c.ok);
    // The result reports the URL the caller passed, not the rewritten one that went over the wire.
    EXPECT_EQ(result.Url, url);
    EXPECT_EQ(result.Host, kHost);
    EXPECT_EQ(result.Ip, kLoopback);
    EXPECT_GE(result.DurationMillis, 0);

    // The address took the host's place everywhere; the name went in the Host header.
    KilnTests::HttpRequest seen = server.LastRequest();
    EXPECT_EQ(seen.target, std::string(c.path) + "?back=" + kLoopback);
    EXPECT_EQ(seen.Header("Host"), kHost);
}

// The status becomes the test's name, so two cases with the same status would clash.
INSTANTIATE_TEST_SUITE_P(Statuses, HttpByIpStatusThreaded,
                         ::testing::Values(StatusCase{"/ok", true, 200, "hello"}, StatusCase{"/missing", false, 404, ""},
                                           StatusCase{"/error", false, 500, ""}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return std::to_string(info.param.status); });

TEST_F(HttpByIpThreaded, NoServerMeansNoStatus) {
    // The port is read while the server still runs; once it is stopped, nothing listens there. The
    // fixture's destructor stops the server a second time.
    const int closedPort = server.Port();
    server.Stop();
    const std::string url = "http://" + std::string(kHost) + ":" + std::to_string(closedPort) + "/ok";
    HttpHelper::ReportByIp(url, kHost, kLoopback, Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_FALSE(results[0].OK);
    EXPECT_EQ(results[0].StatusCode, -1);
    EXPECT_FALSE(results[0].Err.empty());
    EXPECT_FALSE(results[0].IsNetConnected());
}

// One way to send a request, with the time-out expected from it. The host and ip are only used to
// build the expected error text, and the name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct TimeoutCase {
    const char* name;
    std::function<void(const std::string& url, HttpHelper::HttpCallback callback)> send;
    int expectedMillis;
    const char* host;
    const char* ip;
};

class HttpByIpTimeoutThreaded : public HttpByIpThreaded, public ::testing::WithParamInterface<TimeoutCase> {};

// Without an answer the time-out timer (read/write time, floored for the
// text and report forms) delivers after that much game time.
TEST_P(HttpByIpTimeoutThreaded, FiresAfterTheReadWriteTimeInGameTime) {
    const TimeoutCase& c = GetParam();
    const std::string url = NamedUrl("/hang");
    double deliveredAt = -1.0;
    // Notes the game time at the moment of delivery, which is later compared with the expected
    // time-out.
    c.send(url, [&](const HttpResult& result) {
        deliveredAt = KilnEngine::Time::timeAsDouble();
        results.push_back(result);
    });
    ASSERT_TRUE(StepUntilResults(1));
    frames.Step(10);
    ASSERT_EQ(results.size(), 1u);
    const double expectedSeconds = c.expectedMillis / 1000.0;
    // For 7000 ms the accepted window runs from 6.999 s to 7.2 s: the small margin below absorbs
    // rounding, the larger one above leaves room for whole frames.
    EXPECT_GE(deliveredAt, expectedSeconds - 0.001);
    EXPECT_LT(deliveredAt, expectedSeconds + 0.2);
    EXPECT_FALSE(results[0].OK);
    // The message is compared in full, spelling included. Its number is the time-out in force and
    // not the one asked for, so the first case must say 7000ms although 1000 was passed.
    EXPECT_EQ(results[0].Err, "Reponse time out:" + std::to_string(c.expectedMillis) + "ms, url:" + url +
                                  ", host:" + c.host + ", ip:" + c.ip);
    EXPECT_EQ(results[0].StatusCode, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Floors, HttpByIpTimeoutThreaded,
    ::testing::Values(
        TimeoutCase{"TextFloor",
                    [](const std::string& url, HttpHelper::HttpCallback cb) {
                        HttpHelper::GetTextByIp(url, kHost, kLoopback, cb, 1000, 1000);
                    },
                    7000, kHost, kLoopback},
        TimeoutCase{"TextAboveFloor",
                    [](const std::string& url, HttpHelper::HttpCallback cb) {
                        // 8000 is above the floor of 7000 and is kept, which shows that the floor
                        // is a minimum and not a fixed value.
                        HttpHelper::GetTextByIp(url, kHost, kLoopback, cb, 1000, 8000);
                    },
                    8000, kHost, kLoopback},
        TimeoutCase{"ReportFloor",
                    [](const std::string& url, HttpHelper::HttpCallback cb) {
                        HttpHelper::ReportByIp(url, kHost, kLoopback, cb, 500, 500);
                    },
                    4000, kHost, kLoopback},
        TimeoutCase{"ExtraHasNoFloor",
                    [](const std::string& url, HttpHelper::HttpCallback cb) {
                        // This form takes no host argument. The host in the expected message has
                        // to be read out of the URL.
                        HttpHelper::GetTextExtra(url, kLoopback, cb, 1000, 1000);
                    },
                    1000, kHost, kLoopback}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return std::string(info.param.name); });

// The floor of the response time-out: an answer 1.3 s late still arrives for
// the text form (4 s allowed), not for the unfloored extra form (1 s).
TEST_F(HttpByIpThreaded, ResponseTimeoutFloorLetsALateAnswerIn) {
    const std::string textUrl = NamedUrl("/slow?form=text");
    // The 60 s read/write time keeps the time-out timer out of the way, so only the response
    // time-out, the argument before it, decides the outcome.
    HttpHelper::GetTextByIp(textUrl, kHost, kLoopback, Collect(), 1000, 60000);
    HttpHelper::GetTextExtra(NamedUrl("/slow?form=extra"), kLoopback, Collect(), 1000, 60000);
    ASSERT_TRUE(StepUntilResults(2));
    ASSERT_EQ(results.size(), 2u);
    // The two requests run side by side and may finish in either order, so the results are told
    // apart by URL. That is also why the queries differ.
    const HttpResult& text = results[0].Url == textUrl ? results[0] : results[1];
    const HttpResult& extra = results[0].Url == textUrl ? results[1] : results[0];
    EXPECT_TRUE(text.OK) << text.Err;
    EXPECT_EQ(text.Text, "late");
    EXPECT_FALSE(extra.OK);
    EXPECT_EQ(extra.StatusCode, -1);
    EXPECT_THAT(extra.Err, HasSubstr("time out"));
}

TEST_F(HttpByIpThreaded, AnswerAndTimeoutInOneFrameDeliverOnce) {
    // A 50 ms time-out and an instant answer: wait until the answer is queued,
    // then run one long frame in which the timer fires too.
    HttpHelper::GetTextExtra(NamedUrl("/ok"), kLoopback, Collect(), 50, 50);
    // At this point the answer waits in the queue but has not been delivered. Without the wait,
    // the timer could simply win and the two would never meet.
    ASSERT_TRUE(WaitForQueuedCompletion());
    // A single frame of 1 s is far longer than the 50 ms time-out, so the timer falls due in the
    // same frame that handles the queued answer.
    frames.StepBy(1.0f);
    frames.Step(20);
    ASSERT_EQ(results.size(), 1u);
}

TEST_F(HttpByIpThreaded, ExtraWithoutAnAddressGoesToTheUrlAsItIs) {
    // With no address there is nothing to put in the name's place, so the URL must already lead to
    // the server; NamedUrl would not.
    HttpHelper::GetTextExtra(server.Url("/ok"), "", Collect(), 1000, 1000);
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_TRUE(results[0].OK);
    EXPECT_EQ(results[0].Host, kLoopback);
    EXPECT_EQ(results[0].Ip, "");
    // When the URL is left alone the Host header keeps the port, unlike the requests by address.
    EXPECT_EQ(server.LastRequest().Header("Host"), std::string(kLoopback) + ":" + std::to_string(server.Port()));
}

TEST_F(HttpByIpThreaded, ExtraWithAnUnreadableUrlFailsInsideTheCall) {
    HttpHelper::GetTextExtra("no scheme here", kLoopback, Collect(), 1000, 1000);
    // No frame is stepped before this check: a URL that cannot be read is reported at once, so a
    // caller must be ready for its callback to run inside the call.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].OK);
    EXPECT_EQ(results[0].Host, "");
    EXPECT_EQ(results[0].Url, "no scheme here");
    EXPECT_THAT(results[0].Err, StartsWith("HttpHelper.TryGetHost, url:no scheme here, Exception:"));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpByIpThreaded, WithoutACallbackTheRequestStillRuns) {
    HttpHelper::GetTextByIp(NamedUrl("/ok"), kHost, kLoopback, nullptr, 1000, 1000);
    // Without a callback no result is ever collected, so the server's own count tells when the
    // request has arrived. The frames after it let the completion be handled with nobody to call.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount("/ok") == 1; }));
    frames.Step(10);
}

// A TCP listener that reads the first TLS record and pulls the server name
// (SNI) out of the ClientHello, then closes.
class ClientHelloListener {
public:
    ClientHelloListener() {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Only loopback is bound, and the port is left at zero so that the system picks a free
        // one, which is read back below.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_Fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // Started last, so the thread sees a listening socket and a settled port.
        m_Thread = std::thread([this] { Run(); });
    }
    ~ClientHelloListener() {
        // The accept loop polls for 20 ms at a time and so notices the flag soon. The socket is
        // closed only after the join, while nobody is polling it.
        m_Stop = true;
        m_Thread.join();
        ::close(m_Fd);
    }
    int Port() const { return m_Port; }
    bool Connected() const { return m_Connected.load(); }
    std::string ServerName() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_ServerName;
    }

private:
    void Run() {
        while (!m_Stop) {
            pollfd item{m_Fd, POLLIN, 0};
            if (::poll(&item, 1, 20) <= 0) continue;
            const int client = ::accept(m_Fd, nullptr, nullptr);
            if (client < 0) continue;
            m_Connected = true;
            std::string hello;
            char buffer[4096];
            // Reads until the whole first record is in, with at most 50 rounds of up to 20 ms
            // each, so a silent client holds the thread for about a second.
            for (int i = 0; i < 50 && hello.size() < 5 + Needed(hello); ++i) {
                pollfd in{client, POLLIN, 0};
                if (::poll(&in, 1, 20) <= 0) continue;
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                hello.append(buffer, static_cast<size_t>(got));
            }
            {
                // The name is stored before the connection is closed. A request that fails because
                // of the close therefore finds the name already there.
                std::lock_guard<std::mutex> guard(m_Lock);
                m_ServerName = ParseServerName(hello);
            }
            ::close(client);
        }
    }
    static size_t Needed(const std::string& record) {
        // Before the five-byte record head has arrived the length is unknown, and the large value
        // just keeps the caller reading. After that, bytes 3 and 4 give it, high byte first: 0x02
        // 0x00 means 512, so the caller waits for 517 bytes.
        if (record.size() < 5) return 4096;
        return (static_cast<uint8_t>(record[3]) << 8) | static_cast<uint8_t>(record[4]);
    }
    static std::string ParseServerName(const std::string& r) {
        // Reads past the end give 0, so a record that was cut short does not lead to an access
        // outside the text.
        auto byte = [&](size_t i) -> size_t { return i < r.size() ? static_cast<uint8_t>(r[i]) : 0; };
        auto u16 = [&](size_t i) { return (byte(i) << 8) | byte(i + 1); };
        // 0x16 marks a TLS handshake record and 0x01 a ClientHello; anything else gives an empty
        // name.
        if (byte(0) != 0x16 || byte(5) != 0x01) return {};
        // This comes to 43, the offset of the session id's length byte. A 32-byte session id then
        // moves p to 76, where the cipher suites begin.
        size_t p = 5 + 4 + 2 + 32; // record head, handshake head, version, random
        p += 1 + byte(p);          // session id
        p += 2 + u16(p);           // cipher suites
        p += 1 + byte(p);          // compression methods
        const size_t end = p + 2 + u16(p);
        p += 2;
        while (p + 4 <= end && p + 4 <= r.size()) {
            const size_t type = u16(p);
            const size_t length = u16(p + 2);
            if (type == 0) {
                // The name extension starts, after its own 4-byte head, with a 2-byte list length
                // and a 1-byte name type. The name's length is therefore 3 bytes in and the name
                // itself 5.
                const size_t nameLength = u16(p + 4 + 3);
                return r.substr(p + 4 + 5, nameLength);
            }
            p += 4 + length;
        }
        return {};
    }

    int m_Fd = -1;
    int m_Port = 0;
    // Set by the test's thread and read by the listener's, hence atomic; m_Connected goes the
    // other way. The name is a string and needs the lock.
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Connected{false};
    std::mutex m_Lock;
    std::string m_ServerName;
    std::thread m_Thread;
};

TEST_F(HttpByIpThreaded, HttpsByAddressConnectsToTheAddressAndKeepsTheNameForTls) {
    ClientHelloListener listener;
    const std::string url = "https://" + std::string(kHost) + ":" + std::to_string(listener.Port()) + "/secure?x=1";
    HttpHelper::GetTextByIp(url, kHost, kLoopback, Collect(), 1000, 1000);
    // The listener never completes the handshake, so the request has to end as a failure. What
    // matters is where it connected and which name it sent.
    ASSERT_TRUE(StepUntilResults(1));
    EXPECT_TRUE(listener.Connected());
    EXPECT_EQ(listener.ServerName(), kHost); // TLS checks the certificate against the name, not the address
    EXPECT_FALSE(results[0].OK);
    EXPECT_EQ(results[0].Url, url);
    EXPECT_EQ(results[0].Ip, kLoopback);
}

} // namespace

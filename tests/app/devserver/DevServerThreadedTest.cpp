/*
 * These tests run a real DevServer on a loopback port and talk to it over raw connections. The
 * fixture builds a scratch folder with a served root, a file beside it that must stay out of
 * reach, and a large file of random bytes; StartServer then serves that root. The tests cover
 * ranges, kept connections, built-in and added routes, bad requests, parallel clients and
 * stopping. Routes have to be added before Start. The last test checks the settings alone, without
 * starting a server.
 */
#include "DevServerTestClient.h"

#include "app/devserver/DevServer.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Hash.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using App::DevServer::DevServer;
using App::DevServer::DevServerSettings;
using DevServerTests::RawConnection;

namespace {

constexpr const char* kVersionPath = "/client/master/Android/default/version.bin";
// The text is 36 bytes long. Bytes 2 to 8 are the seven letters of app_ver, which is what the
// range request below asks for.
constexpr const char* kVersionText = R"({"app_ver": "1.0.0", "hot_ver": "2"})";

// The file secret.txt lies next to the root folder, not in it, so a path that climbs out of the
// root would really find something.
class DevServerThreaded : public ::testing::Test {
protected:
    DevServerThreaded() {
        folder.Write("root/client/master/Android/default/version.bin", kVersionText);
        folder.Write("secret.txt", "outside");
        // A fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::mt19937 random(7);
        // The odd length is no multiple of any even block size, so the file ends in a partly
        // filled block.
        big.resize(1024 * 1024 + 17);
        for (char& c : big) c = static_cast<char>(random());
        folder.Write("root/client/big.ab", big);
    }

    // Whatever root the caller has set is replaced by the scratch one; the other settings are
    // passed on as given.
    DevServer& StartServer(DevServerSettings settings = {}) {
        settings.root = folder.File("root");
        server = std::make_unique<DevServer>(std::move(settings));
        server->Start();
        return *server;
    }

    // Members are destroyed in reverse order, so the server goes first while the folder it serves
    // still exists.
    KilnTests::ScratchFolder folder{"devserver"};
    std::string big;
    std::unique_ptr<DevServer> server;
};

} // namespace

TEST_F(DevServerThreaded, ServesFilesWithRangesAndHeadOnOneKeptConnection) {
    StartServer();
    RawConnection connection(server->Port());

    auto whole = connection.Get(kVersionPath);
    // Ends the test when no reply came, as the next lines dereference it.
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, kVersionText);
    EXPECT_EQ(whole->Header("accept-ranges"), "bytes");

    // A query (the client's "?time=") does not change the file.
    auto partial = connection.Get(std::string(kVersionPath) + "?time=123", "Range: bytes=2-8\r\n");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->status, 206);
    EXPECT_EQ(partial->body, std::string(kVersionText).substr(2, 7));
    EXPECT_EQ(partial->Header("content-range"), "bytes 2-8/" + std::to_string(std::string(kVersionText).size()));

    // Asks from byte 36 of a 36 byte file, as a downloader does that already has everything. The
    // answer names the full size, so the client can tell it is done.
    auto complete = connection.Get(kVersionPath, "Range: bytes=" + std::to_string(std::string(kVersionText).size()) + "-\r\n");
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->status, 416);
    EXPECT_EQ(complete->Header("content-range"), "bytes */" + std::to_string(std::string(kVersionText).size()));
    EXPECT_TRUE(complete->body.empty());

    // If-Range can never match (no validators are sent): the whole file.
    auto ifRange = connection.Get(kVersionPath, "Range: bytes=2-8\r\nIf-Range: \"abc\"\r\n");
    ASSERT_TRUE(ifRange);
    EXPECT_EQ(ifRange->status, 200);
    EXPECT_EQ(ifRange->body, kVersionText);

    connection.Send(std::string("HEAD ") + kVersionPath + " HTTP/1.1\r\nHost: x\r\nRange: bytes=-4\r\n\r\n");
    // The reply announces the four bytes of the range but sends none, so it must be read as head
    // only; otherwise Read would wait for a body.
    auto head = connection.Read(true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 206);
    EXPECT_EQ(head->Header("content-length"), "4");

    auto missing = connection.Get("/client/none.bin");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The first ".." leads from client to the root and the second above it. The expected 403, not
    // 404, shows that the path is refused and not merely missing.
    auto escape = connection.Get("/client/../../secret.txt");
    ASSERT_TRUE(escape);
    EXPECT_EQ(escape->status, 403);
    EXPECT_EQ(escape->body.find("outside"), std::string::npos);
    // The same climb with its dots percent-encoded; a check of the undecoded text would not see
    // it.
    auto encodedEscape = connection.Get("/client/%2e%2e/%2e%2e/secret.txt");
    ASSERT_TRUE(encodedEscape);
    EXPECT_EQ(encodedEscape->status, 403);

    // The two body bytes have to be consumed although the method is refused. Left unread, they
    // would be taken for the start of the next request on this connection.
    connection.Send(std::string("PUT ") + kVersionPath + " HTTP/1.1\r\nContent-Length: 2\r\n\r\nab");
    auto put = connection.Read();
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 405);
    EXPECT_EQ(put->Header("allow"), "GET, HEAD");

    // Still the same connection after all of that.
    auto again = connection.Get(kVersionPath);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    // Refused requests count too: five on the version file up to HEAD, one missing, two escapes,
    // the PUT and the last GET make ten.
    EXPECT_EQ(server->RequestCount(), 10);
}

TEST_F(DevServerThreaded, LargeFileResumedFromTheMiddleMatchesByteForByte) {
    StartServer();
    RawConnection connection(server->Port());
    // Leaves 748593 of the 1048593 bytes, far more than the client takes in one receive, so the
    // body arrives in several pieces.
    const size_t offset = 300000;
    auto rest = connection.Get("/client/big.ab", "Range: bytes=" + std::to_string(offset) + "-\r\n");
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->status, 206);
    // Comparing digests keeps a failure message short, where the bodies would print hundreds of
    // kilobytes of binary data.
    EXPECT_EQ(System::Security::Hash::Md5Hex(rest->body), System::Security::Hash::Md5Hex(big.substr(offset)));
}

TEST_F(DevServerThreaded, AnswersTimeAndCountsTelemetryReports) {
    StartServer();
    RawConnection connection(server->Port());
    auto time = connection.Get("/time?time=5");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    EXPECT_EQ(time->Header("content-type"), "application/json");
    const int64_t now = System::Clock::UtcNowSeconds();
    // Takes the number after the first colon; stoll skips leading blanks and stops at the first
    // character that is no digit.
    const int64_t served = std::stoll(time->body.substr(time->body.find(':') + 1));
    // Allows for the time that passes between the server's reading of the clock and this one.
    EXPECT_LE(std::llabs(served - now), 5);

    auto report = connection.Get("/telemetry/report?no=1&msg_tag=roredudur_client_procedure&data=%7B%7D");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, 200);
    // A report counts whether it comes by GET or by POST, so the total is 2. Asking for the time
    // or the count adds nothing.
    connection.Send("POST /telemetry/report HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
    ASSERT_TRUE(connection.Read());
    auto count = connection.Get("/telemetry/count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->body, R"({"count": 2})");
    EXPECT_EQ(server->TelemetryCount(), 2);
}

TEST_F(DevServerThreaded, BadRequestsGetTheirStatusAndTheServerStaysUp) {
    StartServer();
    // The oversized POST only announces its length and never sends the body, so the server has to
    // answer from the head. In the 431 row the header value alone fills the limit, and the request
    // line pushes the head over it.
    const std::pair<std::string, int> cases[] = {
        {"NONSENSE\r\n\r\n", 400},
        {"GET /a%zz HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/3.0\r\n\r\n", 505},
        {"GET / HTTP/1.1\r\nX: " + std::string(DevServer::kMaxHeadBytes, 'a') + "\r\n\r\n", 431},
        {"POST /telemetry/report HTTP/1.1\r\nContent-Length: " + std::to_string(DevServer::kMaxBodyBytes + 1) +
             "\r\n\r\n",
         413},
        {"POST /telemetry/report HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
    };
    for (const auto& [bytes, status] : cases) {
        // Each case needs its own connection, because the server is expected to close it after
        // such a request.
        RawConnection connection(server->Port());
        connection.Send(bytes);
        auto reply = connection.Read();
        ASSERT_TRUE(reply) << bytes.substr(0, 40);
        EXPECT_EQ(reply->status, status) << bytes.substr(0, 40);
        EXPECT_TRUE(connection.ClosedByServer()) << bytes.substr(0, 40);
    }
    RawConnection fresh(server->Port());
    auto ok = fresh.Get(kVersionPath);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // Two of the refused requests were aimed at the report path; neither may count as a report.
    EXPECT_EQ(server->TelemetryCount(), 0);
}

TEST_F(DevServerThreaded, ConcurrentRangeRequestsAllGetTheirBytes) {
    StartServer();
    constexpr int kClients = 8;
    constexpr int kRequests = 20;
    // The clients only add up their successes here; the check comes after the join, on the test's
    // own thread.
    std::atomic<int> good{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // The client number is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        clients.emplace_back([&, c] {
            RawConnection connection(server->Port());
            for (int r = 0; r < kRequests; ++r) {
                // Gives each request its own start, from 0 up to 159 * 4099 = 651741. The modulo
                // keeps the 1000 bytes that follow inside the file.
                const size_t first = static_cast<size_t>((c * kRequests + r) * 4099) % (big.size() - 1000);
                auto reply = connection.Get("/client/big.ab",
                                            "Range: bytes=" + std::to_string(first) + "-" + std::to_string(first + 999) + "\r\n");
                if (reply && reply->status == 206 && reply->body == big.substr(first, 1000)) good.fetch_add(1);
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(good.load(), kClients * kRequests);
}

TEST_F(DevServerThreaded, StopClosesIdleKeptConnectionsWithoutWaitingForTheirTimeOut) {
    DevServerSettings settings;
    // Ten minutes is far beyond the ten seconds the client waits, so a close seen below must come
    // from Stop and not from the idle time-out.
    settings.idleTimeoutMillis = 600000;
    StartServer(settings);
    RawConnection idle(server->Port());
    ASSERT_TRUE(idle.Get(kVersionPath));
    // This client connects but never sends a request, unlike the first one, which is idle after an
    // answered request.
    RawConnection silent(server->Port());
    server->Stop();
    EXPECT_FALSE(server->Running());
    EXPECT_TRUE(idle.ClosedByServer());
    EXPECT_TRUE(silent.ClosedByServer());
    server->Stop(); // again: nothing
}

TEST_F(DevServerThreaded, APortInUseIsAClearError) {
    StartServer();
    DevServerSettings settings;
    settings.root = folder.File("root");
    // Asks for the port the first server is holding; the clash shows up in Start, not in the
    // constructor.
    settings.port = server->Port();
    DevServer second(settings);
    try {
        second.Start();
        FAIL() << "a second server listened on the same port";
    } catch (const System::IOException& e) {
        EXPECT_NE(e.Message().find("cannot listen on http://127.0.0.1:" + std::to_string(server->Port())),
                  std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("in use"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(second.Running());
}

TEST_F(DevServerThreaded, RoutesAddedBeforeStartReplaceBuiltInOnes) {
    DevServerSettings settings;
    settings.root = folder.File("root");
    std::ostringstream log;
    settings.log = &log;
    server = std::make_unique<DevServer>(settings);
    // The path is one the server answers by itself, so the reply below shows that the added route
    // took its place. The handler gets the query without its question mark.
    server->Route("GET", "/time", [](const App::DevServer::HttpRequest& request, App::DevServer::HttpResponse& response) {
        response.SetJson("{\"unixtime\": 42, \"query\": \"" + request.query + "\"}");
    });
    server->Route("POST", "/echo", [](const App::DevServer::HttpRequest& request, App::DevServer::HttpResponse& response) {
        response.SetText(request.body, 200);
    });
    server->Start();
    // Once the server runs, its routes are fixed and a late one throws.
    EXPECT_THROW(server->Route("GET", "/late", {}), System::InvalidOperationException);

    RawConnection connection(server->Port());
    auto time = connection.Get("/time?time=9");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->body, R"({"unixtime": 42, "query": "time=9"})");
    connection.Send("POST /echo HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd");
    auto echo = connection.Read();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->body, "abcd");
    // Stopping comes before the log is read, so no request is still being logged. It also matters
    // because the server belongs to the fixture and outlives the local stream it writes to.
    server->Stop();
    EXPECT_NE(log.str().find("kiln-devserver: GET /time 200"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("time=9"), std::string::npos) << "queries stay out of the log";
}

// The constructor itself must refuse bad settings, before any port is opened.
TEST(DevServerSettingsCheck, OnlyLoopbackHostsAndAbsoluteReportPaths) {
    KilnTests::ScratchFolder folder("devserver-hosts");
    // Even the IPv6 loopback address and an empty host are refused.
    for (const char* host : {"0.0.0.0", "192.168.1.10", "10.0.0.1", "example.org", "::1", ""}) {
        DevServerSettings settings;
        settings.root = folder.Path();
        settings.host = host;
        EXPECT_THROW(DevServer{settings}, System::ArgumentException) << host;
    }
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost"}) {
        DevServerSettings settings;
        settings.root = folder.Path();
        settings.host = host;
        EXPECT_NO_THROW(DevServer{settings}) << host;
    }
    DevServerSettings settings;
    settings.root = folder.Path();
    settings.reportPath = "report";
    EXPECT_THROW(DevServer{settings}, System::ArgumentException);
    // The report path is made valid again before the root is spoiled, so the second exception can
    // only be due to the root.
    settings.reportPath = "/report";
    settings.root = folder.File("missing");
    EXPECT_THROW(DevServer{settings}, System::ArgumentException);
}

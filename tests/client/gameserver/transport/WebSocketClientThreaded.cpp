// WebSocketClient against real loopback WebSocket servers.

#include "client/gameserver/transport/WebSocketClient.h"

#include "kiln/base/Clock.h"
#include "support/LoopbackFrameServer.h"
#include "tests/client/gameserver/transport/RecordingMessage.h"
#include "tests/client/gameserver/transport/TransportProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using KilnTests::LoopbackFrameServer;
using Networking::ConnectStatus;
using Networking::WebSocketClient;
using namespace TransportTests;

// Long enough for a few 20 ms polls of the connect delay.
constexpr int kQuietMillis = 150;

// Runs the client on a FakeClock, so its connect delay passes only when a test advances m_Clock,
// while the sockets and the probe's waits use real time. Records and callbacks are observed as in
// the SocketClient tests.
class WebSocketClientThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        System::Clock::Set(m_Clock);
        m_Server.Start();
        // Made here and not in the member's initializer, so the fake clock is in place before the
        // client exists.
        m_Client = std::make_unique<WebSocketClient>(m_Probe.OnConnect(), m_Probe.OnReceive());
    }
    void TearDown() override {
        // The client goes before the server stops and before the real clock comes back, so it
        // doesn't see the time jump.
        m_Client.reset();
        m_Server.Stop();
        System::Clock::Reset();
        WebSocketClient::ResetForTests();
    }

    // Needs no wait on the server: a WebSocket is open only once the server has answered the
    // handshake.
    void ConnectToServer() {
        m_Client->Connect(m_Server.Url(), 0, 0);
        ASSERT_TRUE(m_Probe.WaitForStatuses(1));
        ASSERT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::CONNECTED});
        ASSERT_TRUE(m_Client->Connected());
    }

    // Message sizes show how the client grouped the records, which the joined bytes can't.
    static std::vector<size_t> Sizes(const std::vector<std::vector<uint8_t>>& messages) {
        std::vector<size_t> sizes;
        for (const auto& message : messages) sizes.push_back(message.size());
        return sizes;
    }

    std::shared_ptr<System::FakeClock> m_Clock = std::make_shared<System::FakeClock>();
    MessageFactory m_Messages;
    TransportProbe m_Probe;
    LoopbackFrameServer m_Server{LoopbackFrameServer::Protocol::WebSocket};
    std::unique_ptr<WebSocketClient> m_Client;
};

TEST_F(WebSocketClientThreaded, CarriesBytesBothWaysWhateverTheMessageBoundaries) {
    ConnectToServer();
    const std::vector<uint8_t> incoming = Pattern(12000, 1);
    m_Server.WritePieces(incoming, {1, 7000, 3});
    ASSERT_TRUE(m_Probe.WaitForReceived(incoming.size()));
    EXPECT_EQ(m_Probe.Received(), incoming);
    // No callback gets more than 5120 bytes, so the 12000 bytes take at least three calls.
    for (int chunk : m_Probe.Chunks()) EXPECT_LE(chunk, 5120);

    const std::vector<uint8_t> outgoing = Pattern(300, 2);
    m_Client->Send(m_Messages.Make(outgoing));
    ASSERT_TRUE(m_Server.WaitForReceived(outgoing.size()));
    EXPECT_EQ(m_Server.Received(), outgoing);
    ASSERT_TRUE(m_Messages.WaitForCompleted(1));
}

// Records queued while no client is open go out on the next open one, batched
// into messages of at most the send buffer; a larger frame grows the buffer
// to its size and goes alone, and the grown buffer batches more afterwards.
TEST_F(WebSocketClientThreaded, BatchesQueuedFramesAndSendsALargerFrameAloneAfterGrowingTheBuffer) {
    std::vector<uint8_t> expected;
    // With a 2048-byte buffer the first two frames make a message of 200, as adding 3000 would
    // give 3200. The 3000-byte frame fills the grown buffer alone, and the last two make another
    // 200.
    for (size_t size : {100u, 100u, 3000u, 100u, 100u}) {
        // The seed is the frame's offset in the stream: 0, 100, 200, 3200 and 3300.
        std::vector<uint8_t> bytes = Pattern(size, static_cast<int>(expected.size()));
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        // Unlike SocketClient, which drops a record sent while not connected, this client keeps it
        // for the next connection.
        m_Client->Send(m_Messages.Make(bytes));
    }
    ConnectToServer();
    ASSERT_TRUE(m_Server.WaitForReceived(expected.size()));
    EXPECT_EQ(Sizes(m_Server.ReceivedMessages()), (std::vector<size_t>{200, 3000, 200}));
    EXPECT_EQ(m_Server.Received(), expected);
    ASSERT_TRUE(m_Messages.WaitForCompleted(5));
    EXPECT_EQ(m_Messages.Completed(), (std::vector<int>{0, 1, 2, 3, 4}));

    m_Client->Close();
    // Once the first connection is closed, the next two records can only wait for the second one,
    // where they are batched together.
    ASSERT_TRUE(m_Server.WaitForPeerClose(0));
    const std::vector<uint8_t> first = Pattern(1400, 7), second = Pattern(1400, 8);
    m_Client->Send(m_Messages.Make(first));
    m_Client->Send(m_Messages.Make(second));
    m_Client->Connect(m_Server.Url(), 0, 0);
    // The second connection has index 1. Its 2800 bytes fit the buffer that grew to 3000, so that
    // size has to survive both Close and Connect.
    ASSERT_TRUE(m_Server.WaitForReceived(2800, 1));
    // 2800 bytes would be two messages with the first 2048-byte buffer.
    EXPECT_EQ(Sizes(m_Server.ReceivedMessages(1)), std::vector<size_t>{2800});
}

// The timeout passed to Connect and the time on the fake clock after which TIMED_OUT is due.
struct TimeoutCase {
    int timeoutMillis;
    int64_t expectedDelayMillis;
};

class WebSocketClientTimeoutThreaded : public WebSocketClientThreaded,
                                       public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(WebSocketClientTimeoutThreaded, ReportsTimedOutAfterTheDelayAndClosesAClientThatOpensLater) {
    const TimeoutCase c = GetParam();
    m_Server.SetStallHandshake(true);
    m_Client->Connect(m_Server.Url(), 0, c.timeoutMillis);
    // The clock moves only once the server has the connection, so the attempt is under way and the
    // stalled handshake is what holds it up.
    ASSERT_TRUE(m_Server.WaitForConnections(1));
    // Stops one millisecond short of the delay. The quiet wait that follows is real time, long
    // enough for several polls to see this clock value and still report nothing.
    m_Clock->AdvanceMillis(c.expectedDelayMillis - 1);
    EXPECT_FALSE(m_Probe.WaitForStatuses(1, kQuietMillis)) << "reported before the delay";
    m_Clock->AdvanceMillis(1);
    ASSERT_TRUE(m_Probe.WaitForStatuses(1));
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::TIMED_OUT});
    EXPECT_FALSE(m_Client->Connected());

    // The server answers after all: the client must not stay half-alive.
    m_Server.ReleaseHandshake(0);
    // The late handshake opens a connection nobody wants any more, so the client has to close it
    // itself, with the normal closure code 1000 and no second status.
    ASSERT_TRUE(m_Server.WaitForPeerClose(0));
    EXPECT_EQ(m_Server.CloseCode(0), 1000);
    EXPECT_EQ(m_Server.CloseReason(0), WebSocketClient::CLOSE_STATUS);
    EXPECT_FALSE(m_Client->Connected());
    EXPECT_EQ(m_Probe.Statuses().size(), 1u);
}

// Delays below 1000 are raised to 1000, so 200 and 0 both report after 1000 ms, while 1500 is kept
// as given.
INSTANTIATE_TEST_SUITE_P(Delays, WebSocketClientTimeoutThreaded,
                         ::testing::Values(TimeoutCase{200, 1000}, TimeoutCase{0, 1000}, TimeoutCase{1500, 1500}));

TEST_F(WebSocketClientThreaded, ConnectToAClosedPortReportsFailedOnce) {
    m_Client->Connect("ws://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 0, 0);
    ASSERT_TRUE(m_Probe.WaitForStatuses(1));
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::FAILED});
    // Well past the 1000 ms that a timeout of 0 stands for, so a connect delay still running after
    // the failure would now add a TIMED_OUT.
    m_Clock->AdvanceMillis(2000);
    EXPECT_FALSE(m_Probe.WaitForStatuses(2, kQuietMillis));
    EXPECT_FALSE(m_Client->Connected());
}

TEST_F(WebSocketClientThreaded, AddressThatCanNotBeReadReportsFailedOnceAndLogs) {
    // Among these are a scheme other than ws, an address without a host, a port above 65535 and a
    // host with a space in it.
    for (const char* address : {"", "http://127.0.0.1/", "ws://", "ws://127.0.0.1:99999/", "ws://a b/"}) {
        SCOPED_TRACE(address);
        LogRecorder errors(KilnEngine::LogType::Error);
        TransportProbe probe;
        WebSocketClient client(probe.OnConnect(), probe.OnReceive());
        client.Connect(address, 0, 0);
        // Read without a wait: the failure is reported before Connect returns, and with a bound of
        // 0 the log line must be there by then as well.
        EXPECT_EQ(probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::FAILED});
        EXPECT_TRUE(errors.WaitForLineStarting(WebSocketClient::kConnectError, 0));
        EXPECT_FALSE(client.Connected());
    }
}

TEST_F(WebSocketClientThreaded, CloseSendsNormalClosureWithItsDescription) {
    ConnectToServer();
    m_Client->Close();
    EXPECT_FALSE(m_Client->Connected());
    ASSERT_TRUE(m_Server.WaitForPeerClose(0));
    EXPECT_EQ(m_Server.CloseCode(0), 1000);
    EXPECT_EQ(m_Server.CloseReason(0), "200");
    EXPECT_EQ(m_Probe.Statuses().size(), 1u);
}

// However the stream ends, Connected() turns false and nothing is reported;
// only an end that is a failure is logged.
TEST_F(WebSocketClientThreaded, StreamEndsCloseTheClientWithoutAReport) {
    struct Case {
        const char* name;
        bool drop;
        bool logged;
    };
    for (const Case& c : {Case{"server drops", true, true}, Case{"server closes", false, false}}) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the line logged for the dropped connection can't count
        // for the closed one.
        LogRecorder errors(KilnEngine::LogType::Error);
        TransportProbe probe;
        LoopbackFrameServer server(LoopbackFrameServer::Protocol::WebSocket);
        server.Start();
        // Declared after the probe and the server, so it is destroyed before them at the end of
        // each case.
        WebSocketClient client(probe.OnConnect(), probe.OnReceive());
        client.Connect(server.Url(), 0, 0);
        ASSERT_TRUE(probe.WaitForStatuses(1));
        ASSERT_TRUE(client.Connected());
        // The client can see the upgrade answered before the server has marked it done; a close before that is lost.
        ASSERT_TRUE(server.WaitForHandshake());
        if (c.drop)
            server.Drop();
        else
            server.CloseWebSocket();
        // This end isn't reported through the callback, so the state has to be polled.
        ASSERT_TRUE(Eventually([&] { return !client.Connected(); }));
        EXPECT_EQ(probe.Statuses().size(), 1u);
        // The state turns before the receive chain logs; give the log its moment.
        EXPECT_EQ(errors.WaitForLineStarting(WebSocketClient::kRecvError, c.logged ? kWaitMillis : kQuietMillis),
                  c.logged);
    }
}

TEST_F(WebSocketClientThreaded, FailingReceiveCallbackClosesTheClient) {
    ConnectToServer();
    // The throwing callback has to end the connection on both sides, not just lose these ten
    // bytes.
    m_Probe.ThrowOnReceive(true);
    m_Server.Write(Pattern(10, 0));
    ASSERT_TRUE(Eventually([&] { return !m_Client->Connected(); }));
    EXPECT_TRUE(m_Server.WaitForPeerClose(0));
}

TEST_F(WebSocketClientThreaded, ReconnectReplacesTheClientWithOneToTheSameAddress) {
    ConnectToServer();
    // Takes no address, so the client has to use the one from the last Connect.
    m_Client->Reconnect();
    // The total includes the CONNECTED from ConnectToServer, so the new connection's report is the
    // second one.
    ASSERT_TRUE(m_Probe.WaitForStatuses(2));
    EXPECT_EQ(m_Probe.Statuses()[1], ConnectStatus::CONNECTED);
    ASSERT_TRUE(m_Server.WaitForConnections(2));
    EXPECT_TRUE(m_Server.WaitForPeerClose(0));
    const std::vector<uint8_t> bytes = Pattern(64, 3);
    m_Client->Send(m_Messages.Make(bytes));
    // Index 1 is the new connection; the record must not go to the old one.
    ASSERT_TRUE(m_Server.WaitForReceived(bytes.size(), 1));
    EXPECT_EQ(m_Server.Received(1), bytes);
}

TEST_F(WebSocketClientThreaded, NameIsTheGivenNameElseTheLastAddress) {
    // A local, so it is destroyed before TearDown stops the server and restores the clock.
    WebSocketClient named(m_Probe.OnConnect(), m_Probe.OnReceive(), "lobby");
    named.Connect(m_Server.Url(), 0, 0);
    EXPECT_EQ(named.Name(), "lobby");
    m_Client->Connect(m_Server.Url("/game"), 0, 0);
    // Checked without waiting for a connection: Connect itself sets the name, path included.
    EXPECT_EQ(m_Client->Name(), m_Server.Url("/game"));
}

} // namespace

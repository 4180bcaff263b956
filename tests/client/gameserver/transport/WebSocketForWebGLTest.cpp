// WebSocketForWebGL over the browser WebSocket stand-in, events raised by the test on the main thread.

#include "client/gameserver/transport/WebSocketForWebGL.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Time.h"
#include "platform/browser/BrowserWebSocket.h"
#include "tests/client/gameserver/transport/RecordingMessage.h"
#include "tests/client/gameserver/transport/TransportProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using KilnEngine::Browser::BrowserWebSocket;
using KilnEngine::Browser::BrowserWebSocketHost;
using KilnEngine::Browser::WebSocketState;
using Networking::ConnectStatus;
using Networking::WebSocketForWebGL;
using namespace TransportTests;

constexpr const char* kUrl = "ws://game.example/socket";

// Drives one client by hand: the test raises the browser's events and steps the frames, so nothing
// happens between two lines of a test. m_Client is declared after the probe whose callbacks it
// holds, so it is destroyed first.
class WebSocketForWebGLTest : public ::testing::Test {
protected:
    void SetUp() override { BrowserWebSocketHost::ResetForTests(); }
    // The client goes before the host is reset, so it can still let go of its socket. The time
    // scale is global and would slow the frames of later tests if it stayed changed.
    void TearDown() override {
        m_Client.reset();
        BrowserWebSocketHost::ResetForTests();
        KilnEngine::Time::set_timeScale(1.0f);
    }

    // Hands back the socket the host made last. It is a plain reference and doesn't keep the
    // socket alive, so tests that look at a socket after the client has dropped it take
    // shared_from_this() first.
    BrowserWebSocket& Connect(int timeoutMillis = 5000) {
        m_Client->Connect(kUrl, 0, timeoutMillis);
        BrowserWebSocket* socket = BrowserWebSocketHost::Last();
        EXPECT_NE(socket, nullptr);
        return *socket;
    }
    BrowserWebSocket& Open() {
        BrowserWebSocket& socket = Connect();
        socket.RaiseOpen();
        return socket;
    }
    // Steps the clock before Update(), so that the client counts the frame just made.
    void Frame() {
        m_Frames.Step();
        m_Client->Update();
    }

    // Binary-exact frame lengths, so the sums hit the time-outs exactly.
    KilnEngine::FrameDriver m_Frames{0.125f};
    MessageFactory m_Messages;
    TransportProbe m_Probe;
    std::unique_ptr<WebSocketForWebGL> m_Client =
        std::make_unique<WebSocketForWebGL>(m_Probe.OnConnect(), m_Probe.OnReceive());
};

// Starting the socket isn't being connected: Connected() stays false and no status is reported
// until the open event.
TEST_F(WebSocketForWebGLTest, ConnectMakesABrowserSocketForTheAddressAndStartsIt) {
    BrowserWebSocket& socket = Connect();
    EXPECT_EQ(socket.Address(), kUrl);
    EXPECT_TRUE(socket.ConnectCalled());
    EXPECT_FALSE(m_Client->Connected());
    socket.RaiseOpen();
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::CONNECTED});
    EXPECT_TRUE(m_Client->Connected());
    EXPECT_EQ(m_Client->Name(), kUrl);
}

TEST_F(WebSocketForWebGLTest, ZeroTimeOutTimesOutInTheFirstFrame) {
    // Holds the socket past the time-out, when the client drops it, so its close count and state
    // can still be read.
    std::shared_ptr<BrowserWebSocket> socket = Connect(0).shared_from_this();
    Frame();
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::TIMED_OUT});
    EXPECT_EQ(socket->CloseCalls(), 1);
    EXPECT_EQ(socket->ReadyState(), WebSocketState::Closing);
    // This was the last owner. The host's list is empty afterwards, which shows that neither the
    // client nor the host held on to the socket.
    socket.reset();
    EXPECT_EQ(BrowserWebSocketHost::Sockets().size(), 0u) << "the timed-out socket is let go";
}

// The time-out runs on scaled time. A frame counts 0.125 * 0.5 = 0.0625 s, so 15 frames make
// 0.9375 s and the 16th reaches exactly 1 s.
TEST_F(WebSocketForWebGLTest, TimeOutCountsScaledFrameTimeAndAnOpenAfterItIsIgnored) {
    KilnEngine::Time::set_timeScale(0.5f);
    std::shared_ptr<BrowserWebSocket> kept = Connect(1000).shared_from_this();
    // 0.125 s frames at half speed: 1 s takes 16 frames.
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_TRUE(m_Probe.Statuses().empty());
    Frame();
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::TIMED_OUT});
    // The browser may still raise an open for a socket that was given up. It must neither connect
    // the client nor add a second status.
    kept->RaiseOpen();
    EXPECT_FALSE(m_Client->Connected());
    EXPECT_EQ(m_Probe.Statuses().size(), 1u);
    Frame();
    EXPECT_EQ(m_Probe.Statuses().size(), 1u);
}

// FAILED answers a connect attempt, so an error after the open adds no status. In both cases the
// client ends up disconnected, the socket is closed once and the error is logged.
TEST_F(WebSocketForWebGLTest, ErrorReportsFailedOnlyBeforeConnectingAndClosesEitherWay) {
    struct Case {
        const char* name;
        bool openFirst;
        std::vector<ConnectStatus> statuses;
    };
    for (const Case& c : {Case{"while connecting", false, {ConnectStatus::FAILED}},
                          Case{"after open", true, {ConnectStatus::CONNECTED}}}) {
        SCOPED_TRACE(c.name);
        TransportProbe probe;
        WebSocketForWebGL client(probe.OnConnect(), probe.OnReceive());
        // Made anew for each case, so Lines().front() is this case's first error and not one from
        // the case before.
        LogRecorder errors(KilnEngine::LogType::Error);
        client.Connect(kUrl, 0, 5000);
        BrowserWebSocket* socket = BrowserWebSocketHost::Last();
        ASSERT_NE(socket, nullptr);
        // The client lets go of the socket on an error, and the close count is read after that.
        std::shared_ptr<BrowserWebSocket> kept = socket->shared_from_this();
        if (c.openFirst) socket->RaiseOpen();
        socket->RaiseError("refused", std::make_exception_ptr(std::runtime_error("boom")));
        EXPECT_EQ(probe.Statuses(), c.statuses);
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(kept->CloseCalls(), 1);
        ASSERT_FALSE(errors.Lines().empty());
        const std::string line = errors.Lines().front();
        // rfind with position 0 matches at the start only, so this checks a prefix: the event
        // text, the message, then a line break with the exception's text somewhere after it.
        EXPECT_EQ(line.rfind(std::string(WebSocketForWebGL::kErrorEvent) + "refused\n", 0), 0u) << line;
        EXPECT_NE(line.find("boom"), std::string::npos) << line;
        // No further time-out once closed.
        m_Frames.StepSeconds(10);
        client.Update();
        EXPECT_EQ(probe.Statuses(), c.statuses);
    }
}

TEST_F(WebSocketForWebGLTest, CloseEventClearsTheStateWithoutAReport) {
    BrowserWebSocket& socket = Open();
    socket.RaiseClose(1006, "gone");
    EXPECT_FALSE(m_Client->Connected());
    // The one status is the CONNECTED from Open(); the close adds none.
    EXPECT_EQ(m_Probe.Statuses().size(), 1u);
    // The client held the last reference, so the socket is gone by now and `socket` must not be
    // used after the close event.
    EXPECT_EQ(BrowserWebSocketHost::Sockets().size(), 0u);
}

TEST_F(WebSocketForWebGLTest, MessageHandsOnOnlyTheValidBytesAndUsesTheEvent) {
    BrowserWebSocket& socket = Open();
    // The short message comes second on purpose: if a buffer were reused and its length ignored,
    // bytes of the 5000 would follow the 7.
    const std::vector<uint8_t> longer = Pattern(5000, 1), shorter = Pattern(7, 2);
    socket.RaiseMessage(longer);
    socket.RaiseMessage(shorter);
    std::vector<uint8_t> expected = longer;
    expected.insert(expected.end(), shorter.begin(), shorter.end());
    EXPECT_EQ(m_Probe.Received(), expected);
    EXPECT_EQ(m_Probe.Chunks(), (std::vector<int>{5000, 7}));
    EXPECT_EQ(socket.UnusedMessageEvents(), 0);
}

// The browser can't pause a socket: what a closed gate refuses is kept,
// whole and in order, and goes on when resumed while the gate lets it.
TEST_F(WebSocketForWebGLTest, AClosedGateKeepsMessagesInOrderUntilResumed) {
    bool open = true;
    int asked = 0;
    ASSERT_TRUE(m_Client->SetReceiveGate([&] {
        ++asked;
        return open;
    }));
    BrowserWebSocket& socket = Open();
    socket.RaiseMessage(Pattern(10, 1));
    open = false;
    // Two full pieces and 5 bytes over, so passing it on takes more than one piece and ends with a
    // partial one.
    const std::vector<uint8_t> big = Pattern(2 * WebSocketForWebGL::kResumePieceBytes + 5, 2);
    socket.RaiseMessage(big);
    socket.RaiseMessage(Pattern(3, 3));
    open = true;
    // Behind kept bytes a message waits too, whatever the gate says.
    socket.RaiseMessage(Pattern(4, 4));
    EXPECT_EQ(m_Probe.Received(), Pattern(10, 1));
    // The first 10 bytes went straight through. Held are the big message, the 3 bytes refused with
    // it and the 4 that came after the gate opened, since letting those pass would put them ahead
    // of older bytes.
    EXPECT_EQ(m_Client->HeldBytes(), big.size() + 3 + 4);
    EXPECT_EQ(socket.UnusedMessageEvents(), 0) << "kept bytes are copied, the browser's buffer goes back";

    // Resumed, the gate asked before each piece: one piece, then closed again.
    int allowed = 1;
    // Replaces the first gate. With allowed at 1 the first question gets true and the next false,
    // so exactly one piece goes on.
    m_Client->SetReceiveGate([&] { return allowed-- > 0; });
    m_Client->ResumeReceive();
    EXPECT_EQ(m_Probe.Chunks(), (std::vector<int>{10, static_cast<int>(WebSocketForWebGL::kResumePieceBytes)}));
    // Another message while part of what is kept has gone on.
    socket.RaiseMessage(Pattern(9, 6));
    // Enough for all the pieces left, so one resume empties the store.
    allowed = 100;
    m_Client->ResumeReceive();
    std::vector<uint8_t> expected = Pattern(10, 1);
    // The order of arrival, whatever the gate said at each moment and however the bytes were cut
    // into pieces.
    for (const auto& part : {big, Pattern(3, 3), Pattern(4, 4), Pattern(9, 6)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(m_Probe.Received(), expected);
    EXPECT_EQ(m_Client->HeldBytes(), 0u);
    // Even the big message reached the receiver in pieces no larger than the limit.
    for (int chunk : m_Probe.Chunks()) EXPECT_LE(chunk, static_cast<int>(WebSocketForWebGL::kResumePieceBytes));

    // Nothing kept: messages go straight on again.
    socket.RaiseMessage(Pattern(6, 5));
    EXPECT_EQ(m_Probe.Chunks().back(), 6);
    // Counts the questions put to the first gate alone, since the second one doesn't raise it.
    EXPECT_GT(asked, 0);
}

// Held bytes belong to the stream they came from. Handed on after a reconnect, they would appear
// at the front of the new connection's data and spoil its framing.
TEST_F(WebSocketForWebGLTest, BytesKeptForASocketNeverReachTheNextConnection) {
    bool open = false;
    m_Client->SetReceiveGate([&] { return open; });
    BrowserWebSocket& first = Open();
    first.RaiseMessage(Pattern(8, 1));
    EXPECT_EQ(m_Client->HeldBytes(), 8u);
    m_Client->Reconnect();
    BrowserWebSocket* second = BrowserWebSocketHost::Last();
    ASSERT_NE(second, nullptr);
    // Dropped by the reconnect itself, before the new socket has opened.
    EXPECT_EQ(m_Client->HeldBytes(), 0u);
    second->RaiseOpen();
    open = true;
    // With the gate open and nothing held, a resume hands on nothing, so the 5 bytes of the second
    // socket are all that arrives.
    m_Client->ResumeReceive();
    second->RaiseMessage(Pattern(5, 2));
    EXPECT_EQ(m_Probe.Received(), Pattern(5, 2));
}

TEST_F(WebSocketForWebGLTest, EventsOfAReplacedSocketAreIgnored) {
    // The second Connect() makes the client drop this socket, and the test still has to raise
    // events on it.
    std::shared_ptr<BrowserWebSocket> old = Connect().shared_from_this();
    BrowserWebSocket& current = Connect();
    EXPECT_EQ(old->CloseCalls(), 1);
    // Raised while the new socket is still connecting, so a handler that didn't check which socket
    // it belongs to would report a false CONNECTED or FAILED.
    old->RaiseOpen();
    old->RaiseMessage({1, 2, 3});
    old->RaiseError("late");
    EXPECT_TRUE(m_Probe.Statuses().empty());
    EXPECT_TRUE(m_Probe.Received().empty());
    current.RaiseOpen();
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::CONNECTED});
}

// A record sent before any connect and one sent while connecting are both dropped with a logged
// error, not queued for the open.
TEST_F(WebSocketForWebGLTest, SendsEachRecordAsOneMessageOnlyWhenConnected) {
    LogRecorder errors(KilnEngine::LogType::Error);
    m_Client->Send(m_Messages.Make(Pattern(4, 0)));
    EXPECT_EQ(m_Messages.DroppedCount(), 1);
    BrowserWebSocket& socket = Connect();
    m_Client->Send(m_Messages.Make(Pattern(4, 1)));
    EXPECT_EQ(m_Messages.DroppedCount(), 2);
    ASSERT_EQ(errors.Lines().size(), 2u);
    EXPECT_EQ(errors.Lines()[0], WebSocketForWebGL::kSendNotReady);

    socket.RaiseOpen();
    auto record = m_Messages.Make(Pattern(100, 2));
    // The size is cut to 60 of the 100 bytes, and just those 60 may go out: the record's size
    // decides, not the length of its data.
    record->set_Size(60);
    m_Client->Send(std::move(record));
    m_Client->Send(m_Messages.Make(Pattern(3, 3)));
    ASSERT_EQ(socket.SentMessages().size(), 2u);
    const std::vector<uint8_t> whole = Pattern(100, 2);
    EXPECT_EQ(socket.SentMessages()[0], std::vector<uint8_t>(whole.begin(), whole.begin() + 60));
    EXPECT_EQ(socket.SentMessages()[1], Pattern(3, 3));
    // The third and fourth records made. The first two were dropped, and a record must end up as
    // either dropped or completed.
    EXPECT_EQ(m_Messages.Completed(), (std::vector<int>{2, 3}));
}

// Making the socket and starting it can both fail. Either way the caller gets FAILED through the
// callback and one log line with the reason, and no exception leaves Connect().
TEST_F(WebSocketForWebGLTest, FailureToMakeOrStartTheSocketReportsFailedAndLogs) {
    for (bool failConstruction : {true, false}) {
        SCOPED_TRACE(failConstruction ? "construction" : "connect");
        TransportProbe probe;
        WebSocketForWebGL client(probe.OnConnect(), probe.OnReceive());
        LogRecorder errors(KilnEngine::LogType::Error);
        if (failConstruction)
            BrowserWebSocketHost::FailNextConstruction("no sockets today");
        else
            BrowserWebSocketHost::FailNextConnect("no sockets today");
        // The time-out of 0 would fire at the next Update() if the client still thought it was
        // connecting, which is what the last check of this loop relies on.
        client.Connect(kUrl, 0, 0);
        EXPECT_EQ(probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::FAILED});
        ASSERT_EQ(errors.Lines().size(), 1u);
        EXPECT_EQ(errors.Lines()[0].rfind(WebSocketForWebGL::kConnectInnerError, 0), 0u);
        EXPECT_NE(errors.Lines()[0].find("no sockets today"), std::string::npos);
        EXPECT_FALSE(client.Connected());
        client.Update();
        EXPECT_EQ(probe.Statuses().size(), 1u) << "no time-out after a failed start";
    }
}

// The second attempt takes over the 1000 ms as well: 7 frames of 0.125 s make 0.875 s without a
// status, and the 8th reaches 1 s.
TEST_F(WebSocketForWebGLTest, ReconnectUsesTheLastAddressAndTimeOut) {
    Connect(1000);
    m_Client->Reconnect();
    BrowserWebSocket* socket = BrowserWebSocketHost::Last();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->Address(), kUrl);
    EXPECT_EQ(BrowserWebSocketHost::CreatedCount(), 2);
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_TRUE(m_Probe.Statuses().empty());
    Frame();
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::TIMED_OUT});
}

// The status callback calls Connect() while the client is still handling the error of the old
// socket. What the handler does after the callback must therefore not touch the client's current
// socket, which is already the new one.
TEST_F(WebSocketForWebGLTest, ACallbackMayReplaceTheConnectionFromInsideAnEvent) {
    BrowserWebSocket* first = nullptr;
    // Declared before it is made, because the callback captures it by reference and calls back
    // into it.
    std::unique_ptr<WebSocketForWebGL> client;
    client = std::make_unique<WebSocketForWebGL>(
        [&](ConnectStatus status) {
            if (status == ConnectStatus::FAILED) client->Connect(kUrl, 0, 5000);
        },
        m_Probe.OnReceive());
    client->Connect(kUrl, 0, 5000);
    first = BrowserWebSocketHost::Last();
    ASSERT_NE(first, nullptr);
    first->RaiseError("refused");
    BrowserWebSocket* second = BrowserWebSocketHost::Last();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->CloseCalls(), 0) << "the error's close must not hit the new socket";
    second->RaiseOpen();
    EXPECT_TRUE(client->Connected());
}

} // namespace

// The browser WebSocket stand-in that transport tests play the browser with.

#include "platform/browser/BrowserWebSocket.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using KilnEngine::Browser::BrowserWebSocket;
using KilnEngine::Browser::BrowserWebSocketHost;
using KilnEngine::Browser::MessageEventArgs;
using KilnEngine::Browser::WebSocketState;

// BrowserWebSocketHost keeps its list of sockets, its counter and its scripted failures in static
// state, so it is reset on both sides of each test. Nothing leaks in from an earlier test or out
// to a later one.
class BrowserWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override { BrowserWebSocketHost::ResetForTests(); }
    void TearDown() override { BrowserWebSocketHost::ResetForTests(); }
};

TEST_F(BrowserWebSocketTest, HostTracksLiveSocketsAndFailsOnRequest) {
    auto first = BrowserWebSocket::Create("ws://a/");
    auto second = BrowserWebSocket::Create("wss://b/");
    EXPECT_EQ(BrowserWebSocketHost::Last(), second.get());
    // Dropping the newest socket makes Last() fall back to the one created before it.
    // CreatedCount() stays at 2 because it counts creations, not sockets still alive.
    second.reset();
    EXPECT_EQ(BrowserWebSocketHost::Last(), first.get());
    EXPECT_EQ(BrowserWebSocketHost::CreatedCount(), 2);

    // An address that is not a WebSocket one is refused with the same exception type as a scripted
    // construction failure.
    EXPECT_THROW(BrowserWebSocket::Create("http://a/"), System::ArgumentException);
    BrowserWebSocketHost::FailNextConstruction("busy");
    EXPECT_THROW(BrowserWebSocket::Create("ws://a/"), System::ArgumentException);
    EXPECT_NO_THROW(BrowserWebSocket::Create("ws://a/")) << "a failure is for the next one only";

    BrowserWebSocketHost::FailNextConnect("offline");
    EXPECT_THROW(first->ConnectAsync(), System::InvalidOperationException);
    // A failed connect leaves no mark on the socket, so the same object can try again, and the
    // scripted failure is used up by then.
    EXPECT_FALSE(first->ConnectCalled());
    first->ConnectAsync();
    EXPECT_TRUE(first->ConnectCalled());
}

TEST_F(BrowserWebSocketTest, StatesFollowTheCallsAndEventsAndSendNeedsAnOpenSocket) {
    auto socket = BrowserWebSocket::Create("ws://a/");
    socket->ConnectAsync();
    EXPECT_EQ(socket->ReadyState(), WebSocketState::Connecting);
    const uint8_t bytes[] = {1, 2, 3};
    // ConnectAsync only moves the socket to Connecting. Sending is refused until RaiseOpen plays
    // the browser's open event.
    EXPECT_THROW(socket->SendAsync(bytes, 3), System::InvalidOperationException);
    socket->RaiseOpen();
    EXPECT_EQ(socket->ReadyState(), WebSocketState::Open);
    // Sends two of the three bytes, to show that the length argument decides what is recorded and
    // not the array's size.
    socket->SendAsync(bytes, 2);
    ASSERT_EQ(socket->SentMessages().size(), 1u);
    EXPECT_EQ(socket->SentMessages()[0], (std::vector<uint8_t>{1, 2}));
    socket->CloseAsync();
    // A second close is accepted and counted, and the state stays Closing until the close event is
    // raised.
    socket->CloseAsync();
    EXPECT_EQ(socket->ReadyState(), WebSocketState::Closing);
    EXPECT_EQ(socket->CloseCalls(), 2);
    int closes = 0;
    socket->OnClose += [&](BrowserWebSocket&, const KilnEngine::Browser::CloseEventArgs& e) {
        ++closes;
        EXPECT_EQ(e.Code, 1000);
        EXPECT_TRUE(e.WasClean);
    };
    socket->RaiseClose(1000, "bye");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(socket->ReadyState(), WebSocketState::Closed);
}

// Pooled buffers are reused: a short message after a long one carries stale
// bytes past its length, so only Length() may be read; unused events count.
TEST_F(BrowserWebSocketTest, MessageBuffersArePooledAndOnlyTheValidLengthCounts) {
    auto socket = BrowserWebSocket::Create("ws://a/");
    std::vector<std::vector<uint8_t>> seen;
    std::vector<const uint8_t*> buffers;
    bool use = true;
    socket->OnMessage += [&](BrowserWebSocket&, MessageEventArgs& e) {
        // Copies the bytes inside the handler, because the buffer behind RawData() may be filled
        // again by the next message.
        seen.emplace_back(e.RawData(), e.RawData() + e.Length());
        buffers.push_back(e.RawData());
        if (use) e.Use();
    };
    socket->RaiseMessage(std::vector<uint8_t>(10, 7));
    socket->RaiseMessage({1, 2});
    // From here the handler stops calling Use(), so of the three messages only the last one counts
    // as unused.
    use = false;
    socket->RaiseMessage({3});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (std::vector<uint8_t>{1, 2}));
    // The ten-byte message's buffer comes back for the two-byte one. Had the handler read past
    // Length(), seen[1] would carry leftover sevens.
    EXPECT_EQ(buffers[0], buffers[1]);
    EXPECT_EQ(socket->UnusedMessageEvents(), 1);
}

// A handler that lets go of the last reference must not pull the socket from under the event.
TEST_F(BrowserWebSocketTest, HandlerMayDropTheSocketDuringItsOwnEvent) {
    auto socket = BrowserWebSocket::Create("ws://a/");
    // The handlers empty the shared pointer while the event is being raised, so the test raises
    // through a raw pointer. It must not be used once the raise has returned, as the socket is
    // gone by then.
    BrowserWebSocket* raw = socket.get();
    socket->OnError += [&](BrowserWebSocket&, const KilnEngine::Browser::ErrorEventArgs&) { socket.reset(); };
    socket->OnMessage += [&](BrowserWebSocket&, MessageEventArgs&) { socket.reset(); };
    raw->RaiseError("x");
    EXPECT_EQ(socket, nullptr);
    EXPECT_EQ(BrowserWebSocketHost::Last(), nullptr);

    // Repeats the check with a new socket for the message event, which also has a pooled buffer in
    // play when the handler drops the socket.
    socket = BrowserWebSocket::Create("ws://a/");
    raw = socket.get();
    socket->OnMessage += [&](BrowserWebSocket&, MessageEventArgs&) { socket.reset(); };
    raw->RaiseMessage({1, 2, 3});
    EXPECT_EQ(socket, nullptr);
}

} // namespace

// SocketClient against real loopback TCP servers.

#include "client/gameserver/transport/SocketClient.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/net/Dns.h"
#include "support/LoopbackFrameServer.h"
#include "tests/client/gameserver/transport/RecordingMessage.h"
#include "tests/client/gameserver/transport/TransportProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <span>
#include <thread>

namespace {

using KilnTests::LoopbackFrameServer;
using Networking::ConnectStatus;
using Networking::SocketClient;
using namespace TransportTests;

// Gives each test a started TCP server and an unconnected client whose two callbacks write into
// m_Probe. Records come from m_Messages, which tells completed ones from dropped ones. Tests that
// need a live connection call ConnectToServer first.
class SocketClientThreaded : public ::testing::Test {
protected:
    void SetUp() override { m_Server.Start(); }
    void TearDown() override {
        // The client goes first, while the server, the probe and the factory it may still use are
        // all alive.
        m_Client.reset();
        m_Server.Stop();
        System::Net::Dns::ResetForTests();
    }

    // An ASSERT that fails in here returns from this helper only, not from the test that called
    // it.
    void ConnectToServer() {
        m_Client->Connect("127.0.0.1", m_Server.Port(), 0);
        ASSERT_TRUE(m_Probe.WaitForStatuses(1));
        ASSERT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::CONNECTED});
        // The kernel can finish a TCP connect before the server accepts it, so the client's
        // CONNECTED alone doesn't show that the server has the connection.
        ASSERT_TRUE(m_Server.WaitForConnections(1));
        ASSERT_TRUE(m_Client->Connected());
    }

    // Declared before the client, which may still hold its records.
    MessageFactory m_Messages;
    // The client's callbacks hold the probe's address, so the probe is declared before the client
    // and destroyed after it.
    TransportProbe m_Probe;
    LoopbackFrameServer m_Server{LoopbackFrameServer::Protocol::Tcp};
    std::unique_ptr<SocketClient> m_Client =
        std::make_unique<SocketClient>(m_Probe.OnConnect(), m_Probe.OnReceive());
};

TEST_F(SocketClientThreaded, SendsEachRecordsBytesAsTheyAreAndCompletesItOnce) {
    ConnectToServer();
    std::vector<uint8_t> expected;
    for (int i = 0; i < 5; ++i) {
        // Sizes 100, 107, 114, 121 and 128, 570 bytes in all. The seeds make the records start at
        // different values (0, 31, 62, 93, 124), so swapped records show up in the comparison.
        std::vector<uint8_t> bytes = Pattern(100 + i * 7, i);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        m_Client->Send(m_Messages.Make(bytes));
    }
    // Waits for a byte total, as TCP keeps no boundary between the records.
    ASSERT_TRUE(m_Server.WaitForReceived(expected.size()));
    EXPECT_EQ(m_Server.Received(), expected);
    // The bytes can reach the server before the client has run Complete for them, so this needs
    // its own wait.
    ASSERT_TRUE(m_Messages.WaitForCompleted(5));
    EXPECT_EQ(m_Messages.Completed(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m_Messages.DroppedCount(), 0);
}

TEST_F(SocketClientThreaded, HandsOnEveryReceivedByteInOrderWhateverTheWritePieces) {
    ConnectToServer();
    const std::vector<uint8_t> bytes = Pattern(40000, 3);
    m_Server.WritePieces(bytes, {1, 2, 9, 16384, 5000});
    ASSERT_TRUE(m_Probe.WaitForReceived(bytes.size()));
    EXPECT_EQ(m_Probe.Received(), bytes);
    for (int chunk : m_Probe.Chunks()) EXPECT_LE(chunk, SocketClient::BUFFER_LENGTH);
}

// With a receive buffer source every read lands in the lent room (never
// more than it), and a source that lends nothing holds reading back until
// ResumeReceive, after which every byte still arrives in order.
TEST_F(SocketClientThreaded, ReadsIntoLentRoomAndHoldsBackWhileNoneIsLent) {
    // Smaller than the first write of 5000 bytes, which therefore takes at least five reads.
    std::vector<uint8_t> room(1000);
    std::atomic<bool> refuse{false};
    std::atomic<int> refusals{0};
    std::atomic<int> outside{0};
    const Networking::ISocketClient::ReceiveCallback record = m_Probe.OnReceive();
    // The client reads into `room`: it goes before the locals, whatever way the test ends.
    struct ClientReset {
        std::unique_ptr<SocketClient>& client;
        // A failed ASSERT leaves the test body before TearDown runs, so TearDown's reset would
        // come after `room` and the lambdas' other captures are gone. As `reset` is declared after
        // them, it is destroyed before them.
        ~ClientReset() { client.reset(); }
    } reset{m_Client};
    m_Client = std::make_unique<SocketClient>(m_Probe.OnConnect(), [&](const uint8_t* bytes, int count) {
        // Counted here and checked later on the test's thread. A chunk may end exactly at the end
        // of the room, hence > and not >=.
        if (bytes < room.data() || bytes + count > room.data() + room.size()) ++outside;
        record(bytes, count);
    });
    // Set before connecting, so the first read can already use the room. The return type is
    // spelled out because the vector and the empty braces must both become a span.
    EXPECT_TRUE(m_Client->SetReceiveBufferSource([&]() -> std::span<uint8_t> {
        if (!refuse) return room;
        ++refusals;
        return {};
    }));
    ConnectToServer();

    const std::vector<uint8_t> first = Pattern(5000, 1);
    m_Server.Write(first);
    ASSERT_TRUE(m_Probe.WaitForReceived(first.size()));
    EXPECT_EQ(outside, 0);
    for (int chunk : m_Probe.Chunks()) EXPECT_LE(chunk, static_cast<int>(room.size()));

    // Held back at the first read that finds no room: the one in flight
    // may still take the next write.
    refuse = true;
    // These ten bytes finish a read that already has its room, which makes the client ask for room
    // again and be refused.
    const std::vector<uint8_t> second = Pattern(10, 2);
    m_Server.Write(second);
    ASSERT_TRUE(Eventually([&] { return refusals.load() == 1; }));
    // Either 5000 or 5010: the refusal may come right after the first write's last chunk, or after
    // a read that was in flight took the second write.
    const size_t readBeforeHold = m_Probe.Received().size();
    const std::vector<uint8_t> third = Pattern(3000, 3);
    m_Server.Write(third);
    EXPECT_EQ(m_Probe.Received().size(), readBeforeHold) << "nothing read while held back";
    EXPECT_TRUE(m_Client->Connected());

    // Must come before ResumeReceive: a source that still refuses would raise the count to 2 and
    // leave reading held back.
    refuse = false;
    m_Client->ResumeReceive();
    std::vector<uint8_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    ASSERT_TRUE(m_Probe.WaitForReceived(all.size()));
    EXPECT_EQ(m_Probe.Received(), all);
    // Still one: the client didn't keep asking for room during the hold, but waited for
    // ResumeReceive.
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(outside, 0);
}

// With the server not reading, the kernel buffers fill and sends complete
// short; everything queued behind them, a frame larger than the send buffer
// included, must still arrive whole, in order and exactly once.
TEST_F(SocketClientThreaded, BackedUpSendsDeliverEveryFrameOnceInOrderWithOversizedFrames) {
    ConnectToServer();
    m_Server.SetReading(false);
    std::vector<uint8_t> expected;
    int count = 0;
    // `count` gives both the pattern's seed and the id the factory will assign, since each record
    // of this test is made here. The bytes are copied into `expected` before they are moved into
    // the record.
    auto send = [&](size_t size) {
        std::vector<uint8_t> bytes = Pattern(size, count++);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        m_Client->Send(m_Messages.Make(std::move(bytes)));
    };
    // Until the kernel buffers are full: records then stay queued behind a send that can't finish.
    constexpr int kBatch = 200, kMaxBatches = 100, kSettleMillis = 50;
    bool backedUp = false;
    for (int batch = 0; batch < kMaxBatches && !backedUp; ++batch) {
        // Sizes run from 1000 to 9999 and change with each record: 1000, 1977, 2954, and for count
        // 10 it is 1000 + 9770 % 9000 = 1770.
        for (int i = 0; i < kBatch; ++i) send(1000 + (static_cast<size_t>(count) * 977) % 9000);
        // If all records so far complete within the settle time, the kernel still took everything
        // and another batch follows. A timeout means that at least one record is stuck.
        backedUp = !m_Messages.WaitForCompleted(static_cast<size_t>(count), kSettleMillis);
    }
    // Reached without a backlog only after 100 batches of 200, that is 20000 records.
    ASSERT_TRUE(backedUp) << "the sends never backed up";
    // Queued while a send is in flight: one far larger than the buffer between small ones.
    send(17);
    // Five full buffers and 123 bytes more, so the frame needs several sends and doesn't end on a
    // buffer's edge.
    send(SocketClient::BUFFER_LENGTH * 5 + 123);
    send(33);
    m_Server.SetReading(true);
    ASSERT_TRUE(m_Server.WaitForReceived(expected.size(), -1, 30000));
    EXPECT_TRUE(m_Server.Received() == expected) << "bytes lost, repeated or out of order";
    ASSERT_TRUE(m_Messages.WaitForCompleted(static_cast<size_t>(count)));
    // Ids start at 0 and follow the order of the Send calls, so the expected completion order is
    // simply 0 to count - 1. A record completed twice or skipped breaks the match.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    EXPECT_EQ(m_Messages.Completed(), order);
}

TEST_F(SocketClientThreaded, FrameLargerThanTheBufferDoesNotHoldBackTheFramesBehindIt) {
    ConnectToServer();
    // Two full buffers leave a single byte over, and the small frame has to follow that byte
    // directly.
    const std::vector<uint8_t> large = Pattern(SocketClient::BUFFER_LENGTH * 2 + 1, 1);
    const std::vector<uint8_t> small = Pattern(10, 2);
    m_Client->Send(m_Messages.Make(large));
    m_Client->Send(m_Messages.Make(small));
    std::vector<uint8_t> expected = large;
    expected.insert(expected.end(), small.begin(), small.end());
    ASSERT_TRUE(m_Server.WaitForReceived(expected.size()));
    EXPECT_EQ(m_Server.Received(), expected);
    ASSERT_TRUE(m_Messages.WaitForCompleted(2));
}

TEST_F(SocketClientThreaded, RecordWhoseSizeExceedsItsBufferIsRefusedAndLaterFramesStillGo) {
    ConnectToServer();
    LogRecorder errors(KilnEngine::LogType::Error);
    // The record holds 8 bytes but claims 64, so sending by its size would read 56 bytes past the
    // end of its buffer.
    auto bad = m_Messages.Make(Pattern(8, 1));
    bad->set_Size(64);
    m_Client->Send(std::move(bad));
    const std::vector<uint8_t> good = Pattern(12, 2);
    m_Client->Send(m_Messages.Make(good));
    ASSERT_TRUE(m_Server.WaitForReceived(good.size()));
    EXPECT_EQ(m_Server.Received(), good);
    // Both records come back: the refused one is completed too, not destroyed, although none of
    // its bytes went out.
    ASSERT_TRUE(m_Messages.WaitForCompleted(2));
    EXPECT_TRUE(errors.WaitForLineStarting("SocketClient.Send, record size 64"));
}

TEST_F(SocketClientThreaded, SendWhileNotConnectedDropsTheRecordWithoutCompletingIt) {
    m_Client->Send(m_Messages.Make(Pattern(10, 0)));
    // Checked without a wait: the record must be gone by the time Send returns.
    EXPECT_EQ(m_Messages.DroppedCount(), 1);
    EXPECT_TRUE(m_Messages.Completed().empty());
}

TEST_F(SocketClientThreaded, ConnectToAClosedPortReportsFailedOnce) {
    m_Client->Connect("127.0.0.1", ClosedPort(), 0);
    ASSERT_TRUE(m_Probe.WaitForStatuses(1));
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::FAILED});
    EXPECT_FALSE(m_Client->Connected());
    // FAILED goes to the callback only; the client's own state is back at NONE.
    EXPECT_EQ(m_Client->Status(), ConnectStatus::NONE);
    // Here the timeout is the good result, so the wait is short: a second report would have 100 ms
    // to show up.
    EXPECT_FALSE(m_Probe.WaitForStatuses(2, 100));
}

// Names the resolver refuses without a query: reported on the calling thread, once.
TEST_F(SocketClientThreaded, HostWithNoAddressOrBadPortReportsFailedOnceOnTheCallingThread) {
    struct Case {
        const char* host;
        int port;
    };
    // The bad ports lie on both sides of the valid range: 70000 is above 65535 and -1 is below 0.
    for (const Case& c : {Case{"", 80}, Case{"no such host!", 80}, Case{"127.0.0.1", 70000}, Case{"127.0.0.1", -1}}) {
        SCOPED_TRACE(c.host);
        // The probe never clears its lists, so each case gets its own and must find exactly one
        // status in it.
        TransportProbe probe;
        SocketClient client(probe.OnConnect(), probe.OnReceive());
        client.Connect(c.host, c.port, 0);
        // No wait here: the report has to be made before Connect returns.
        ASSERT_EQ(probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::FAILED});
        EXPECT_EQ(probe.StatusThreads().front(), std::this_thread::get_id());
        EXPECT_FALSE(client.Connected());
    }
}

TEST_F(SocketClientThreaded, ServerDropAfterConnectIsSeenOnlyThroughConnected) {
    ConnectToServer();
    m_Server.Drop();
    // The drop causes no callback, so there is no event to wait for and the state is polled.
    ASSERT_TRUE(Eventually([&] { return !m_Client->Connected(); }));
    EXPECT_EQ(m_Probe.Statuses().size(), 1u);
    // Sends meanwhile are dropped, not queued for ever.
    m_Client->Send(m_Messages.Make(Pattern(5, 0)));
    EXPECT_EQ(m_Messages.DroppedCount(), 1);
}

TEST_F(SocketClientThreaded, CloseStopsWithoutAReportAndTheServerSeesTheClose) {
    ConnectToServer();
    m_Client->Close();
    EXPECT_FALSE(m_Client->Connected());
    EXPECT_EQ(m_Client->Status(), ConnectStatus::NONE);
    EXPECT_TRUE(m_Server.WaitForPeerClose(0));
    // The one status is the CONNECTED from ConnectToServer.
    EXPECT_EQ(m_Probe.Statuses().size(), 1u);
}

TEST_F(SocketClientThreaded, FailingReceiveCallbackStopsTheTransport) {
    ConnectToServer();
    // The exception is thrown inside the client's receive handling, which has to turn it into the
    // end of the connection.
    m_Probe.ThrowOnReceive(true);
    m_Server.Write(Pattern(10, 0));
    ASSERT_TRUE(Eventually([&] { return !m_Client->Connected(); }));
    EXPECT_TRUE(m_Server.WaitForPeerClose(0));
}

// A second Connect replaces the socket: nothing the old one still gets reaches the callbacks.
TEST_F(SocketClientThreaded, ReplacedConnectionNeverDeliversToTheNewOne) {
    ConnectToServer();
    LoopbackFrameServer second;
    second.Start();
    m_Client->Connect("127.0.0.1", second.Port(), 0);
    ASSERT_TRUE(m_Probe.WaitForStatuses(2));
    EXPECT_EQ(m_Probe.Statuses()[1], ConnectStatus::CONNECTED);
    ASSERT_TRUE(second.WaitForConnections(1));
    // Waits until the old connection is closed on the server's side. The bytes written to it next
    // would show up in the probe, ahead of or among the fresh ones, if the client still read from
    // it.
    EXPECT_TRUE(m_Server.WaitForPeerClose(0));
    m_Server.Write(Pattern(50, 9));
    const std::vector<uint8_t> fresh = Pattern(20, 4);
    second.Write(fresh);
    ASSERT_TRUE(m_Probe.WaitForReceived(fresh.size()));
    EXPECT_EQ(m_Probe.Received(), fresh);
    const std::vector<uint8_t> out = Pattern(30, 5);
    m_Client->Send(m_Messages.Make(out));
    ASSERT_TRUE(second.WaitForReceived(out.size()));
    EXPECT_EQ(second.Received(), out);
    // `second` is a local and goes before TearDown runs, so the client connected to it is
    // destroyed here first.
    m_Client.reset();
}

TEST_F(SocketClientThreaded, ReconnectIsNotImplementedAndSetConnectResultOnlyReportsFromConnecting) {
    EXPECT_THROW(m_Client->Reconnect(), System::NotImplementedException);
    // The client was never connected, yet the two calls differ: the second argument decides. With
    // NONE nothing is reported, with CONNECTING the first argument goes to the callback before the
    // call returns.
    m_Client->SetConnectResult(ConnectStatus::CONNECTED, ConnectStatus::NONE);
    EXPECT_TRUE(m_Probe.Statuses().empty());
    m_Client->SetConnectResult(ConnectStatus::FAILED, ConnectStatus::CONNECTING);
    EXPECT_EQ(m_Probe.Statuses(), std::vector<ConnectStatus>{ConnectStatus::FAILED});
}

} // namespace

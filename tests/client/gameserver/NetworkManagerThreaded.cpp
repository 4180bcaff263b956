// The game connection over its real transports against the scripted
// loopback server: statuses, sends, the stream cut across real reads,
// drops, time-outs and the length bound.

#include "GameServerTestSupport.h"

#include "client/gameserver/NetworkLink.h"
#include "support/LoopbackFrameServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace GameServerTests;
using KilnTests::LoopbackFrameServer;
using Manager::NetworkManager;
using Manager::NetworkState;

namespace {

class NetworkManagerThreaded : public GameServerTest {
protected:
    static constexpr int kFrameBudget = 2000;
    static constexpr std::chrono::milliseconds kFramePause{2};

    ~NetworkManagerThreaded() override {
        // The transport's threads go before the server does.
        if (manager) manager->Close();
    }

    bool StepUntil(const std::function<bool()>& done, int budget = kFrameBudget) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(kFramePause);
        }
        return done();
    }
    // `count` frames in real time.
    void StepPaced(int count) {
        for (int i = 0; i < count; ++i) {
            Step();
            std::this_thread::sleep_for(kFramePause);
        }
    }
    // Waits without stepping the frame (so nothing is delivered meanwhile).
    static bool WaitWithoutStepping(const std::function<bool()>& done, int millis = LoopbackFrameServer::kWaitMillis) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Connects to the server and waits for the status record.
    void ConnectTo(LoopbackFrameServer& server, NetworkManager::SocketType type) {
        manager->set_UseSocketType(type);
        if (type == NetworkManager::SocketType::LegacySocket) manager->Connect("127.0.0.1", server.Port(), 3000);
        else manager->Connect(server.Url(), 0, 3000);
        ASSERT_TRUE(StepUntil([&] { return !deliveries.empty(); }));
        ASSERT_EQ(deliveries[0], StatusOf(NetworkState::Connected));
        ASSERT_TRUE(server.WaitForHandshake());
    }
};

class NetworkManagerBothTransportsThreaded : public NetworkManagerThreaded,
                                             public ::testing::WithParamInterface<NetworkManager::SocketType> {
protected:
    LoopbackFrameServer::Protocol ServerProtocol() const {
        return GetParam() == NetworkManager::SocketType::LegacySocket ? LoopbackFrameServer::Protocol::Tcp
                                                                      : LoopbackFrameServer::Protocol::WebSocket;
    }
};

TEST_P(NetworkManagerBothTransportsThreaded, FramesCutAcrossReadsArriveWholeAndInOrder) {
    LoopbackFrameServer server(ServerProtocol());
    server.Start();
    ConnectTo(server, GetParam());

    const Bytes a = ServerFrame(0, 11, 0, Text("first"));
    const Bytes b = ServerFrame(2, 12, 3, Bytes(3000, 0x42));
    const Bytes c = ServerFrame(0, 13, 0, {});
    Bytes payload(20000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
    const Bytes d = GzipServerFrame(0, 14, 0, payload);
    const Bytes all = Concat({a, b, c, d});
    // A header split in two, two frames and a half, then the rest.
    server.WritePieces(all, {5, a.size() - 5 + b.size() + c.size() + 10});
    ASSERT_TRUE(StepUntil([&] { return FramesOnly().size() == 4; }));
    EXPECT_EQ(FramesOnly(), (std::vector<Delivery>{FrameOf(0, 11, 0, Text("first")), FrameOf(2, 12, 3, Bytes(3000, 0x42)),
                                                  FrameOf(0, 13, 0, {}), FrameOf(1, 14, 0, payload)}));
    EXPECT_TRUE(manager->Connected());
}

TEST_P(NetworkManagerBothTransportsThreaded, SentFramesReachTheServerWholeAndInOrder) {
    LoopbackFrameServer server(ServerProtocol());
    server.Start();
    ConnectTo(server, GetParam());

    Bytes expected;
    // Small frames and one larger than both transports' send buffers.
    const Bytes big(20000, 0x77);
    for (int i = 0; i < 5; ++i) {
        const Bytes payload = i == 2 ? big : Text("msg" + std::to_string(i));
        manager->Send(static_cast<uint8_t>(i), static_cast<uint16_t>(100 + i), payload);
        Bytes frame(7 + payload.size());
        Networking::Converter::WriteInt32(frame.data(), static_cast<int32_t>(frame.size()));
        frame[4] = static_cast<uint8_t>(i);
        Networking::Converter::WriteUInt16(frame.data() + 5, static_cast<uint16_t>(100 + i));
        std::copy(payload.begin(), payload.end(), frame.begin() + 7);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(server.WaitForReceived(expected.size()));
    EXPECT_EQ(server.Received(), expected);
    EXPECT_TRUE(StepUntil([&] { return manager->Channel()->IdleSending() >= 1; })) << "records return to their pool";
}

TEST_P(NetworkManagerBothTransportsThreaded, ServerDropAfterConnectGivesNoRecordOnlyConnectedFalse) {
    LoopbackFrameServer server(ServerProtocol());
    server.Start();
    ConnectTo(server, GetParam());
    server.Drop();
    ASSERT_TRUE(StepUntil([&] { return !manager->Connected(); }));
    manager->Send(0, 1, Text("into the void"));
    Step(5);
    EXPECT_EQ(deliveries, std::vector<Delivery>{StatusOf(NetworkState::Connected)});
    EXPECT_TRUE(server.Received().empty());
}

TEST_P(NetworkManagerBothTransportsThreaded, LengthOutsideTheBoundClosesTheConnection) {
    LoopbackFrameServer server(ServerProtocol());
    server.Start();
    manager->set_MaxFrameLength(1 << 16);
    ConnectTo(server, GetParam());
    Bytes huge(12, 0);
    Networking::Converter::WriteInt32(huge.data(), (1 << 16) + 1);
    server.Write(Concat({ServerFrame(0, 1, 0, Text("fine")), huge}));
    ASSERT_TRUE(StepUntil([&] { return !manager->Connected(); }));
    EXPECT_TRUE(server.WaitForPeerClose());
    EXPECT_EQ(deliveries, (std::vector<Delivery>{StatusOf(NetworkState::Connected), FrameOf(0, 1, 0, Text("fine"))}));
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "NetworkManager.OnDecode> frame length 65537"), 1u);
}

TEST_P(NetworkManagerBothTransportsThreaded, ConnectAgainStartsAFreshConnection) {
    LoopbackFrameServer server(ServerProtocol());
    server.Start();
    ConnectTo(server, GetParam());
    server.Write(Slice(ServerFrame(0, 1, 0, Text("never finished")), 0, 12));
    Step(3);
    deliveries.clear();
    ConnectTo(server, GetParam());
    ASSERT_TRUE(server.WaitForConnections(2));
    server.Write(ServerFrame(0, 2, 0, Text("second")));
    ASSERT_TRUE(StepUntil([&] { return FramesOnly().size() == 1; }));
    EXPECT_EQ(FramesOnly()[0], FrameOf(0, 2, 0, Text("second")));
    EXPECT_TRUE(server.WaitForPeerClose(0)) << "the first connection was closed";
}

// A server far faster than a main thread that does not step: the transport
// stops reading at the link's bound (the rest waits in the sockets and the
// server's queue); stepping then delivers every frame once, in order.
TEST_P(NetworkManagerBothTransportsThreaded, AFloodIsHeldBackAtTheBoundAndDeliveredWholeOnceStepped) {
    constexpr int kFrames = 4000;
    constexpr size_t kMessageBytes = 65536;
    Bytes flood;
    std::vector<Delivery> expected;
    for (int i = 0; i < kFrames; ++i) {
        Bytes payload(1000 + i % 7, static_cast<uint8_t>(i));
        Networking::Converter::WriteInt32(payload.data(), i);
        const Bytes frame = ServerFrame(0, static_cast<uint16_t>(i), 0, payload);
        flood.insert(flood.end(), frame.begin(), frame.end());
        expected.push_back(FrameOf(0, i, 0, payload));
    }
    std::atomic<bool> sent{false};
    LoopbackFrameServer server(ServerProtocol());
    // Queued on the server's own thread once the client speaks, so no write
    // of the test waits on a full socket.
    server.SetDataHandler([&](LoopbackFrameServer& self, int connection, const uint8_t*, size_t) {
        if (sent.exchange(true)) return;
        for (size_t at = 0; at < flood.size(); at += kMessageBytes) self.Write(Slice(flood, at, at + kMessageBytes), connection);
    });
    server.Start();
    ConnectTo(server, GetParam());
    manager->Send(0, 1, Text("go"));

    const size_t bound = Manager::NetworkLink::kMaxRecordsInFlight;
    ASSERT_TRUE(WaitWithoutStepping([&] { return manager->Link()->RecordsInFlight() >= bound; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Only a step hands records back, so the count has only grown: this is its highest.
    EXPECT_EQ(manager->Link()->RecordsInFlight(), bound);
    EXPECT_EQ(manager->PendingRecords(), bound);
    EXPECT_TRUE(FramesOnly().empty());

    size_t highest = 0;
    ASSERT_TRUE(StepUntil([&] {
        highest = std::max(highest, manager->Link()->RecordsInFlight());
        return FramesOnly().size() >= static_cast<size_t>(kFrames);
    }));
    EXPECT_LE(highest, bound);
    const std::vector<Delivery> frames = FramesOnly();
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], expected[i]) << "frame " << i;
    EXPECT_TRUE(manager->Connected());
}

INSTANTIATE_TEST_SUITE_P(Transports, NetworkManagerBothTransportsThreaded,
                         ::testing::Values(NetworkManager::SocketType::LegacySocket,
                                           NetworkManager::SocketType::WebSocket),
                         [](const ::testing::TestParamInfo<NetworkManager::SocketType>& info) {
                             return std::string(Networking::SocketTypeName(info.param));
                         });

TEST_F(NetworkManagerThreaded, ConnectFailureOnAClosedPortGivesExactlyOneDisconnectedRecord) {
    uint16_t closedPort = 0;
    {
        LoopbackFrameServer probe;
        probe.Start();
        closedPort = probe.Port();
    }
    manager->Connect("127.0.0.1", closedPort, 1000);
    ASSERT_TRUE(StepUntil([&] { return !deliveries.empty(); }));
    Step(20);
    EXPECT_EQ(deliveries, std::vector<Delivery>{StatusOf(NetworkState::Disconnected)});
    EXPECT_FALSE(manager->Connected());
}

TEST_F(NetworkManagerThreaded, UnresolvableHostGivesOneDisconnectedRecord) {
    manager->Connect("no-such-host.invalid", 7000, 1000);
    ASSERT_TRUE(StepUntil([&] { return !deliveries.empty(); }));
    Step(5);
    EXPECT_EQ(deliveries, std::vector<Delivery>{StatusOf(NetworkState::Disconnected)});
}

TEST_F(NetworkManagerThreaded, WebSocketConnectTimeOutGivesOneDisconnectedRecord) {
    LoopbackFrameServer server(LoopbackFrameServer::Protocol::WebSocket);
    server.SetStallHandshake(true);
    server.Start();
    manager->set_UseSocketType(NetworkManager::SocketType::WebSocket);
    manager->Connect(server.Url(), 0, 200);
    ASSERT_TRUE(StepUntil([&] { return !deliveries.empty(); }));
    EXPECT_EQ(deliveries, std::vector<Delivery>{StatusOf(NetworkState::Disconnected)});
    // Opening after the time-out was reported leaves it closed, with no second record.
    server.ReleaseHandshake();
    Step(30);
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(manager->Connected());
}

// Reconnect replaces the WebSocket's client under the same link. The old
// client's read is still pending while its close waits for an answer; bytes
// it gets then belong to the connection the game left, never to the new one.
TEST_F(NetworkManagerThreaded, WebSocketReconnectNeverHandsTheOldClientsLastReadToTheNewConnection) {
    LoopbackFrameServer server(LoopbackFrameServer::Protocol::WebSocket);
    server.Start();
    ConnectTo(server, NetworkManager::SocketType::WebSocket);
    // The server reads no further once this arrives, so it never answers the first client's close.
    server.SetReading(false);
    const Bytes park = Text("park the server's reading");
    manager->Send(0, 1, park);
    ASSERT_TRUE(server.WaitForReceived(7 + park.size(), 0));

    manager->Reconnect();
    ASSERT_TRUE(StepUntil([&] { return deliveries.size() == 2; }));
    ASSERT_EQ(deliveries[1], StatusOf(NetworkState::Connected));
    ASSERT_TRUE(server.WaitForHandshake(1));
    server.Write(ServerFrame(0, 66, 0, Text("stale")), 0);
    // Time for the first client's read to come back with it.
    StepPaced(50);
    server.Write(ServerFrame(0, 77, 0, Text("fresh")), 1);
    ASSERT_TRUE(StepUntil([&] { return !FramesOnly().empty(); }));
    StepPaced(5);
    EXPECT_EQ(deliveries, (std::vector<Delivery>{StatusOf(NetworkState::Connected), StatusOf(NetworkState::Connected),
                                                 FrameOf(0, 77, 0, Text("fresh"))}));
}

TEST_F(NetworkManagerThreaded, EchoThroughTheHeartbeatIsTimedOnTheRealPath) {
    LoopbackFrameServer server;
    // Answers every heartbeat request (opcode 5) with a reply (opcode 6).
    server.SetDataHandler([](LoopbackFrameServer& self, int connection, const uint8_t* data, size_t size) {
        for (size_t at = 0; at + 7 <= size; at += 7)
            if (Networking::Converter::ReadUInt16(data + at + 5) == 5) self.Write(ServerFrame(0, 6, 0, {}), connection);
    });
    server.Start();
    manager->set_HEARTBEAT_C_CODE(5);
    manager->set_HEARTBEAT_S_CODE(6);
    ConnectTo(server, NetworkManager::SocketType::LegacySocket);
    manager->Send(0, 5, {});
    ASSERT_TRUE(StepUntil([&] { return FramesOnly().size() == 1; }));
    EXPECT_EQ(manager->Channel()->Heartbeat().HeartbeatTimes(), 1);
    EXPECT_EQ(FramesOnly()[0].opcode, 6);
}

} // namespace

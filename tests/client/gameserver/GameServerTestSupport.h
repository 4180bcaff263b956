#pragma once
// Shared pieces of the game connection tests: frame builders for both
// directions, a recorder for the Lua receive callback, a scripted transport
// the test drives by hand, and a fixture with a clean engine on a fake
// clock and the connection on the "Manager" object.

#include "client/gameserver/Converter.h"
#include "client/gameserver/NetworkManager.h"
#include "client/gameserver/seams/DebugInfoShowerNetMgr.h"
#include "client/gameserver/seams/RecvCallbackRelease.h"
#include "client/gameserver/transport/ISocketClient.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/zipping/GZipCodec.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace GameServerTests {

using Bytes = std::vector<uint8_t>;

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Server to client: length, check code, opcode, error code, payload.
inline Bytes ServerFrame(uint8_t chkCode, uint16_t opcode, uint16_t errCode, const Bytes& payload) {
    Bytes frame(9 + payload.size());
    Networking::Converter::WriteInt32(frame.data(), static_cast<int32_t>(frame.size()));
    frame[4] = chkCode;
    Networking::Converter::WriteUInt16(frame.data() + 5, opcode);
    Networking::Converter::WriteUInt16(frame.data() + 7, errCode);
    std::copy(payload.begin(), payload.end(), frame.begin() + 9);
    return frame;
}

// The same with the payload gzipped and bit 0 of the check code set.
inline Bytes GzipServerFrame(uint8_t chkCode, uint16_t opcode, uint16_t errCode, const Bytes& payload) {
    return ServerFrame(static_cast<uint8_t>(chkCode | 1), opcode, errCode, Zipping::GZipCodec::Compress(payload));
}

// Old replay layout: 16-bit length, check code, opcode, error code, payload.
inline Bytes LegacyFrame(uint8_t chkCode, uint16_t opcode, uint16_t errCode, const Bytes& payload) {
    Bytes frame(7 + payload.size());
    Networking::Converter::WriteUInt16(frame.data(), static_cast<uint16_t>(frame.size()));
    frame[2] = chkCode;
    Networking::Converter::WriteUInt16(frame.data() + 3, opcode);
    Networking::Converter::WriteUInt16(frame.data() + 5, errCode);
    std::copy(payload.begin(), payload.end(), frame.begin() + 7);
    return frame;
}

// Bytes [from, to) of `all`; to the end when `to` is left out.
inline Bytes Slice(const Bytes& all, size_t from, size_t to = SIZE_MAX) {
    to = std::min(to, all.size());
    return Bytes(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// What one delivery gave the receive callback.
struct Delivery {
    int32_t state = -1;
    uint8_t chkCode = 0;
    int32_t opcode = 0;
    int32_t errCode = 0;
    Bytes payload;
    int frame = 0;

    bool operator==(const Delivery& other) const {
        return state == other.state && chkCode == other.chkCode && opcode == other.opcode &&
               errCode == other.errCode && payload == other.payload;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Delivery& d) {
    return out << "{state " << d.state << ", chk " << int(d.chkCode) << ", op " << d.opcode << ", err " << d.errCode
               << ", " << d.payload.size() << " bytes}";
}

inline Delivery FrameOf(uint8_t chkCode, int32_t opcode, int32_t errCode, const Bytes& payload) {
    return Delivery{Manager::NetworkState::Received, chkCode, opcode, errCode, payload};
}
inline Delivery StatusOf(int32_t state) { return Delivery{state, 0, -1, 0, {}}; }

// A transport the test drives: it records what the connection does and
// hands the test its two callbacks.
class FakeSocketClient final : public Networking::ISocketClient {
public:
    struct Log {
        int connects = 0;
        int closes = 0;
        int reconnects = 0;
        int updates = 0;
        std::string host;
        int port = 0;
        int timeoutMillis = 0;
        std::vector<Bytes> sent;
        // Runs inside Send, as a reply racing back on a fast link would.
        std::function<void(FakeSocketClient& client, const Bytes& frame)> answer;
        // Transports made from now on read into the room the connection
        // lends, as the TCP transport does, instead of handing over their own bytes.
        bool lend = false;
        // Times no room was lent, and ResumeReceive calls.
        int refusals = 0;
        int resumes = 0;
    };

    FakeSocketClient(ConnectCallback onConnect, ReceiveCallback onReceive, std::shared_ptr<Log> log)
        : m_OnConnect(std::move(onConnect)), m_OnReceive(std::move(onReceive)), m_Log(std::move(log)) {}

    void Close() override {
        ++m_Log->closes;
        m_Connected = false;
    }
    void Connect(const std::string& host, int port, int timeoutMillis) override {
        ++m_Log->connects;
        m_Log->host = host;
        m_Log->port = port;
        m_Log->timeoutMillis = timeoutMillis;
    }
    bool Connected() override { return m_Connected; }
    void Reconnect() override { ++m_Log->reconnects; }
    void Send(std::unique_ptr<Networking::IMessageData> data) override {
        m_Log->sent.emplace_back(data->Buffer().begin(), data->Buffer().begin() + data->Size());
        Networking::CompleteMessage(std::move(data));
        if (m_Log->answer) m_Log->answer(*this, m_Log->sent.back());
    }
    void Update() override { ++m_Log->updates; }
    bool SetReceiveBufferSource(ReceiveBufferSource source) override {
        if (!m_Log->lend) return false;
        m_Source = std::move(source);
        return true;
    }
    void ResumeReceive() override {
        ++m_Log->resumes;
        m_Waiting = false;
        ReadHeld();
    }

    // --- the test's side ---
    void Report(Networking::ConnectStatus status) {
        m_Connected = status == Networking::ConnectStatus::CONNECTED;
        m_OnConnect(status);
    }
    // One read of `chunk` (reads of at most the lent room when lending;
    // held back while none is lent).
    void Deliver(const Bytes& chunk) {
        if (!m_Source) {
            m_OnReceive(chunk.data(), static_cast<int>(chunk.size()));
            return;
        }
        m_Held.insert(m_Held.end(), chunk.begin(), chunk.end());
        // Held back: no read until resumed.
        if (!m_Waiting) ReadHeld();
    }
    void Drop() { m_Connected = false; }
    // Bytes "in the socket" that no read took yet.
    size_t HeldBytes() const { return m_Held.size(); }

    ConnectCallback m_OnConnect;
    ReceiveCallback m_OnReceive;

private:
    void ReadHeld() {
        while (!m_Held.empty()) {
            const std::span<uint8_t> room = m_Source();
            if (room.empty()) {
                ++m_Log->refusals;
                m_Waiting = true;
                return;
            }
            const size_t count = std::min(room.size(), m_Held.size());
            std::copy(m_Held.begin(), m_Held.begin() + static_cast<std::ptrdiff_t>(count), room.begin());
            m_Held.erase(m_Held.begin(), m_Held.begin() + static_cast<std::ptrdiff_t>(count));
            m_OnReceive(room.data(), static_cast<int>(count));
        }
    }

    std::shared_ptr<Log> m_Log;
    bool m_Connected = false;
    ReceiveBufferSource m_Source;
    Bytes m_Held;
    bool m_Waiting = false;
};

inline void ResetGameServerStatics() {
    ManagerBuilder::ResetForTests();
    DelegateManager::ResetForTests();
    Foundation::Seams::CatchLog::Reset();
    Manager::DebugInfoShowerNetMgr::Reset();
    Manager::RecvCallbackRelease::Reset();
    KilnEngine::Application::ResetForTests();
}

// A clean engine on a fake clock, the connection on the "Manager" object and
// its receive callback recording every delivery with the frame it came in.
class GameServerTest : public ::testing::Test {
protected:
    GameServerTest() {
        ResetGameServerStatics();
        manager = ManagerBuilder::Get<Manager::NetworkManager>();
        manager->m_OnRecv = Recorder();
    }
    ~GameServerTest() override {
        if (manager) KilnEngine::Object::DestroyImmediate(manager);
        ResetGameServerStatics();
    }

    Manager::OnRecvDelegate Recorder() {
        Manager::OnRecvDelegate callback;
        static_cast<System::Delegate<void(int32_t, uint8_t, int32_t, int32_t, Networking::ByteBufferView)>&>(callback) =
            [this](int32_t state, uint8_t chk, int32_t opcode, int32_t err, Networking::ByteBufferView payload) {
                const auto bytes = payload.Bytes();
                deliveries.push_back(Delivery{state, chk, opcode, err, Bytes(bytes.begin(), bytes.end()), frameNumber});
            };
        return callback;
    }

    // Puts scripted transports in; `fakes` holds the ones made so far.
    void UseFakeTransports() {
        manager->set_ClientFactory([this](Manager::NetworkManager::SocketType type,
                                          Networking::ISocketClient::ConnectCallback onConnect,
                                          Networking::ISocketClient::ReceiveCallback onReceive)
                                       -> std::unique_ptr<Networking::ISocketClient> {
            madeTypes.push_back(type);
            auto client = std::make_unique<FakeSocketClient>(std::move(onConnect), std::move(onReceive), log);
            fakes.push_back(client.get());
            return client;
        });
    }
    // Connects through a scripted transport that reports CONNECTED.
    FakeSocketClient& ConnectFake() {
        manager->Connect("game.example", 7000, 3000);
        FakeSocketClient& fake = *fakes.back();
        fake.Report(Networking::ConnectStatus::CONNECTED);
        return fake;
    }
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ++frameNumber;
            frames.Step();
        }
    }
    // The deliveries without the status records.
    std::vector<Delivery> FramesOnly() const {
        std::vector<Delivery> only;
        for (const Delivery& d : deliveries)
            if (d.state == Manager::NetworkState::Received) only.push_back(d);
        return only;
    }

    KilnEngine::FrameDriver frames;
    KilnEngine::LogCapture capture;
    KilnEngine::Ref<Manager::NetworkManager> manager;
    std::vector<Delivery> deliveries;
    int frameNumber = 0;
    std::shared_ptr<FakeSocketClient::Log> log = std::make_shared<FakeSocketClient::Log>();
    std::vector<FakeSocketClient*> fakes;
    std::vector<Manager::NetworkManager::SocketType> madeTypes;
};

} // namespace GameServerTests

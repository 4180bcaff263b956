#pragma once
// Manager.NetworkManager: the Lua game's connection to the game server, a
// component on the persistent "Manager" object.
//
// The game picks a transport (UseSocketType), sets the heartbeat opcodes
// and its receive callback, connects, and sends (check code, opcode,
// payload). Frames go out big-endian as length (payload + 7), check code,
// opcode, payload; incoming bytes are cut into frames of length, check code
// (bit 0: gzip payload), opcode, error code, payload on the transport's
// thread and queued. Each frame the component hands every queued record, in
// order, to the receive callback as (state, check code, opcode, error code,
// payload): state 2 for a frame, 0 or 1 for the outcome of a connection
// attempt (opcode -1). A drop after connecting produces no record: the game
// sees it through Connected(), messages sent meanwhile are dropped and
// nothing reconnects by itself. It also raises onValueChanged whenever the
// device's internet reachability changes.
//
// Connect replaces the receive queue and stream and gives the transport a
// fresh receiving link, so a transport thread of an earlier connection can
// never reach the new one (the old transport is closed and let go first;
// its type is kept, as when it is reused). Records carry the generation of
// the link that cut them, and a record of any link but the newest is never
// delivered. Every transport is held back at the link's bound of records
// in flight while the main thread has not delivered them. A frame length below 9 or above
// MaxFrameLength (16 MiB unless set), or a damaged or oversized gzip
// payload, closes the connection with an error log and no status record.
//
// Main thread, except what the transports' threads run (the link and the
// channel, which are safe for them).

#include "client/gameserver/ByteBufferView.h"
#include "client/gameserver/NetworkChannel.h"
#include "client/gameserver/NetworkEvent.h"
#include "client/gameserver/NetworkLink.h"
#include "client/gameserver/NetworkState.h"
#include "client/gameserver/OnRecvDelegate.h"
#include "client/gameserver/PayloadInflater.h"
#include "client/gameserver/ReceivedData.h"
#include "client/gameserver/SendingData.h"
#include "client/gameserver/SocketType.h"
#include "client/gameserver/transport/ISocketClient.h"
#include "kiln/engine/MonoBehaviour.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Manager {

class NetworkManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.NetworkManager";
    static constexpr int32_t RECV_HEADER_LENGTH = NetworkChannel::RECV_HEADER_LENGTH;
    static constexpr int32_t SEND_HEADER_LENGTH = 7;
    static constexpr int32_t DEFAULT_MAX_FRAME_LENGTH = NetworkChannel::DEFAULT_MAX_FRAME_LENGTH;
    // Delivered records go back to their link in batches of this many.
    static constexpr size_t kRecycleBatch = 16;

    static constexpr const char* kNoTransport = "NetworkManager.Connect> no transport for socket type {0}";
    static constexpr const char* kDestroyFailed = "NetworkManager.OnDestroy> {0}";
    static constexpr const char* kBadRange = "NetworkManager.Recv> frame of {0} bytes at {1} outside a buffer of {2} bytes";
    static constexpr const char* kTooLargeToSend = "NetworkManager.Send> payload of {0} bytes does not fit a frame";

    using SocketType = Networking::SocketType;
    using ReceivedData = Manager::ReceivedData;
    using SendingData = Manager::SendingData;
    using NetworkEvent = Manager::NetworkEvent;
    using OnRecvDelegate = Manager::OnRecvDelegate;

    // Makes the transport of a type with the two callbacks; null for a type
    // it doesn't know. Tests put their own transports in through it.
    using ClientFactory = std::function<std::unique_ptr<Networking::ISocketClient>(
        SocketType type, Networking::ISocketClient::ConnectCallback onConnect,
        Networking::ISocketClient::ReceiveCallback onReceive)>;

    NetworkManager();
    ~NetworkManager() override;

    // --- the Lua game's operations ---
    void Connect(const std::string& host, int port, int timeoutMillis);
    void Close();
    bool Connected();
    void Reconnect();
    // Dropped (and the outstanding heartbeat forgotten) while not connected.
    // System::ArgumentOutOfRangeException for a payload no frame can hold.
    void Send(uint8_t chkCode, uint16_t opcode, std::span<const uint8_t> pbData);
    // One whole server-to-client frame of `length` bytes at `offset`, queued
    // like a received one. System::ArgumentOutOfRangeException for a range
    // outside the buffer or shorter than a header;
    // System::IO::InvalidDataException for a damaged gzip payload.
    void Recv(std::span<const uint8_t> buffer, int offset, int length);
    // The same for a frame of the old replay layout (16-bit length, check
    // code, opcode, error code, payload; at least 7 bytes).
    void RecvLegacyFrame(std::span<const uint8_t> buffer, int offset, int length);
    // Gunzips the whole array; System::IO::InvalidDataException for damaged
    // input or a result beyond DEFAULT_MAX_FRAME_LENGTH.
    static std::vector<uint8_t> DecompressLuaBytes(std::span<const uint8_t> buffer);
    // Gunzips `count` bytes from `index` into a new array.
    static std::vector<uint8_t> Decompress(std::span<const uint8_t> buffer, int index, int count,
                                           size_t maxOutputBytes = DEFAULT_MAX_FRAME_LENGTH);
    void ResetHeartbeatRecord();

    // --- fields and properties ---
    int16_t HEARTBEAT_C_CODE() const noexcept { return m_Channel->Heartbeat().ClientCode(); }
    void set_HEARTBEAT_C_CODE(int16_t code) noexcept { m_Channel->Heartbeat().SetClientCode(code); }
    int16_t HEARTBEAT_S_CODE() const noexcept { return m_Channel->Heartbeat().ServerCode(); }
    void set_HEARTBEAT_S_CODE(int16_t code) noexcept { m_Channel->Heartbeat().SetServerCode(code); }
    // Read only when no transport exists.
    SocketType UseSocketType() const noexcept { return m_UseSocketType; }
    void set_UseSocketType(SocketType type) noexcept { m_UseSocketType = type; }
    const std::shared_ptr<NetworkEvent>& onValueChanged() const noexcept { return m_OnValueChanged; }
    void set_onValueChanged(std::shared_ptr<NetworkEvent> event) { m_OnValueChanged = std::move(event); }
    // Writing it first lets go of the Lua function behind the previous one;
    // writing m_OnRecv directly does not.
    const OnRecvDelegate& onRecv() const noexcept { return m_OnRecv; }
    void set_onRecv(OnRecvDelegate callback);
    int32_t MaxHeartBeatDurationMs() const { return m_Channel->Heartbeat().MaxHeartBeatDurationMs(); }
    int32_t MinHeartBeatDurationMs() const { return m_Channel->Heartbeat().MinHeartBeatDurationMs(); }
    int32_t AvgHeartBeatDurationMs() const { return m_Channel->Heartbeat().AvgHeartBeatDurationMs(); }
    int32_t HeartBeatDurationMs() const { return m_Channel->Heartbeat().HeartBeatDurationMs(); }
    int32_t MaxFrameLength() const noexcept { return m_Channel->MaxFrameLength(); }
    // At least RECV_HEADER_LENGTH; read by transport threads as they cut.
    void set_MaxFrameLength(int32_t length) noexcept { m_Channel->SetMaxFrameLength(length); }

    // The Lua receive callback.
    OnRecvDelegate m_OnRecv;

    // --- internal ---
    // The transport, made of UseSocketType when absent (null for a type
    // without one).
    Networking::ISocketClient* Client();
    void set_ClientFactory(ClientFactory factory) { m_ClientFactory = std::move(factory); }
    // The transports of the three types.
    static std::unique_ptr<Networking::ISocketClient> MakeClient(SocketType type,
                                                                 Networking::ISocketClient::ConnectCallback onConnect,
                                                                 Networking::ISocketClient::ReceiveCallback onReceive);
    const std::shared_ptr<NetworkChannel>& Channel() const noexcept { return m_Channel; }
    // Records waiting for the per-frame step (a snapshot).
    size_t PendingRecords() const { return m_RecvQueue->Count() + (m_Delivering.size() - m_DeliverAt); }
    // Bytes of an incomplete frame waiting for more (a snapshot).
    size_t PendingStreamBytes() const { return m_Link ? m_Link->PendingBytes() : 0; }
    // The current transport's receiving end; null without a transport.
    const NetworkLink* Link() const noexcept { return m_Link.get(); }

    // --- engine hooks ---
    void Awake() override;
    // The per-frame step: the transport's Update, reachability, delivery.
    void Update() override;
    void OnDestroy() override;

private:
    // Makes the transport of `type` over a fresh link; false without one.
    bool MakeTransport(SocketType type);
    // Closes and lets go of the transport and its link.
    void DropTransport();
    // Puts what is still queued, and what is left of a delivery, back into the pool.
    void ReturnQueued(RecvQueue& queue);
    void ReturnUndelivered();
    void CheckReachability();
    // Hands every queued record to the receive callback.
    void Deliver();
    // The frames of a run record from the m_FrameAt-th on.
    void DeliverRun(const ReceivedData& data, uint64_t generation);
    // One call of the receive callback (if set) with the payload lent.
    void Offer(int32_t state, uint8_t chkCode, int32_t opcode, int32_t errCode, const uint8_t* payload, int32_t size);
    // A delivered record back: to its link for reuse, else through Complete.
    void Release(std::unique_ptr<ReceivedData> data);
    void FlushDelivered();

    std::shared_ptr<NetworkChannel> m_Channel;
    std::shared_ptr<RecvQueue> m_RecvQueue;
    // The records of the delivery in progress, from m_DeliverAt on; what a
    // failed callback left over goes out first in the next frame.
    RecvQueue::Records m_Delivering;
    size_t m_DeliverAt = 0;
    // The next frame of the run record being delivered.
    size_t m_FrameAt = 0;
    // Moves on whenever undelivered records are dropped (a Connect).
    uint64_t m_DeliveryGeneration = 0;
    // The newest link's generation (the links made so far).
    uint64_t m_LinkGeneration = 0;
    // Delivered records of the current link, handed back in batches.
    RecvQueue::Records m_Delivered;
    std::shared_ptr<NetworkLink> m_Link;
    std::unique_ptr<Networking::ISocketClient> m_Client;
    SocketType m_ClientType = SocketType::LegacySocket;
    ClientFactory m_ClientFactory;
    // For frames handed in on the main thread (Lua, the replay).
    PayloadInflater m_Inflater;
    int32_t m_InternetReachability = 0;
    Networking::ByteBufferView m_CachedBuffer;
    // The receive callback as last called (see Offer).
    OnRecvDelegate m_CallingOnRecv;
    SocketType m_UseSocketType = SocketType::LegacySocket;
    std::shared_ptr<NetworkEvent> m_OnValueChanged;
};

} // namespace Manager

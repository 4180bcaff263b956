#pragma once
// NetworkChannel: what the game connection shares with its transports'
// threads: the two record pools, the heartbeat record and the frame-size
// bound, and the step that turns one server frame into a queued record.
// Held by shared_ptr, so a transport thread finishing late never reaches a
// freed manager. Every member is safe from any thread.
//
// Pooled records return to their pool through their Complete callback,
// which holds the channel weakly: a record completed after the channel is
// gone is just destroyed. A record is cleared when it goes back, so a reused
// one starts out like a fresh one (its grown buffer kept).

#include "client/gameserver/HeartbeatRecord.h"
#include "client/gameserver/PayloadInflater.h"
#include "client/gameserver/ReceivedData.h"
#include "client/gameserver/SendingData.h"
#include "client/gameserver/transport/ConnectStatus.h"
#include "foundation/pool/ObjectPool.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Manager {

class NetworkChannel {
public:
    static constexpr int32_t POOL_CAPACITY = 100;
    // Server-to-client header: length, check code, opcode, error code.
    static constexpr int32_t RECV_HEADER_LENGTH = 9;
    // Old replay layout: 16-bit length, check code, opcode, error code.
    static constexpr int32_t LEGACY_HEADER_LENGTH = 7;
    static constexpr int32_t DEFAULT_MAX_FRAME_LENGTH = 16 * 1024 * 1024;
    // Bit 0 of the check code: the payload is gzip.
    static constexpr uint8_t GZIP_FLAG = 0x01;

    static std::shared_ptr<NetworkChannel> Create();

    NetworkChannel(const NetworkChannel&) = delete;
    NetworkChannel& operator=(const NetworkChannel&) = delete;

    // A cleared record (reused, or new with its initial buffer).
    std::unique_ptr<ReceivedData> TakeReceived() { return m_ReceivedDataPool.Get(); }
    std::unique_ptr<SendingData> TakeSending() { return m_SendingDataDataPool.Get(); }
    // Back to the pool; records of another type are dropped.
    void OnRecvComplete(std::unique_ptr<Networking::IMessageData> data);
    void OnSendComplete(std::unique_ptr<Networking::IMessageData> data);
    size_t IdleReceived() const { return m_ReceivedDataPool.IdleCount(); }
    size_t IdleSending() const { return m_SendingDataDataPool.IdleCount(); }

    HeartbeatRecord& Heartbeat() noexcept { return m_Heartbeat; }

    // Largest frame (and largest gunzipped payload) accepted; at least a bare
    // header's length.
    int32_t MaxFrameLength() const noexcept { return m_MaxFrameLength.load(std::memory_order_relaxed); }
    void SetMaxFrameLength(int32_t length) noexcept;

    // The record of one whole server-to-client frame of `length` bytes at
    // `frame` (length at least RECV_HEADER_LENGTH, the caller checked): state
    // Received, its fields, the payload (gunzipped when flagged) at the start
    // of the buffer; times a heartbeat reply. Throws
    // System::IO::InvalidDataException for a damaged or oversized gzip
    // payload (the record goes back to its pool).
    std::unique_ptr<ReceivedData> MakeFrameRecord(const uint8_t* frame, int32_t length, PayloadInflater& inflater);
    // The same into a record the caller holds (and keeps when it throws).
    void FillFrameRecord(ReceivedData& data, const uint8_t* frame, int32_t length, PayloadInflater& inflater);
    // The same for the old replay layout (length at least LEGACY_HEADER_LENGTH).
    std::unique_ptr<ReceivedData> MakeLegacyFrameRecord(const uint8_t* frame, int32_t length,
                                                        PayloadInflater& inflater);
    // Connected for CONNECTED, Disconnected for any other status; opcode -1.
    std::unique_ptr<ReceivedData> MakeStatusRecord(Networking::ConnectStatus status);
    static void FillStatusRecord(ReceivedData& data, Networking::ConnectStatus status);
    // Records of each kind made so far (not reused ones).
    int64_t ReceivedMade() const noexcept { return m_ReceivedMade.load(std::memory_order_relaxed); }

private:
    NetworkChannel();
    std::unique_ptr<ReceivedData> RecvObjGenerator();
    std::unique_ptr<SendingData> SendObjGenerator();
    void Fill(ReceivedData& data, uint16_t opcode, uint8_t chkCode, uint16_t errCode, const uint8_t* payload,
              int32_t payloadLength, PayloadInflater& inflater);
    // A pooled record filled by `fill`; back to the pool when it throws.
    template <class FillFn>
    std::unique_ptr<ReceivedData> Make(FillFn fill);

    std::weak_ptr<NetworkChannel> m_Self;
    HeartbeatRecord m_Heartbeat;
    std::atomic<int32_t> m_MaxFrameLength{DEFAULT_MAX_FRAME_LENGTH};
    std::atomic<int64_t> m_ReceivedMade{0};
    Pool::ObjectPool<ReceivedData> m_ReceivedDataPool;
    Pool::ObjectPool<SendingData> m_SendingDataDataPool;
};

} // namespace Manager

/*
 * Builds the records that carry received frames and connection status, and recycles them through
 * two pools, one per direction. A record is taken from its pool, filled from a frame's header and
 * payload, and handed to the consumer, whose Complete call leads back here to free it. Filling a
 * frame also feeds the heartbeat timing, and payloads flagged as compressed go through the
 * caller's inflater.
 */
#include "client/gameserver/NetworkChannel.h"

#include "client/gameserver/Converter.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace Manager {

using Networking::Converter;
using Networking::IMessageData;

std::shared_ptr<NetworkChannel> NetworkChannel::Create() {
    std::shared_ptr<NetworkChannel> channel(new NetworkChannel());
    // The generators copy m_Self into the callback of every record they make, so it has to be set
    // before the first one; a record made earlier could not find its way back to the pool.
    channel->m_Self = channel;
    return channel;
}

NetworkChannel::NetworkChannel()
    : m_ReceivedDataPool(
          POOL_CAPACITY, [this] { return RecvObjGenerator(); }, [](ReceivedData& data) { data.Clear(); }),
      m_SendingDataDataPool(
          POOL_CAPACITY, [this] { return SendObjGenerator(); }, [](SendingData& data) { data.Clear(); }) {}

std::unique_ptr<ReceivedData> NetworkChannel::RecvObjGenerator() {
    m_ReceivedMade.fetch_add(1, std::memory_order_relaxed);
    auto data = std::make_unique<ReceivedData>();
    // The capture is weak because the channel owns the pool that holds the record; a strong
    // pointer would form a cycle and keep the channel alive. Once the channel is gone, the record
    // is destroyed along with `done`.
    data->set_Complete([weak = m_Self](std::unique_ptr<IMessageData> done) {
        if (std::shared_ptr<NetworkChannel> self = weak.lock()) self->OnRecvComplete(std::move(done));
    });
    return data;
}

std::unique_ptr<SendingData> NetworkChannel::SendObjGenerator() {
    auto data = std::make_unique<SendingData>();
    data->set_Complete([weak = m_Self](std::unique_ptr<IMessageData> done) {
        if (std::shared_ptr<NetworkChannel> self = weak.lock()) self->OnSendComplete(std::move(done));
    });
    return data;
}

void NetworkChannel::OnRecvComplete(std::unique_ptr<IMessageData> data) {
    // A null or foreign record stops here and is destroyed with the parameter. The type is checked
    // before release(), so ownership is given up only when the pool takes over.
    if (!dynamic_cast<ReceivedData*>(data.get())) return;
    m_ReceivedDataPool.Free(std::unique_ptr<ReceivedData>(static_cast<ReceivedData*>(data.release())));
}

void NetworkChannel::OnSendComplete(std::unique_ptr<IMessageData> data) {
    if (!dynamic_cast<SendingData*>(data.get())) return;
    m_SendingDataDataPool.Free(std::unique_ptr<SendingData>(static_cast<SendingData*>(data.release())));
}

void NetworkChannel::SetMaxFrameLength(int32_t length) noexcept {
    // A smaller or negative limit is raised to the header length, which also keeps a negative
    // value set here from turning huge in Fill's cast to size_t.
    m_MaxFrameLength.store(std::max(length, RECV_HEADER_LENGTH), std::memory_order_relaxed);
}

template <class FillFn>
std::unique_ptr<ReceivedData> NetworkChannel::Make(FillFn fill) {
    // If filling throws, the record returns to the pool before the exception travels on, so a bad
    // frame doesn't cost a pooled record.
    std::unique_ptr<ReceivedData> data = TakeReceived();
    try {
        fill(*data);
    } catch (...) {
        OnRecvComplete(std::move(data));
        throw;
    }
    return data;
}

std::unique_ptr<ReceivedData> NetworkChannel::MakeFrameRecord(const uint8_t* frame, int32_t length,
                                                              PayloadInflater& inflater) {
    return Make([&](ReceivedData& data) { FillFrameRecord(data, frame, length, inflater); });
}

void NetworkChannel::FillFrameRecord(ReceivedData& data, const uint8_t* frame, int32_t length,
                                     PayloadInflater& inflater) {
    // The check byte sits at 4, the opcode at 5-6 and the error code at 7-8. They are read before
    // the length is looked at, so the caller must supply at least a full header.
    Fill(data, Converter::ReadUInt16(frame + 5), frame[4], Converter::ReadUInt16(frame + 7), frame + RECV_HEADER_LENGTH,
         length - RECV_HEADER_LENGTH, inflater);
}

std::unique_ptr<ReceivedData> NetworkChannel::MakeLegacyFrameRecord(const uint8_t* frame, int32_t length,
                                                                    PayloadInflater& inflater) {
    return Make([&](ReceivedData& data) {
        // The same fields as in the longer header, each two bytes earlier.
        Fill(data, Converter::ReadUInt16(frame + 3), frame[2], Converter::ReadUInt16(frame + 5),
             frame + LEGACY_HEADER_LENGTH, length - LEGACY_HEADER_LENGTH, inflater);
    });
}

void NetworkChannel::Fill(ReceivedData& data, uint16_t opcode, uint8_t chkCode, uint16_t errCode,
                          const uint8_t* payload, int32_t payloadLength, PayloadInflater& inflater) {
    // The heartbeat is timed before the payload is unpacked, so inflating doesn't lengthen the
    // measured round trip, and a reply counts even if its payload then fails to unpack.
    data.State = NetworkState::Received;
    data.Opcode = opcode;
    // The reply is timed and still queued like any frame.
    m_Heartbeat.OnReceived(opcode);
    data.ChkCode = chkCode;
    data.ErrCode = errCode;
    const int32_t size = std::max(payloadLength, 0);
    data.set_Size(size);
    // An empty payload never reaches the inflater, even with the compression flag set.
    if (size == 0) return;
    if ((chkCode & GZIP_FLAG) != 0) {
        const size_t inflated = inflater.Inflate(std::span<const uint8_t>(payload, static_cast<size_t>(size)),
                                                 data.Buffer(), static_cast<size_t>(MaxFrameLength()));
        // Replaces the compressed size set above, since consumers trust Size() for the number of
        // valid bytes.
        data.set_Size(static_cast<int32_t>(inflated));
        return;
    }
    // The buffer must be large enough before the raw copy, as memcpy does not grow it.
    data.EnsureBuffer(static_cast<size_t>(size));
    std::memcpy(data.Buffer().data(), payload, static_cast<size_t>(size));
}

std::unique_ptr<ReceivedData> NetworkChannel::MakeStatusRecord(Networking::ConnectStatus status) {
    // Make's rollback isn't needed here, because filling is just two plain assignments.
    std::unique_ptr<ReceivedData> data = TakeReceived();
    FillStatusRecord(*data, status);
    return data;
}

void NetworkChannel::FillStatusRecord(ReceivedData& data, Networking::ConnectStatus status) {
    // Nothing else is set: the record came cleared, and Lua reads only these two.
    data.State = status == Networking::ConnectStatus::CONNECTED ? NetworkState::Connected : NetworkState::Disconnected;
    // Frame opcodes are read as unsigned 16-bit values, 0 to 65535, so -1 can't be mistaken for
    // one.
    data.Opcode = -1;
}

} // namespace Manager

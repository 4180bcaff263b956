// The game server's byte stream as the receiving end of a transport sees it:
// cut into frames by NetworkLink, chunk by chunk, gzip payloads inflated by
// NetworkChannel. A fake transport delivers the stream either by handing
// over its own bytes (the WebSocket transports) or by reading into the room
// the link lends (the TCP transport), held back while the link has no room,
// and a fake main thread takes the queued records and hands them back.
// What comes out must be exactly the frames a plain reading of the stream
// finds, in order, up to the first fault; nothing may read outside a record.
//
// Input: a flags byte, two chunk-size bytes, then the stream.
//   flags bit 0  the transport reads into lent room
//   flags bit 1  a small maximum frame length (so the bounds are reached)
//   flags bit 2  the old replay layout, through MakeLegacyFrameRecord
//   flags bit 3  the connection is made anew halfway through the stream
//   flags bit 4  the main thread takes records only when the transport is
//                held back (so the bound on records in flight is reached)
// Chunks alternate between (byte 1 + 1) and (byte 2 + 1) * 64 bytes.

#include "FuzzSupport.h"

#include "client/gameserver/Converter.h"
#include "client/gameserver/NetworkChannel.h"
#include "client/gameserver/NetworkLink.h"
#include "client/gameserver/PayloadInflater.h"
#include "client/gameserver/RecvQueue.h"
#include "foundation/zipping/GZipCodec.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Manager::NetworkChannel;
using Networking::Converter;

constexpr uint8_t kLendFlag = 1 << 0;
constexpr uint8_t kSmallMaxFlag = 1 << 1;
constexpr uint8_t kLegacyFlag = 1 << 2;
constexpr uint8_t kReconnectFlag = 1 << 3;
constexpr uint8_t kSlowMainThreadFlag = 1 << 4;
constexpr size_t kHeaderBytes = 3;
constexpr int32_t kSmallMaxFrameLength = 1024;
constexpr size_t kLongChunkUnit = 64;
// The fake main thread takes the queue after this many chunks (and whenever
// a lending transport finds no room).
constexpr size_t kChunksPerStep = 3;
constexpr uint64_t kLinkGeneration = 1;

struct Frame {
    uint8_t chkCode = 0;
    int32_t opcode = 0;
    int32_t errCode = 0;
    Bytes payload;
    bool operator==(const Frame&) const = default;
};

// A plain reading of one connection's stream: its frames up to the first
// fault, and whether a fault (bad length, damaged gzip) ended it.
struct Expected {
    std::vector<Frame> frames;
    bool broken = false;
};

std::optional<Bytes> Inflated(std::span<const uint8_t> gzip, int32_t maxLength) {
    try {
        return Zipping::GZipCodec::Decompress(gzip, static_cast<size_t>(maxLength));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Expected ReadPlainly(std::span<const uint8_t> stream, int32_t maxLength) {
    constexpr size_t kHeader = NetworkChannel::RECV_HEADER_LENGTH;
    Expected expected;
    size_t at = 0;
    while (stream.size() - at >= kHeader) {
        const uint8_t* frame = stream.data() + at;
        const int32_t length = Converter::ReadInt32(frame);
        if (length < static_cast<int32_t>(kHeader) || length > maxLength) {
            expected.broken = true;
            break;
        }
        if (static_cast<size_t>(length) > stream.size() - at) break;
        Frame out{frame[4], Converter::ReadUInt16(frame + 5), Converter::ReadUInt16(frame + 7),
                  Bytes(frame + kHeader, frame + length)};
        if ((out.chkCode & NetworkChannel::GZIP_FLAG) != 0 && !out.payload.empty()) {
            std::optional<Bytes> inflated = Inflated(out.payload, maxLength);
            if (!inflated) {
                expected.broken = true;
                break;
            }
            out.payload = std::move(*inflated);
        }
        expected.frames.push_back(std::move(out));
        at += static_cast<size_t>(length);
    }
    return expected;
}

// The fake main thread's side: what the queue delivered, read the way the
// connection's delivery reads records.
struct Delivered {
    std::vector<Frame> frames;
    int statuses = 0;
};

void Take(Manager::NetworkLink& link, Delivered& delivered) {
    Manager::RecvQueue::Records records;
    link.Queue()->TakeAll(records);
    for (const auto& data : records) {
        Fuzz::Check(link.Owns(*data), "a record carries its link's number");
        const std::vector<uint8_t>& buffer = data->Buffer();
        const auto size = static_cast<size_t>(data->Size());
        Fuzz::Check(data->Size() >= 0 && size <= buffer.size(), "a record's size lies within its buffer");
        if (data->State != Manager::NetworkState::Received) {
            Fuzz::Check(data->Opcode == -1 && data->FrameCount == 0, "a status record carries no frame");
            ++delivered.statuses;
            continue;
        }
        if (data->FrameCount == 0) {
            delivered.frames.push_back(Frame{data->ChkCode, data->Opcode, data->ErrCode,
                                             Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size))});
            continue;
        }
        for (const Manager::RunFrame& frame : data->Frames()) {
            Fuzz::Check(frame.Length >= NetworkChannel::RECV_HEADER_LENGTH &&
                            size_t{frame.Offset} + static_cast<size_t>(frame.Length) <= size,
                        "a run's frame lies within the run");
            const uint8_t* start = buffer.data() + frame.Offset;
            delivered.frames.push_back(Frame{frame.ChkCode, frame.Opcode, frame.ErrCode,
                                             Bytes(start + NetworkChannel::RECV_HEADER_LENGTH, start + frame.Length)});
        }
    }
    link.Recycle(records);
}

class FakeTransport {
public:
    FakeTransport(Manager::NetworkLink& link, bool lend) : m_Link(link), m_Lend(lend) {}

    // One read of the socket; false once the link made the transport stop.
    bool Receive(std::span<const uint8_t> chunk, Delivered& delivered) {
        if (m_Stopped) return false;
        try {
            if (!m_Lend) {
                m_Link.OnDecode(chunk.data(), static_cast<int>(chunk.size()));
                return true;
            }
            while (!chunk.empty()) {
                std::span<uint8_t> room = m_Link.LendReceiveBuffer();
                if (room.empty()) {
                    // Held back: the main thread delivers and hands records back.
                    Fuzz::Check(m_Link.RecordsInFlight() >= Manager::NetworkLink::kMaxRecordsInFlight,
                                "room is refused only at the bound");
                    Take(m_Link, delivered);
                    room = m_Link.LendReceiveBuffer();
                    Fuzz::Check(!room.empty(), "room is lent again once records came back");
                }
                const size_t count = std::min(room.size(), chunk.size());
                std::memcpy(room.data(), chunk.data(), count);
                chunk = chunk.subspan(count);
                m_Link.OnDecode(room.data(), static_cast<int>(count));
            }
        } catch (const std::exception&) {
            // A damaged payload reaches the transport, which stops reading.
            Fuzz::Check(m_Link.Broken(), "an error that reaches the transport breaks the link");
            m_Stopped = true;
            return false;
        }
        return true;
    }
    void Restart() { m_Stopped = false; }

private:
    Manager::NetworkLink& m_Link;
    bool m_Lend;
    bool m_Stopped = false;
};

struct Chunking {
    size_t shortChunk;
    size_t longChunk;
    bool slowMainThread;
};

// Feeds one connection's stream and checks what came out.
void RunConnection(Manager::NetworkLink& link, FakeTransport& transport, std::span<const uint8_t> stream,
                   Chunking chunking, int32_t maxLength) {
    transport.Restart();
    link.OnConnect(Networking::ConnectStatus::CONNECTED);
    Delivered delivered;
    size_t at = 0;
    for (size_t chunkIndex = 0; at < stream.size(); ++chunkIndex) {
        const size_t length = std::min(chunkIndex % 2 == 0 ? chunking.shortChunk : chunking.longChunk, stream.size() - at);
        if (!transport.Receive(stream.subspan(at, length), delivered)) break;
        at += length;
        if (!chunking.slowMainThread && chunkIndex % kChunksPerStep == kChunksPerStep - 1) Take(link, delivered);
    }
    Take(link, delivered);

    const Expected expected = ReadPlainly(stream, maxLength);
    Fuzz::Check(delivered.statuses == 1, "the connect status is delivered once");
    Fuzz::Check(delivered.frames.size() == expected.frames.size(), "as many frames come out as the stream holds");
    Fuzz::Check(delivered.frames == expected.frames, "the frames come out as sent");
    Fuzz::Check(link.Broken() == expected.broken, "the link breaks exactly at a fault");
    if (link.Broken()) Fuzz::Check(link.TakeCloseRequest(), "a broken link asks to be closed");
    Fuzz::Check(link.RecordsInFlight() == 0, "every record came back");
}

// The old replay layout, frame by frame as the playback cuts it.
void RunLegacy(NetworkChannel& channel, std::span<const uint8_t> stream) {
    constexpr size_t kHeader = NetworkChannel::LEGACY_HEADER_LENGTH;
    Manager::PayloadInflater inflater;
    const int32_t maxLength = channel.MaxFrameLength();
    size_t at = 0;
    while (stream.size() - at >= kHeader) {
        const uint8_t* frame = stream.data() + at;
        const int32_t length = Converter::ReadUInt16(frame);
        if (length < static_cast<int32_t>(kHeader) || static_cast<size_t>(length) > stream.size() - at) return;
        const bool gzip = (frame[2] & NetworkChannel::GZIP_FLAG) != 0 && length > static_cast<int32_t>(kHeader);
        const std::span<const uint8_t> payload(frame + kHeader, static_cast<size_t>(length) - kHeader);
        const std::optional<Bytes> expected =
            gzip ? Inflated(payload, maxLength) : std::optional<Bytes>(Bytes(payload.begin(), payload.end()));
        std::unique_ptr<Manager::ReceivedData> data;
        try {
            data = channel.MakeLegacyFrameRecord(frame, length, inflater);
        } catch (const std::exception&) {
            Fuzz::Check(!expected, "only a damaged or oversized payload is refused");
            return;
        }
        Fuzz::Check(expected.has_value(), "a damaged or oversized payload is refused");
        const auto size = static_cast<size_t>(data->Size());
        Fuzz::Check(size <= data->Buffer().size(), "a record's size lies within its buffer");
        Fuzz::Check(Bytes(data->Buffer().begin(), data->Buffer().begin() + static_cast<std::ptrdiff_t>(size)) == *expected,
                    "a replay frame's payload comes out as recorded");
        channel.OnRecvComplete(std::move(data));
        at += static_cast<size_t>(length);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const uint8_t flags = data[0];
    const Chunking chunking{size_t{data[1]} + 1, (size_t{data[2]} + 1) * kLongChunkUnit,
                            (flags & kSlowMainThreadFlag) != 0};
    const std::span<const uint8_t> stream(data + kHeaderBytes, size - kHeaderBytes);

    const std::shared_ptr<NetworkChannel> channel = NetworkChannel::Create();
    if ((flags & kSmallMaxFlag) != 0) channel->SetMaxFrameLength(kSmallMaxFrameLength);
    if ((flags & kLegacyFlag) != 0) {
        RunLegacy(*channel, stream);
        return 0;
    }
    Manager::NetworkLink link(channel, std::make_shared<Manager::RecvQueue>(), kLinkGeneration);
    FakeTransport transport(link, (flags & kLendFlag) != 0);
    const int32_t maxLength = channel->MaxFrameLength();
    if ((flags & kReconnectFlag) != 0) {
        // The second connection starts from an empty stream, whatever the first left.
        const size_t half = stream.size() / 2;
        RunConnection(link, transport, stream.first(half), chunking, maxLength);
        RunConnection(link, transport, stream.subspan(half), chunking, maxLength);
    } else {
        RunConnection(link, transport, stream, chunking, maxLength);
    }
    return 0;
}

#include "client/gameserver/NetworkLink.h"

#include "client/gameserver/Converter.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace Manager {

namespace {
// Bytes needed before a length prefix is read (the letter of the protocol:
// a frame is looked at once more than 8 bytes are there).
constexpr size_t kMinBytesToRead = 9;
constexpr size_t kCacheLineBytes = 64;
// The index of a read's worth of small frames.
constexpr size_t kIndexPrefetchBytes = 8192;
constexpr size_t kIndexedFrameBytes = 64;
} // namespace

NetworkLink::NetworkLink(std::shared_ptr<NetworkChannel> channel, std::shared_ptr<RecvQueue> queue,
                         uint64_t generation)
    : m_Channel(std::move(channel)), m_Queue(std::move(queue)), m_Generation(generation) {
    // Sized once: the spares never exceed their bound, and the batch trades
    // places with the queue's vector.
    m_Spare.reserve(kMaxSpareRecords);
    m_Batch.reserve(RecvQueue::kReservedRecords);
}

NetworkLink::~NetworkLink() {
    if (m_Stream) m_Channel->OnRecvComplete(std::move(m_Stream));
    for (auto* records : {&m_Spare, &m_Batch})
        for (auto& data : *records) m_Channel->OnRecvComplete(std::move(data));
}

void NetworkLink::OnConnect(Networking::ConnectStatus status) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (status == Networking::ConnectStatus::CONNECTED) {
        m_StreamLength = 0;
        m_LentAt = nullptr;
        m_Broken = false;
        m_CloseRequested = false;
    }
    std::unique_ptr<ReceivedData> data = TakeRecord();
    NetworkChannel::FillStatusRecord(*data, status);
    m_InFlight.fetch_add(1);
    m_Queue->Enqueue(std::move(data));
}

size_t NetworkLink::PendingBytes() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_StreamLength;
}

size_t NetworkLink::SpareRecords() const {
    std::lock_guard<std::mutex> guard(m_SpareLock);
    return m_Spare.size();
}

bool NetworkLink::Recycle(RecvQueue::Records& records) {
    if (records.empty()) return false;
    const size_t count = records.size();
    for (auto& data : records) data->Clear();
    {
        std::lock_guard<std::mutex> guard(m_SpareLock);
        for (auto& data : records) {
            // Huge buffers (a very large frame went through) don't stay with the link.
            if (m_Spare.size() < kMaxSpareRecords && data->Buffer().size() <= kMaxSpareBufferBytes)
                m_Spare.push_back(std::move(data));
            else
                m_Channel->OnRecvComplete(std::move(data));
        }
    }
    records.clear();
    // Counted back only once they are spares: room lent on the strength of
    // this count always finds a record for the next stream.
    m_InFlight.fetch_sub(count);
    // Pairs with LendReceiveBuffer: one of the two sees the other's write.
    return m_WaitingForRoom.load() && m_WaitingForRoom.exchange(false);
}

std::unique_ptr<ReceivedData> NetworkLink::TakeRecord() {
    std::unique_ptr<ReceivedData> data;
    {
        // Last in, first out: the record delivered last is the one whose
        // buffers are still in the caches; one lock per record (per read).
        std::lock_guard<std::mutex> guard(m_SpareLock);
        if (!m_Spare.empty()) {
            data = std::move(m_Spare.back());
            m_Spare.pop_back();
        }
    }
    if (!data) data = m_Channel->TakeReceived();
    data->set_Link(m_Generation);
    return data;
}

void NetworkLink::Reserve(size_t length) {
    if (!m_Stream) {
        m_Stream = TakeRecord();
        m_StreamLength = 0;
    }
    std::vector<uint8_t>& buffer = m_Stream->Buffer();
    if (buffer.size() < length) {
        // Grows by half at least, so a frame arriving in many reads is
        // copied a bounded number of times.
        std::vector<uint8_t> larger(std::max({length, kStreamBufferBytes, buffer.size() + buffer.size() / 2}));
        if (m_StreamLength > 0) std::memcpy(larger.data(), buffer.data(), m_StreamLength);
        m_Stream->set_Buffer(std::move(larger));
    }
    // The index is reserved with the buffer, for frames of kIndexedFrameBytes
    // on average: frames at least that long never grow it while cutting.
    m_Stream->FrameSlots(m_Stream->Buffer().size() / kIndexedFrameBytes);
}

bool NetworkLink::AcceptsMore() noexcept {
    if (m_InFlight.load() < kMaxRecordsInFlight) return true;
    m_WaitingForRoom.store(true);
    // A Recycle between the two loads either made room or saw the flag.
    if (m_InFlight.load() >= kMaxRecordsInFlight) return false;
    m_WaitingForRoom.store(false);
    return true;
}

std::span<uint8_t> NetworkLink::LendReceiveBuffer() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_LentAt = nullptr;
    if (!AcceptsMore()) return {};
    Reserve(m_StreamLength + kReadRoom);
    // The main thread read this record's frame index when it last delivered
    // it: claim those lines for writing now, while the read runs, instead of
    // stalling on each of them while cutting.
    const auto* indexBytes = reinterpret_cast<const char*>(m_Stream->FrameSlots(0));
    const size_t indexLength = std::min(m_Stream->FrameSlotCount() * sizeof(RunFrame), kIndexPrefetchBytes);
    for (size_t at = 0; at < indexLength; at += kCacheLineBytes) __builtin_prefetch(indexBytes + at, 1);
    uint8_t* room = m_Stream->Buffer().data() + m_StreamLength;
    m_LentAt = room;
    m_LentRoom = m_Stream->Buffer().size() - m_StreamLength;
    return {room, m_LentRoom};
}

void NetworkLink::OnDecode(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto added = static_cast<size_t>(count);
    const bool inPlace = m_LentAt != nullptr && bytes == m_LentAt && added <= m_LentRoom;
    m_LentAt = nullptr;
    if (m_Broken) return;
    try {
        if (!inPlace) {
            Reserve(m_StreamLength + added);
            std::memcpy(m_Stream->Buffer().data() + m_StreamLength, bytes, added);
        }
        m_StreamLength += added;
        Cut();
        m_Queue->EnqueueAll(m_Batch);
    } catch (const std::exception& error) {
        // The frames cut before the fault still go out.
        m_Queue->EnqueueAll(m_Batch);
        KilnEngine::Debug::LogError(System::Format(kDecodeFailedLog, error.what()));
        Break();
        throw;
    }
}

void NetworkLink::Cut() {
    const int32_t maxLength = m_Channel->MaxFrameLength();
    HeartbeatRecord& heartbeat = m_Channel->Heartbeat();
    const int32_t serverCode = heartbeat.ServerCode();
    size_t position = 0;
    // Plain frames in a row at the start of the stream: one run record,
    // their headers indexed in its frame slots (kept in locals while cutting).
    int32_t runFrames = 0;
    RunFrame* slots = nullptr;
    size_t slotCount = 0;
    const auto takeSlots = [&] {
        slots = m_Stream ? m_Stream->FrameSlots(0) : nullptr;
        slotCount = m_Stream ? m_Stream->FrameSlotCount() : 0;
    };
    takeSlots();
    while (m_StreamLength - position >= kMinBytesToRead) {
        const uint8_t* frame = m_Stream->Buffer().data() + position;
        const int32_t length = Networking::Converter::ReadInt32(frame);
        if (length < NetworkChannel::RECV_HEADER_LENGTH || length > maxLength) {
            if (runFrames > 0) HandOver(position, runFrames, m_StreamLength);
            KilnEngine::Debug::LogError(
                System::Format(kBadLengthLog, length, NetworkChannel::RECV_HEADER_LENGTH, maxLength));
            Break();
            return;
        }
        const auto frameLength = static_cast<size_t>(length);
        if (frameLength > m_StreamLength - position) break;
        if ((frame[4] & NetworkChannel::GZIP_FLAG) != 0 && length > NetworkChannel::RECV_HEADER_LENGTH) {
            // A compressed payload gets a record of its own to be gunzipped into.
            std::unique_ptr<ReceivedData> data = TakeRecord();
            try {
                m_Channel->FillFrameRecord(*data, frame, length, m_Inflater);
            } catch (...) {
                m_Channel->OnRecvComplete(std::move(data));
                if (runFrames > 0) HandOver(position, runFrames, m_StreamLength);
                throw;
            }
            if (runFrames > 0) {
                HandOver(position, runFrames, position + frameLength);
            } else {
                // At the start of the stream: the rest moves up in place.
                uint8_t* start = m_Stream->Buffer().data();
                std::memmove(start, start + frameLength, m_StreamLength - frameLength);
                m_StreamLength -= frameLength;
            }
            Push(std::move(data));
            position = 0;
            runFrames = 0;
            takeSlots();
            continue;
        }
        const uint16_t opcode = Networking::Converter::ReadUInt16(frame + 5);
        // The reply is timed here and still delivered like any frame.
        if (static_cast<int32_t>(opcode) == serverCode) heartbeat.OnReceived(opcode);
        if (static_cast<size_t>(runFrames) == slotCount) {
            slots = m_Stream->FrameSlots(slotCount + 1);
            slotCount = m_Stream->FrameSlotCount();
        }
        slots[runFrames] = RunFrame{static_cast<uint32_t>(position), length, opcode,
                                    Networking::Converter::ReadUInt16(frame + 7), frame[4]};
        ++runFrames;
        position += frameLength;
    }
    if (runFrames > 0) HandOver(position, runFrames, position);
}

void NetworkLink::HandOver(size_t runBytes, int32_t frameCount, size_t restFrom) {
    std::unique_ptr<ReceivedData> run = std::move(m_Stream);
    const uint8_t* frames = run->Buffer().data();
    run->FrameCount = frameCount;
    const RunFrame& first = run->Frames().front();
    run->State = NetworkState::Received;
    run->ChkCode = first.ChkCode;
    run->Opcode = first.Opcode;
    run->ErrCode = first.ErrCode;
    run->set_Size(static_cast<int32_t>(runBytes));
    const size_t rest = m_StreamLength - restFrom;
    m_StreamLength = 0;
    if (rest > 0) {
        Reserve(rest + kReadRoom);
        std::memcpy(m_Stream->Buffer().data(), frames + restFrom, rest);
        m_StreamLength = rest;
    }
    Push(std::move(run));
}

void NetworkLink::Push(std::unique_ptr<ReceivedData> data) {
    m_InFlight.fetch_add(1, std::memory_order_relaxed);
    m_Batch.push_back(std::move(data));
}

void NetworkLink::Break() {
    m_StreamLength = 0;
    m_Broken = true;
    m_CloseRequested = true;
}

} // namespace Manager

#include "client/gameserver/NetworkLink.h"

#include "client/gameserver/Converter.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <cstring>
#include <exception>
#include <utility>

namespace Manager {

namespace {
// Bytes needed before a length prefix is read (the letter of the protocol:
// a frame is looked at once more than 8 bytes are there).
constexpr size_t kMinBytesToRead = 9;
} // namespace

NetworkLink::NetworkLink(std::shared_ptr<NetworkChannel> channel, std::shared_ptr<RecvQueue> queue)
    : m_Channel(std::move(channel)), m_Queue(std::move(queue)) {}

NetworkLink::~NetworkLink() {
    for (auto* records : {&m_Cache, &m_Spare, &m_Batch})
        for (auto& data : *records) m_Channel->OnRecvComplete(std::move(data));
}

void NetworkLink::OnConnect(Networking::ConnectStatus status) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (status == Networking::ConnectStatus::CONNECTED) {
        m_StreamLength = 0;
        m_Broken = false;
        m_CloseRequested = false;
    }
    std::unique_ptr<ReceivedData> data = TakeRecord();
    NetworkChannel::FillStatusRecord(*data, status);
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

void NetworkLink::Recycle(RecvQueue::Records& records) {
    for (auto& data : records) data->Clear();
    std::lock_guard<std::mutex> guard(m_SpareLock);
    if (m_Spare.empty() && records.size() <= kMaxSpareRecords) {
        m_Spare.swap(records);
        return;
    }
    for (auto& data : records) {
        if (m_Spare.size() < kMaxSpareRecords) m_Spare.push_back(std::move(data));
        else m_Channel->OnRecvComplete(std::move(data));
    }
    records.clear();
}

std::unique_ptr<ReceivedData> NetworkLink::TakeRecord() {
    if (m_Cache.empty()) {
        std::lock_guard<std::mutex> guard(m_SpareLock);
        m_Cache.swap(m_Spare);
    }
    std::unique_ptr<ReceivedData> data;
    if (m_Cache.empty()) {
        data = m_Channel->TakeReceived();
    } else {
        data = std::move(m_Cache.back());
        m_Cache.pop_back();
    }
    data->set_Home(this);
    return data;
}

void NetworkLink::OnDecode(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Broken) return;
    const auto added = static_cast<size_t>(count);
    try {
        if (m_StreamLength == 0) {
            // Nothing waiting: cut straight from the chunk, keep the rest.
            const size_t used = Cut(bytes, added);
            if (!m_Broken) Keep(bytes + used, added - used);
        } else {
            if (m_RecvStream.size() < m_StreamLength + added) m_RecvStream.resize(m_StreamLength + added);
            std::memcpy(m_RecvStream.data() + m_StreamLength, bytes, added);
            m_StreamLength += added;
            const size_t used = Cut(m_RecvStream.data(), m_StreamLength);
            if (!m_Broken) {
                const size_t left = m_StreamLength - used;
                if (left > 0 && used > 0) std::memmove(m_RecvStream.data(), m_RecvStream.data() + used, left);
                m_StreamLength = left;
            }
        }
        m_Queue->EnqueueAll(m_Batch);
    } catch (const std::exception& error) {
        // The frames cut before the fault still go out.
        m_Queue->EnqueueAll(m_Batch);
        KilnEngine::Debug::LogError(System::Format(kDecodeFailedLog, error.what()));
        Break();
        throw;
    }
}

size_t NetworkLink::Cut(const uint8_t* bytes, size_t count) {
    const int32_t maxLength = m_Channel->MaxFrameLength();
    size_t position = 0;
    // Plain frames in a row travel as one run record.
    size_t runStart = 0;
    int32_t runFrames = 0;
    const auto flush = [&] {
        if (runFrames > 0) PushRun(bytes + runStart, position - runStart, runFrames);
        runFrames = 0;
    };
    while (count - position >= kMinBytesToRead) {
        const uint8_t* frame = bytes + position;
        const int32_t length = Networking::Converter::ReadInt32(frame);
        if (length < NetworkChannel::RECV_HEADER_LENGTH || length > maxLength) {
            flush();
            KilnEngine::Debug::LogError(
                System::Format(kBadLengthLog, length, NetworkChannel::RECV_HEADER_LENGTH, maxLength));
            Break();
            return position;
        }
        if (static_cast<size_t>(length) > count - position) break;
        if ((frame[4] & NetworkChannel::GZIP_FLAG) != 0 && length > NetworkChannel::RECV_HEADER_LENGTH) {
            // A compressed payload gets a record of its own to be gunzipped into.
            flush();
            std::unique_ptr<ReceivedData> data = TakeRecord();
            try {
                m_Channel->FillFrameRecord(*data, frame, length, m_Inflater);
            } catch (...) {
                m_Channel->OnRecvComplete(std::move(data));
                throw;
            }
            m_Batch.push_back(std::move(data));
        } else {
            m_Channel->Heartbeat().OnReceived(Networking::Converter::ReadUInt16(frame + 5));
            if (runFrames++ == 0) runStart = position;
        }
        position += static_cast<size_t>(length);
    }
    flush();
    return position;
}

void NetworkLink::PushRun(const uint8_t* frames, size_t bytes, int32_t frameCount) {
    std::unique_ptr<ReceivedData> data = TakeRecord();
    data->State = NetworkState::Received;
    data->FrameCount = frameCount;
    data->ChkCode = frames[4];
    data->Opcode = Networking::Converter::ReadUInt16(frames + 5);
    data->ErrCode = Networking::Converter::ReadUInt16(frames + 7);
    data->set_Size(static_cast<int32_t>(bytes));
    data->EnsureRunBuffer(bytes);
    std::memcpy(data->Buffer().data(), frames, bytes);
    m_Batch.push_back(std::move(data));
}

void NetworkLink::Keep(const uint8_t* bytes, size_t count) {
    if (count == 0) {
        m_StreamLength = 0;
        return;
    }
    if (m_RecvStream.size() < count) m_RecvStream.resize(count);
    std::memmove(m_RecvStream.data(), bytes, count);
    m_StreamLength = count;
}

void NetworkLink::Break() {
    m_StreamLength = 0;
    m_Broken = true;
    m_CloseRequested = true;
}

} // namespace Manager

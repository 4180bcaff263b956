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

void NetworkLink::OnConnect(Networking::ConnectStatus status) {
    if (status == Networking::ConnectStatus::CONNECTED) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_StreamLength = 0;
        m_Broken = false;
        m_CloseRequested = false;
    }
    m_Queue->Enqueue(m_Channel->MakeStatusRecord(status));
}

size_t NetworkLink::PendingBytes() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_StreamLength;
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
            return;
        }
        if (m_RecvStream.size() < m_StreamLength + added) m_RecvStream.resize(m_StreamLength + added);
        std::memcpy(m_RecvStream.data() + m_StreamLength, bytes, added);
        m_StreamLength += added;
        const size_t used = Cut(m_RecvStream.data(), m_StreamLength);
        if (m_Broken) return;
        const size_t left = m_StreamLength - used;
        if (left > 0 && used > 0) std::memmove(m_RecvStream.data(), m_RecvStream.data() + used, left);
        m_StreamLength = left;
    } catch (const std::exception& error) {
        KilnEngine::Debug::LogError(System::Format(kDecodeFailedLog, error.what()));
        Break();
        throw;
    }
}

size_t NetworkLink::Cut(const uint8_t* bytes, size_t count) {
    const int32_t maxLength = m_Channel->MaxFrameLength();
    size_t position = 0;
    while (count - position >= kMinBytesToRead) {
        const int32_t length = Networking::Converter::ReadInt32(bytes + position);
        if (length < NetworkChannel::RECV_HEADER_LENGTH || length > maxLength) {
            KilnEngine::Debug::LogError(
                System::Format(kBadLengthLog, length, NetworkChannel::RECV_HEADER_LENGTH, maxLength));
            Break();
            return position;
        }
        if (static_cast<size_t>(length) > count - position) break;
        m_Queue->Enqueue(m_Channel->MakeFrameRecord(bytes + position, length, m_Inflater));
        position += static_cast<size_t>(length);
    }
    return position;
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

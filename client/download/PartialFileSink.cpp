/*
 * Writes body chunks at explicit offsets behind the bytes already present and holds back the byte
 * that would complete the file. Receive advances the written length, which another thread may
 * read, and Commit later adds the held byte.
 */
#include "client/download/PartialFileSink.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Networking {

PartialFileSink::PartialFileSink(int fd, int64_t startLength, int64_t fileBytes, const std::atomic<bool>& cancelled,
                                 std::atomic<int64_t>& bytesReceived)
    : m_Fd(fd), m_FileBytes(fileBytes), m_Cancelled(cancelled), m_BytesReceived(bytesReceived),
      m_WrittenLength(startLength) {}

bool PartialFileSink::WriteAt(const uint8_t* data, size_t size, int64_t offset) {
    while (size > 0) {
        const ssize_t wrote = ::pwrite(m_Fd, data, size, static_cast<off_t>(offset));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            m_WriteError = std::string("write of the partial file failed: ") + std::strerror(errno == 0 ? EIO : errno);
            return false;
        }
        data += wrote;
        size -= static_cast<size_t>(wrote);
        offset += wrote;
    }
    return true;
}

bool PartialFileSink::Receive(std::span<const uint8_t> chunk) {
    if (m_Cancelled.load(std::memory_order_relaxed)) return false;
    m_BodyBytes += static_cast<int64_t>(chunk.size());
    if (chunk.empty()) return true;
    const int64_t written = m_WrittenLength.load(std::memory_order_relaxed);
    const int64_t end = written + static_cast<int64_t>(chunk.size());
    // The tail test is needed because the held byte is not in the written length: at 99 of 100
    // bytes, one more byte would still pass the length test.
    if (m_HasTail || end > m_FileBytes) {
        m_Overflowed = true;
        return false;
    }
    // The chunk that reaches the end keeps its last byte back for Commit.
    const size_t now = end == m_FileBytes ? chunk.size() - 1 : chunk.size();
    if (!WriteAt(chunk.data(), now, written)) return false;
    if (now < chunk.size()) {
        m_Tail = chunk.back();
        m_HasTail = true;
    }
    // Stored after the write, with release order, so a reader that acquires this length finds
    // those bytes in the file. From 90 of 100, a 10-byte chunk stores 99 and ReceivedLength gives
    // 100.
    m_WrittenLength.store(written + static_cast<int64_t>(now), std::memory_order_release);
    m_BytesReceived.fetch_add(static_cast<int64_t>(chunk.size()), std::memory_order_relaxed);
    return true;
}

bool PartialFileSink::Commit(std::string& error) {
    // Nothing is held when the body stopped short or was already committed, so this succeeds
    // without proving the file is full; ReceivedLength tells that.
    if (!m_HasTail) return true;
    const int64_t written = WrittenLength();
    if (!WriteAt(&m_Tail, 1, written)) {
        error = m_WriteError;
        return false;
    }
    m_HasTail = false;
    m_WrittenLength.store(written + 1, std::memory_order_release);
    return true;
}

} // namespace Networking

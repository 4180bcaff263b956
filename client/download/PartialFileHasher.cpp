/*
 * Extends a running MD5 over a file in steps: HashUpTo picks up at the offset where the previous
 * call stopped, and FinishHex turns the state into text and rewinds both.
 */
#include "client/download/PartialFileHasher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace Networking {

bool PartialFileHasher::HashUpTo(int fd, int64_t end, std::span<uint8_t> buffer, const std::atomic<bool>& cancelled,
                                 std::atomic<int64_t>* hashedBytes, std::string& error) {
    while (m_Hashed < end) {
        if (cancelled.load(std::memory_order_relaxed)) return false;
        const size_t want = static_cast<size_t>(std::min<int64_t>(end - m_Hashed, static_cast<int64_t>(buffer.size())));
        const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(m_Hashed));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got == 0 ? std::string("the partial file ended early while hashing")
                             : std::string("read of the partial file failed: ") + std::strerror(errno);
            return false;
        }
        m_Hash.AppendData(System::Security::Hash::ByteSpan(buffer.data(), static_cast<size_t>(got)));
        // Moves only by what pread delivered, in step with the hash, so a stopped call can be
        // repeated without hashing a byte twice. With end 100 and a 64-byte buffer, the reads are
        // 64 and 36 bytes.
        m_Hashed += got;
        if (hashedBytes) hashedBytes->fetch_add(got, std::memory_order_relaxed);
    }
    return true;
}

std::string PartialFileHasher::FinishHex() {
    m_Hashed = 0;
    return System::Security::Hash::ToHexLower(m_Hash.GetHashAndReset());
}

} // namespace Networking

#pragma once
// PartialFileSink: takes one response body into a partial file that already
// holds `startLength` good bytes of a file of `fileBytes` bytes.
//
// The body is written behind the good bytes as it arrives, but never past
// the expected end, and the very last byte is held back until the caller
// has seen the whole exchange (status, range) and calls Commit. So a server
// that ignores the range and sends the whole file (or any body longer than
// the missing part) is refused as soon as it runs over, and even a process
// killed in the middle never leaves a partial file of full length made of
// two different bodies.
//
// Receive runs on the HTTP client's transfer thread; everything else on the
// worker after the request ended, except WrittenLength, which the worker may
// read while the body streams in (to hash what is written).

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace Networking {

class PartialFileSink {
public:
    PartialFileSink(int fd, int64_t startLength, int64_t fileBytes, const std::atomic<bool>& cancelled,
                    std::atomic<int64_t>& bytesReceived);
    PartialFileSink(const PartialFileSink&) = delete;
    PartialFileSink& operator=(const PartialFileSink&) = delete;

    // False stops the transfer: cancelled, too long, or a write failed.
    bool Receive(std::span<const uint8_t> chunk);

    // Length of the partial file as written so far (the held byte not counted).
    int64_t WrittenLength() const noexcept { return m_WrittenLength.load(std::memory_order_acquire); }
    // Body bytes that arrived, refused ones included.
    int64_t BodyBytes() const noexcept { return m_BodyBytes; }
    // The body ran past the expected end.
    bool Overflowed() const noexcept { return m_Overflowed; }
    // WrittenLength plus the held byte.
    int64_t ReceivedLength() const noexcept { return WrittenLength() + (m_HasTail ? 1 : 0); }
    // Writes the held byte; false with the reason.
    bool Commit(std::string& error);
    // Why writing failed; empty when it did not.
    const std::string& WriteError() const noexcept { return m_WriteError; }

private:
    bool WriteAt(const uint8_t* data, size_t size, int64_t offset);

    int m_Fd;
    int64_t m_FileBytes;
    const std::atomic<bool>& m_Cancelled;
    std::atomic<int64_t>& m_BytesReceived;
    std::atomic<int64_t> m_WrittenLength;
    int64_t m_BodyBytes = 0;
    bool m_Overflowed = false;
    bool m_HasTail = false;
    uint8_t m_Tail = 0;
    std::string m_WriteError;
};

} // namespace Networking

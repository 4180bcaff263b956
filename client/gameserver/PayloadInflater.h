#pragma once
// PayloadInflater: gunzips a frame's payload into a record's buffer with a
// hard bound on the output, so a few bytes of gzip can't claim gigabytes.
// The zlib state is made once and reset per payload, so steady traffic of
// compressed frames allocates nothing once the buffers have grown.
//
// The output goes to the start of `out`: a buffer too short for the result
// is replaced by a larger one (up to the bound) and, when it had to grow,
// ends up exactly as long as the result; a buffer that was long enough keeps
// its length. Concatenated gzip members are read as one stream.
//
// Throws System::IO::InvalidDataException for a damaged or cut stream, for
// bytes after the last member that are not another member, and for output
// beyond the bound. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Manager {

class PayloadInflater {
public:
    PayloadInflater();
    ~PayloadInflater();
    PayloadInflater(const PayloadInflater&) = delete;
    PayloadInflater& operator=(const PayloadInflater&) = delete;

    // Returns the decompressed length.
    size_t Inflate(std::span<const uint8_t> gzip, std::vector<uint8_t>& out, size_t maxOutputBytes);

private:
    struct Stream;
    std::unique_ptr<Stream> m_Stream;
};

} // namespace Manager

#pragma once
// gzip (RFC 1952) over zlib for whole buffers.
//
// Decompress is all-or-nothing: input that is not gzip, a stream cut short,
// a CRC or length mismatch, or bytes after the last member that are not
// another member throw System::IO::InvalidDataException, and nothing is
// returned. Concatenated members are read as one stream, as gzip does.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Zipping {

class GZipCodec {
public:
    // Output larger than this is refused instead of exhausting memory (a
    // few hundred bytes of gzip can claim gigabytes).
    static constexpr size_t MaxDecompressedBytes = size_t{256} * 1024 * 1024;

    // One gzip member at zlib's default level.
    static std::vector<uint8_t> Compress(std::span<const uint8_t> input);
    static std::vector<uint8_t> Decompress(std::span<const uint8_t> input,
                                           size_t maxOutputBytes = MaxDecompressedBytes);
};

} // namespace Zipping

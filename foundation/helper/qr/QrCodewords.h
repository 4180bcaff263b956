#pragma once
// The codeword sequence of a byte-mode, level-L symbol: the padded data
// stream, its split into error-correction blocks and the interleaved order
// in which the codewords are placed.

#include <cstdint>
#include <span>
#include <vector>

namespace Helper::Qr {

class QrCodewords {
public:
    static constexpr int TerminatorBits = 4;
    static constexpr uint8_t PadBytes[2] = {0xEC, 0x11};

    // Mode indicator, byte count, bytes, terminator, byte alignment and pad
    // bytes: exactly QrVersion::DataCodewords(version) codewords. The bytes
    // must fit the version (QrVersion::MaxBytes), else
    // System::ArgumentException.
    static std::vector<uint8_t> DataStream(std::span<const uint8_t> bytes, int version);

    // The data cut into the version's blocks, short blocks first, each
    // followed by its Reed-Solomon bytes. Throws System::ArgumentException
    // unless data holds exactly the version's data codewords.
    static std::vector<std::vector<uint8_t>> Blocks(std::span<const uint8_t> data, int version);

    // Data bytes column by column across the blocks (short blocks have no
    // last column), then the error-correction bytes the same way.
    static std::vector<uint8_t> Interleave(const std::vector<std::vector<uint8_t>>& blocks, int version);
};

} // namespace Helper::Qr

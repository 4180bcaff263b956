/*
 * Turns a payload into the codeword order a symbol stores. DataStream packs and pads the bytes to
 * the version's data capacity, Blocks cuts that stream and adds Reed-Solomon bytes to each piece,
 * and Interleave merges the pieces into one sequence. The calls belong in that order and need the
 * same version, because block sizes are derived from it. No state is kept between them.
 */
#include "foundation/helper/qr/QrCodewords.h"

#include "foundation/helper/QRCodeTextureGenerator.h"
#include "foundation/helper/qr/BitBuffer.h"
#include "foundation/helper/qr/QrVersion.h"
#include "foundation/helper/qr/ReedSolomon.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <string>

namespace Helper::Qr {

namespace {
using Generator = QRCodeTextureGenerator;
constexpr int kBitsPerByte = 8;

// The version indexes the table directly, so callers run CheckVersion first.
int EccPerBlock(int version) { return Generator::EccCodewordsPerBlock[static_cast<size_t>(version)]; }
int BlockCount(int version) { return Generator::NumErrorCorrectionBlocks[static_cast<size_t>(version)]; }

void CheckVersion(int version, const char* where) {
    if (version < Generator::MinVersion || version > Generator::MaxVersion)
        throw System::ArgumentOutOfRangeException(std::string("QrCodewords.") + where + ": version " +
                                                  std::to_string(version) + " is outside " +
                                                  std::to_string(Generator::MinVersion) + ".." +
                                                  std::to_string(Generator::MaxVersion));
}
} // namespace

std::vector<uint8_t> QrCodewords::DataStream(std::span<const uint8_t> bytes, int version) {
    CheckVersion(version, "DataStream");
    // Checking before packing keeps the later capacityBits - buffer.Length() from going negative,
    // which AppendBits would reject.
    if (bytes.size() > static_cast<size_t>(QrVersion::MaxBytes(version)))
        throw System::ArgumentException("QrCodewords.DataStream: " + std::to_string(bytes.size()) +
                                        " bytes do not fit version " + std::to_string(version));
    const int capacityBits = QrVersion::DataCodewords(version) * kBitsPerByte;

    BitBuffer buffer;
    buffer.AppendBits(QrVersion::ByteModeIndicator, QrVersion::ModeIndicatorBits);
    buffer.AppendBits(static_cast<uint32_t>(bytes.size()), QrVersion::CountBits(version));
    for (uint8_t b : bytes) buffer.AppendBits(b, kBitsPerByte);
    buffer.AppendBits(0, std::min(TerminatorBits, capacityBits - buffer.Length()));
    // The outer modulo turns 8 into 0 when the buffer is already aligned: 12 bits get 4 zeros, 16
    // bits get none.
    buffer.AppendBits(0, (kBitsPerByte - buffer.Length() % kBitsPerByte) % kBitsPerByte);
    // Pads with whole bytes, 0xEC first and then alternating. The alignment above lets the loop
    // land exactly on the capacity.
    for (size_t pad = 0; buffer.Length() < capacityBits; pad ^= 1) buffer.AppendBits(PadBytes[pad], kBitsPerByte);
    return buffer.ToBytes();
}

std::vector<std::vector<uint8_t>> QrCodewords::Blocks(std::span<const uint8_t> data, int version) {
    CheckVersion(version, "Blocks");
    if (data.size() != static_cast<size_t>(QrVersion::DataCodewords(version)))
        throw System::ArgumentException("QrCodewords.Blocks: " + std::to_string(data.size()) +
                                        " data codewords for version " + std::to_string(version) + ", expected " +
                                        std::to_string(QrVersion::DataCodewords(version)));
    const int blockCount = BlockCount(version);
    const int ecc = EccPerBlock(version);
    const int raw = QrVersion::RawCodewords(version);
    // The remainder of the division is the number of blocks that get one extra data byte. With 346
    // raw codewords, 4 blocks and 18 correction bytes each, 2 blocks are short with 68 data bytes
    // and 2 hold 69.
    const int shortBlocks = blockCount - raw % blockCount;
    const int shortDataLength = raw / blockCount - ecc;
    const std::vector<uint8_t> generator = ReedSolomon::Generator(ecc);

    std::vector<std::vector<uint8_t>> blocks;
    blocks.reserve(static_cast<size_t>(blockCount));
    size_t offset = 0;
    for (int i = 0; i < blockCount; ++i) {
        const size_t length = static_cast<size_t>(shortDataLength + (i < shortBlocks ? 0 : 1));
        std::vector<uint8_t> block(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                   data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
        // Computed while the block still holds only data; the correction bytes are appended
        // afterwards.
        const std::vector<uint8_t> remainder = ReedSolomon::Remainder(block, generator);
        block.insert(block.end(), remainder.begin(), remainder.end());
        blocks.push_back(std::move(block));
    }
    return blocks;
}

std::vector<uint8_t> QrCodewords::Interleave(const std::vector<std::vector<uint8_t>>& blocks, int version) {
    CheckVersion(version, "Interleave");
    const size_t ecc = static_cast<size_t>(EccPerBlock(version));
    size_t longestData = 0;
    for (const auto& block : blocks) {
        // Without this test the unsigned size minus ecc would wrap to a huge column count.
        if (block.size() < ecc)
            throw System::ArgumentException("QrCodewords.Interleave: a block of " + std::to_string(block.size()) +
                                            " codewords is shorter than its error correction");
        longestData = std::max(longestData, block.size() - ecc);
    }
    std::vector<uint8_t> out;
    // Taking one byte from each block in turn spreads local damage over several blocks, so each
    // has fewer errors to correct.
    for (size_t column = 0; column < longestData; ++column)
        for (const auto& block : blocks)
            if (column < block.size() - ecc) out.push_back(block[column]);
    // Indexing from the block's end finds the correction bytes whether the block is short or long.
    for (size_t column = 0; column < ecc; ++column)
        for (const auto& block : blocks) out.push_back(block[block.size() - ecc + column]);
    return out;
}

} // namespace Helper::Qr

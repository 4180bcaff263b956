/*
 * Builds both bit fields by shifting the data up and filling the freed low bits with its BCH
 * remainder.
 */
#include "foundation/helper/qr/QrFormatInfo.h"

namespace Helper::Qr {

namespace {
constexpr int kFormatDataBits = 5;
constexpr int kFormatRemainderBits = QrFormatInfo::FormatBitCount - kFormatDataBits;
constexpr int kVersionDataBits = 6;
constexpr int kVersionRemainderBits = QrFormatInfo::VersionBitCount - kVersionDataBits;
constexpr int kMaskBits = 3;

// Remainder of data * x^remainderBits divided by the generator over GF(2).
uint32_t BchRemainder(uint32_t data, uint32_t generator, int remainderBits) {
    uint32_t remainder = data << remainderBits;
    // Starts at the highest set data bit: data 8 with 10 remainder bits starts at bit 13. The | 1u
    // avoids __builtin_clz(0), which is undefined.
    for (int bit = remainderBits + 31 - __builtin_clz(data | 1u); bit >= remainderBits; --bit)
        if (remainder & (1u << bit)) remainder ^= generator << (bit - remainderBits);
    return remainder;
}
} // namespace

uint32_t QrFormatInfo::FormatBits(int mask) noexcept {
    const uint32_t data = (LevelLBits << kMaskBits) | (static_cast<uint32_t>(mask) & 0b111u);
    const uint32_t remainder = BchRemainder(data, FormatGenerator, kFormatRemainderBits);
    // The XOR comes last, over data and remainder together, so a reader must undo it before
    // checking the code.
    return ((data << kFormatRemainderBits) | remainder) ^ FormatXorMask;
}

uint32_t QrFormatInfo::VersionBits(int version) noexcept {
    const uint32_t data = static_cast<uint32_t>(version) & 0b111111u;
    return (data << kVersionRemainderBits) | BchRemainder(data, VersionGenerator, kVersionRemainderBits);
}

} // namespace Helper::Qr

/*
 * Packs bits into bytes, with AppendBits feeding AppendBit one bit at a time so that runs can
 * cross byte borders.
 */
#include "foundation/helper/qr/BitBuffer.h"

#include "kiln/base/Exceptions.h"

#include <string>

namespace Helper::Qr {

namespace {
constexpr int kBitsPerByte = 8;
}

void BitBuffer::AppendBit(bool bit) {
    // A fresh zero byte starts at each multiple of 8, so a false bit only has to raise the length.
    if (m_BitLength % kBitsPerByte == 0) m_Bytes.push_back(0);
    if (bit) m_Bytes.back() |= static_cast<uint8_t>(1u << (kBitsPerByte - 1 - m_BitLength % kBitsPerByte));
    ++m_BitLength;
}

void BitBuffer::AppendBits(uint32_t value, int length) {
    if (length < 0 || length > MaxAppendLength)
        throw System::ArgumentOutOfRangeException("length: " + std::to_string(length) + " is outside 0.." +
                                                  std::to_string(MaxAppendLength));
    for (int i = length - 1; i >= 0; --i) AppendBit(((value >> i) & 1u) != 0);
}

} // namespace Helper::Qr

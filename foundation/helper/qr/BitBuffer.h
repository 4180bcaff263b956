#pragma once
// Growing bit sequence for the QR data stream, most significant bit of each
// byte first.

#include <cstdint>
#include <vector>

namespace Helper::Qr {

class BitBuffer {
public:
    // Longest run AppendBits takes at once (the 16-bit byte count).
    static constexpr int MaxAppendLength = 16;

    void AppendBit(bool bit);
    // The lowest `length` bits of value, highest first. A length outside
    // 0..MaxAppendLength throws System::ArgumentOutOfRangeException naming "length".
    void AppendBits(uint32_t value, int length);

    const std::vector<uint8_t>& ToBytes() const noexcept { return m_Bytes; }
    int Length() const noexcept { return m_BitLength; }

private:
    std::vector<uint8_t> m_Bytes;
    int m_BitLength = 0;
};

} // namespace Helper::Qr

#pragma once
// Networking.Converter: byte order for the game server's frame headers,
// which are big-endian on the wire. GetBigEndian turns a value into (and
// back from) its big-endian representation, SwapByteOrder always reverses
// the bytes, GetLittleEndian leaves the value as it is (the client runs on
// little-endian processors; on a big-endian host the two swap roles). The
// Read/Write helpers move header fields between a byte array and values
// without caring about alignment.

#include <cstdint>

namespace Networking {

class Converter {
public:
    static int32_t GetBigEndian(int32_t value) noexcept;
    static uint16_t GetBigEndian(uint16_t value) noexcept;
    static uint32_t GetBigEndian(uint32_t value) noexcept;
    static int64_t GetBigEndian(int64_t value) noexcept;
    static double GetBigEndian(double value) noexcept;
    static float GetBigEndian(float value) noexcept;

    static int32_t SwapByteOrder(int32_t value) noexcept;
    static uint16_t SwapByteOrder(uint16_t value) noexcept;
    static uint32_t SwapByteOrder(uint32_t value) noexcept;
    static int64_t SwapByteOrder(int64_t value) noexcept;
    static double SwapByteOrder(double value) noexcept;

    static int32_t GetLittleEndian(int32_t value) noexcept;
    static uint32_t GetLittleEndian(uint32_t value) noexcept;
    static uint16_t GetLittleEndian(uint16_t value) noexcept;
    static double GetLittleEndian(double value) noexcept;

    // Big-endian fields at `bytes` (no alignment needed).
    static int32_t ReadInt32(const uint8_t* bytes) noexcept {
        return static_cast<int32_t>(ReadUInt32(bytes));
    }
    static uint32_t ReadUInt32(const uint8_t* bytes) noexcept {
        return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
    }
    static uint16_t ReadUInt16(const uint8_t* bytes) noexcept {
        return static_cast<uint16_t>((uint16_t{bytes[0]} << 8) | uint16_t{bytes[1]});
    }
    static void WriteInt32(uint8_t* bytes, int32_t value) noexcept {
        const auto bits = static_cast<uint32_t>(value);
        bytes[0] = static_cast<uint8_t>(bits >> 24);
        bytes[1] = static_cast<uint8_t>(bits >> 16);
        bytes[2] = static_cast<uint8_t>(bits >> 8);
        bytes[3] = static_cast<uint8_t>(bits);
    }
    static void WriteUInt16(uint8_t* bytes, uint16_t value) noexcept {
        bytes[0] = static_cast<uint8_t>(value >> 8);
        bytes[1] = static_cast<uint8_t>(value);
    }
};

} // namespace Networking

#pragma once
// BCH-protected format information (level L and a mask number) and version
// information (versions 7 and up).

#include <cstdint>

namespace Helper::Qr {

class QrFormatInfo {
public:
    static constexpr int FormatBitCount = 15;
    static constexpr int VersionBitCount = 18;
    static constexpr uint32_t FormatGenerator = 0x537;
    static constexpr uint32_t FormatXorMask = 0x5412;
    static constexpr uint32_t VersionGenerator = 0x1F25;
    // Level L's two-bit code in the format information.
    static constexpr uint32_t LevelLBits = 0b01;

    // The 15 format bits for level L and mask 0..7, masked with FormatXorMask.
    static uint32_t FormatBits(int mask) noexcept;
    // The 18 version bits: the version in the top 6 bits, the BCH remainder below.
    static uint32_t VersionBits(int version) noexcept;
};

} // namespace Helper::Qr

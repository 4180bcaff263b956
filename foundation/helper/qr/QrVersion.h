#pragma once
// Sizes of the byte-mode, level-L symbols of versions 1..10: module counts,
// codeword counts, byte capacity and alignment pattern positions.

#include <vector>

namespace Helper::Qr {

class QrVersion {
public:
    static constexpr int ModeIndicatorBits = 4;
    static constexpr int ByteModeIndicator = 0b0100;

    // 4 * version + 17.
    static int SymbolSize(int version) noexcept;
    // Modules left for codewords once every function pattern and the format
    // and version areas are taken (remainder bits included).
    static int RawDataModules(int version) noexcept;
    static int RawCodewords(int version) noexcept { return RawDataModules(version) / 8; }
    // Codewords for data after the error-correction codewords of all blocks.
    static int DataCodewords(int version) noexcept;
    // Width of the byte count: 8 bits up to version 9, 16 bits from 10.
    static int CountBits(int version) noexcept;
    // Largest byte count the version holds.
    static int MaxBytes(int version) noexcept;
    // Smallest version 1..10 that holds byteCount bytes, 0 when none does.
    static int SmallestVersionFor(int byteCount) noexcept;
    // Centre coordinates (the same on both axes) of the alignment patterns;
    // empty for version 1.
    static std::vector<int> AlignmentPositions(int version);

private:
    static int AlignmentCount(int version) noexcept { return version / 7 + 2; }
};

} // namespace Helper::Qr

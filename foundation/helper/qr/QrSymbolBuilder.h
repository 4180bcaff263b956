#pragma once
// Lays out one symbol: function patterns, codeword bits, masks and the
// format and version information. Remembers which modules are function
// modules, since masks and codeword placement skip them.

#include "foundation/helper/qr/QrMatrix.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Helper::Qr {

class QrSymbolBuilder {
public:
    // Draws timing, finder, separator and alignment patterns, the version
    // information (version 7 and up) and reserves the format areas.
    // Throws System::ArgumentOutOfRangeException outside versions 1..10.
    explicit QrSymbolBuilder(int version);

    // Places the codeword bits in the zig-zag order from the right edge;
    // modules left over stay light. Throws System::ArgumentException when
    // the codewords do not match the version's raw codeword count.
    void DrawCodewords(std::span<const uint8_t> codewords);
    // Inverts the non-function modules the mask selects; applying the same
    // mask again takes it off.
    void ApplyMask(int mask);
    // Both copies of the format information and the always-dark module.
    void DrawFormatBits(int mask);
    // Tries every mask on the drawn codewords and returns the one with the
    // lowest penalty, the lower number on a tie; leaves the symbol unmasked.
    int ChooseMask();
    // Chooses, applies and draws the best mask.
    void Finish();

    int Version() const noexcept { return m_Version; }
    const QrMatrix& Matrix() const noexcept { return m_Matrix; }
    bool IsFunction(int x, int y) const { return m_Function[static_cast<size_t>(x)][static_cast<size_t>(y)]; }

private:
    void SetFunction(int x, int y, bool dark);
    void DrawFinder(int centreX, int centreY);
    void DrawAlignment(int centreX, int centreY);
    void DrawVersionBits();

    int m_Version;
    QrMatrix m_Matrix;
    std::vector<std::vector<bool>> m_Function;
};

} // namespace Helper::Qr

/*
 * Draws a symbol into one matrix, while m_Function marks the modules that fixed patterns occupy.
 * The constructor draws those patterns and reserves the format and version areas, DrawCodewords
 * fills what is left, and Finish picks and applies a mask. Data and masks skip marked modules, so
 * all marking has to precede them, and Finish must follow DrawCodewords because the mask is scored
 * on the placed data. Finish belongs at the end and runs once: a second call would lay another
 * mask over the first.
 */
#include "foundation/helper/qr/QrSymbolBuilder.h"

#include "foundation/helper/QRCodeTextureGenerator.h"
#include "foundation/helper/qr/QrFormatInfo.h"
#include "foundation/helper/qr/QrMask.h"
#include "foundation/helper/qr/QrPenalty.h"
#include "foundation/helper/qr/QrVersion.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace Helper::Qr {

namespace {
using Generator = QRCodeTextureGenerator;
constexpr int kTimingLine = 6;
constexpr int kFinderReach = 4;    // finder (radius 3) plus its separator
constexpr int kAlignmentReach = 2; // 5 x 5
constexpr int kFirstVersionWithVersionInfo = 7;
constexpr int kBitsPerByte = 8;

bool Bit(uint32_t bits, int index) { return ((bits >> index) & 1u) != 0; }

int CheckedVersion(int version) {
    if (version < Generator::MinVersion || version > Generator::MaxVersion)
        throw System::ArgumentOutOfRangeException("QrSymbolBuilder: version " + std::to_string(version) +
                                                  " is outside " + std::to_string(Generator::MinVersion) + ".." +
                                                  std::to_string(Generator::MaxVersion));
    return version;
}
} // namespace

// Members are initialised in declaration order, and m_Function takes its size from m_Matrix, so
// m_Matrix must be declared before it.
QrSymbolBuilder::QrSymbolBuilder(int version)
    : m_Version(CheckedVersion(version)),
      m_Matrix(QrVersion::SymbolSize(version)),
      m_Function(static_cast<size_t>(m_Matrix.Size), std::vector<bool>(static_cast<size_t>(m_Matrix.Size), false)) {
    const int size = m_Matrix.Size;
    for (int i = 0; i < size; ++i) {
        // The timing lines are drawn over the full width first; the finders then overwrite their
        // ends.
        SetFunction(kTimingLine, i, i % 2 == 0);
        SetFunction(i, kTimingLine, i % 2 == 0);
    }
    DrawFinder(3, 3);
    DrawFinder(size - 4, 3);
    DrawFinder(3, size - 4);

    const std::vector<int> positions = QrVersion::AlignmentPositions(version);
    const size_t count = positions.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < count; ++j) {
            // These three corners of the position grid are taken by finders; the bottom-right
            // corner has none and gets its alignment pattern.
            const bool onFinder = (i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0);
            if (!onFinder) DrawAlignment(positions[i], positions[j]);
        }

    // Reserve the format areas now; the real bits go in once the mask is known.
    DrawFormatBits(0);
    // Already final here, since these bits depend on the version and not on the mask.
    DrawVersionBits();
}

void QrSymbolBuilder::SetFunction(int x, int y, bool dark) {
    m_Matrix.Set(x, y, dark);
    // The mark is never cleared, so a later redraw of the format bits changes only colours.
    m_Function[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
}

void QrSymbolBuilder::DrawFinder(int centreX, int centreY) {
    for (int dy = -kFinderReach; dy <= kFinderReach; ++dy)
        for (int dx = -kFinderReach; dx <= kFinderReach; ++dx) {
            const int x = centreX + dx;
            const int y = centreY + dy;
            // The reach of 4 extends the separator one module past the outer edge, for example to
            // 3 - 4 = -1, so that part is clipped.
            if (x < 0 || y < 0 || x >= m_Matrix.Size || y >= m_Matrix.Size) continue;
            // Counts square rings from the centre: 0 and 1 form the dark core, 2 is light, 3 is
            // the dark frame and 4 the light separator.
            const int ring = std::max(std::abs(dx), std::abs(dy));
            SetFunction(x, y, ring != 2 && ring != 4);
        }
}

void QrSymbolBuilder::DrawAlignment(int centreX, int centreY) {
    for (int dy = -kAlignmentReach; dy <= kAlignmentReach; ++dy)
        for (int dx = -kAlignmentReach; dx <= kAlignmentReach; ++dx)
            SetFunction(centreX + dx, centreY + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
}

void QrSymbolBuilder::DrawFormatBits(int mask) {
    const uint32_t bits = QrFormatInfo::FormatBits(mask);
    const int size = m_Matrix.Size;
    // Copy around the top-left finder, skipping the timing lines.
    for (int i = 0; i <= 5; ++i) SetFunction(8, i, Bit(bits, i));
    // Row 6 belongs to the timing line, so bit 6 moves on to row 7. Column 6 is skipped likewise:
    // bit 8 sits at x = 7 and bit 9 at x = 5.
    SetFunction(8, 7, Bit(bits, 6));
    SetFunction(8, 8, Bit(bits, 7));
    SetFunction(7, 8, Bit(bits, 8));
    for (int i = 9; i < QrFormatInfo::FormatBitCount; ++i) SetFunction(14 - i, 8, Bit(bits, i));
    // Copy split between the top-right and bottom-left finders.
    for (int i = 0; i < 8; ++i) SetFunction(size - 1 - i, 8, Bit(bits, i));
    for (int i = 8; i < QrFormatInfo::FormatBitCount; ++i) SetFunction(8, size - 15 + i, Bit(bits, i));
    // This module is dark whatever the mask; it sits just above bit 8 of the second copy.
    SetFunction(8, size - 8, true);
}

void QrSymbolBuilder::DrawVersionBits() {
    if (m_Version < kFirstVersionWithVersionInfo) return;
    const uint32_t bits = QrFormatInfo::VersionBits(m_Version);
    const int size = m_Matrix.Size;
    for (int i = 0; i < QrFormatInfo::VersionBitCount; ++i) {
        // a covers the three lines size - 11 to size - 9, right beside the finder's separator, and
        // b runs from 0 to 5.
        const int a = size - 11 + i % 3;
        const int b = i / 3;
        SetFunction(a, b, Bit(bits, i)); // top-right block
        SetFunction(b, a, Bit(bits, i)); // bottom-left block
    }
}

void QrSymbolBuilder::DrawCodewords(std::span<const uint8_t> codewords) {
    if (codewords.size() != static_cast<size_t>(QrVersion::RawCodewords(m_Version)))
        throw System::ArgumentException("QrSymbolBuilder.DrawCodewords: " + std::to_string(codewords.size()) +
                                        " codewords for version " + std::to_string(m_Version) + ", expected " +
                                        std::to_string(QrVersion::RawCodewords(m_Version)));
    const int size = m_Matrix.Size;
    const size_t totalBits = codewords.size() * kBitsPerByte;
    size_t next = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        // Steps over the vertical timing line, so the remaining pairs are columns 5-4, 3-2 and
        // 1-0.
        if (right == kTimingLine) right = kTimingLine - 1;
        // Direction alternates per pair. For size 21, right = 20 gives 21 & 2 = 0, upward, and
        // right = 18 gives 19 & 2 = 2, downward. After the step to 5, 6 & 2 = 2 keeps the
        // alternation going.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < size; ++step) {
            const int y = upward ? size - 1 - step : step;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (IsFunction(x, y)) continue;
                bool dark = false;
                // Modules left over after the last codeword bit stay light here, but the mask
                // still applies to them.
                if (next < totalBits) {
                    // Takes the highest bit of each codeword first, the same order in which
                    // BitBuffer packs them.
                    dark = ((codewords[next / kBitsPerByte] >> (kBitsPerByte - 1 - next % kBitsPerByte)) & 1) != 0;
                    ++next;
                }
                m_Matrix.Set(x, y, dark);
            }
        }
    }
}

// Flips modules in place, so applying the same mask again restores the data. ChooseMask relies on
// this.
void QrSymbolBuilder::ApplyMask(int mask) {
    for (int x = 0; x < m_Matrix.Size; ++x)
        for (int y = 0; y < m_Matrix.Size; ++y)
            if (!IsFunction(x, y) && QrMask::Inverts(mask, x, y)) m_Matrix.Set(x, y, !m_Matrix.IsDark(x, y));
}

int QrSymbolBuilder::ChooseMask() {
    int best = 0;
    int bestPenalty = std::numeric_limits<int>::max();
    for (int mask = 0; mask < QrMask::Count; ++mask) {
        ApplyMask(mask);
        // The format bits differ per mask and count toward the penalty, so they are drawn before
        // scoring.
        DrawFormatBits(mask);
        const int penalty = QrPenalty::Score(m_Matrix);
        // The strict comparison keeps the lowest mask number on a tie.
        if (penalty < bestPenalty) {
            best = mask;
            bestPenalty = penalty;
        }
        // Takes the trial mask off again, so that the next one starts from plain data.
        ApplyMask(mask);
    }
    return best;
}

void QrSymbolBuilder::Finish() {
    const int mask = ChooseMask();
    // ChooseMask leaves the data unmasked and the format bits of the last mask tried, so both must
    // be set for the chosen one.
    ApplyMask(mask);
    DrawFormatBits(mask);
}

} // namespace Helper::Qr

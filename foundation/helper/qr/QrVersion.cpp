/*
 * Works out by arithmetic what each symbol version can hold. Module counts lead to codewords, and
 * taking off the error-correction codewords leaves the data capacity on which the byte limit and
 * version search rest. Nothing is stored, and the version number directly indexes the generator's
 * error-correction tables.
 */
#include "foundation/helper/qr/QrVersion.h"

#include "foundation/helper/QRCodeTextureGenerator.h"

namespace Helper::Qr {

namespace {
using Generator = QRCodeTextureGenerator;
constexpr int kBitsPerCodeword = 8;
constexpr int kFirstVersionWithAlignment = 2;
constexpr int kFirstVersionWithVersionInfo = 7;
constexpr int kVersionInfoModules = 36; // two 6 x 3 blocks
constexpr int kFirstVersionWithLongCount = 10;
constexpr int kShortCountBits = 8;
constexpr int kLongCountBits = 16;
constexpr int kFirstAlignmentPosition = 6;
} // namespace

int QrVersion::SymbolSize(int version) noexcept { return 4 * version + 17; }

int QrVersion::RawDataModules(int version) noexcept {
    int modules = (16 * version + 128) * version + 64;
    if (version >= kFirstVersionWithAlignment) {
        const int n = AlignmentCount(version);
        // There are n * n - 3 alignment patterns of 25 modules, and 10 * (n - 2) of those modules
        // were already taken off with the timing lines. Version 7 has n = 3: 1744 - 140 - 36 =
        // 1568 modules, or 196 codewords.
        modules -= (25 * n - 10) * n - 55;
        if (version >= kFirstVersionWithVersionInfo) modules -= kVersionInfoModules;
    }
    return modules;
}

int QrVersion::DataCodewords(int version) noexcept {
    const auto v = static_cast<size_t>(version);
    return RawCodewords(version) - Generator::EccCodewordsPerBlock[v] * Generator::NumErrorCorrectionBlocks[v];
}

int QrVersion::CountBits(int version) noexcept {
    return version >= kFirstVersionWithLongCount ? kLongCountBits : kShortCountBits;
}

int QrVersion::MaxBytes(int version) noexcept {
    // The stream must stay strictly below the capacity: 4 + count + 8n < capacity.
    const int free = DataCodewords(version) * kBitsPerCodeword - ModeIndicatorBits - CountBits(version) - 1;
    return free / kBitsPerCodeword;
}

int QrVersion::SmallestVersionFor(int byteCount) noexcept {
    if (byteCount < 0) return 0;
    for (int v = Generator::MinVersion; v <= Generator::MaxVersion; ++v) {
        const long long needed =
            ModeIndicatorBits + CountBits(v) + static_cast<long long>(kBitsPerCodeword) * byteCount;
        // Mode, count and byte bits add up to 4 more than a multiple of 8, so they never equal the
        // capacity exactly.
        if (static_cast<long long>(DataCodewords(v)) * kBitsPerCodeword > needed) return v;
    }
    return 0;
}

std::vector<int> QrVersion::AlignmentPositions(int version) {
    if (version < kFirstVersionWithAlignment) return {};
    const int n = AlignmentCount(version);
    // Dividing before doubling keeps the step even, and n is at least 2 here, so the divisor is
    // never zero. Version 7 gives 32 / 4 * 2 = 16 and the positions 6, 22, 38.
    const int step = (4 * version + 4) / (2 * n - 2) * 2;
    std::vector<int> positions(static_cast<size_t>(n));
    positions[0] = kFirstAlignmentPosition;
    // The last one sits 7 modules in from the far edge; the rest step down from it.
    int position = 4 * version + 10;
    for (int i = n - 1; i >= 1; --i, position -= step) positions[static_cast<size_t>(i)] = position;
    return positions;
}

} // namespace Helper::Qr

/*
 * Compares the format words of masks 0 to 7 and the version words of versions 7 to 10 with literal
 * tables, so any change in how they are computed fails with the mask or version printed.
 */
#include "foundation/helper/qr/QrFormatInfo.h"

#include <gtest/gtest.h>

#include <cstdint>

using Helper::Qr::QrFormatInfo;

namespace {

TEST(QrFormatInfoTest, LevelLFormatWordsOfEveryMask) {
    // The standard's table of format information, level L (01), masks 0..7.
    const uint32_t expected[] = {0x77C4, 0x72F3, 0x7DAA, 0x789D, 0x662F, 0x6318, 0x6C41, 0x6976};
    for (int mask = 0; mask < 8; ++mask) EXPECT_EQ(QrFormatInfo::FormatBits(mask), expected[mask]) << mask;
}

TEST(QrFormatInfoTest, VersionWordsOfVersionsSevenToTen) {
    const uint32_t expected[] = {0x07C94, 0x085BC, 0x09A99, 0x0A4D3};
    for (int version = 7; version <= 10; ++version)
        EXPECT_EQ(QrFormatInfo::VersionBits(version), expected[version - 7]) << version;
}

} // namespace

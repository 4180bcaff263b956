/*
 * Checks the figures of each QR version against a literal table, then uses the same rows to check
 * the choice of version at its boundaries. Both the version lookup and the full Encode path are
 * tried with the largest byte count that fits and with one byte more, so the two cannot drift
 * apart unnoticed.
 */
#include "foundation/helper/qr/QrVersion.h"

#include "foundation/helper/QRCodeTextureGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Helper::QRCodeTextureGenerator;
using Helper::Qr::QrVersion;

namespace {

// maxBytes is dataCodewords less the header of 4 mode bits and the count field, rounded down.
// Version 1 has 19 * 8 - 12 = 140 bits, thus 17 bytes; version 10 has a 16-bit count, so 274 * 8 -
// 20 = 2172 bits give 271 bytes.
struct VersionRow {
    int version;
    int size;
    int rawCodewords;
    int dataCodewords;
    int maxBytes;
    // Centre coordinates used for both axes; empty for version 1, which has no alignment pattern.
    std::vector<int> alignment;
};

// Level-L byte-mode figures of the standard's capacity tables.
const VersionRow kRows[] = {
    {1, 21, 26, 19, 17, {}},
    {2, 25, 44, 34, 32, {6, 18}},
    {3, 29, 70, 55, 53, {6, 22}},
    {4, 33, 100, 80, 78, {6, 26}},
    {5, 37, 134, 108, 106, {6, 30}},
    {6, 41, 172, 136, 134, {6, 34}},
    {7, 45, 196, 156, 154, {6, 22, 38}},
    {8, 49, 242, 194, 192, {6, 24, 42}},
    {9, 53, 292, 232, 230, {6, 26, 46}},
    {10, 57, 346, 274, 271, {6, 28, 50}},
};

TEST(QrVersionTest, CapacityTable) {
    for (const VersionRow& row : kRows) {
        SCOPED_TRACE("version " + std::to_string(row.version));
        EXPECT_EQ(QrVersion::SymbolSize(row.version), row.size);
        EXPECT_EQ(QrVersion::RawCodewords(row.version), row.rawCodewords);
        EXPECT_EQ(QrVersion::DataCodewords(row.version), row.dataCodewords);
        EXPECT_EQ(QrVersion::MaxBytes(row.version), row.maxBytes);
        EXPECT_EQ(QrVersion::AlignmentPositions(row.version), row.alignment);
        EXPECT_EQ(QrVersion::CountBits(row.version), row.version < 10 ? 8 : 16);
    }
}

// The generator picks the smallest version that holds the bytes: the last
// byte count of each version stays, one more moves up, past version 10 none.
TEST(QrVersionTest, TextLengthsChooseTheSmallestVersion) {
    for (const VersionRow& row : kRows) {
        SCOPED_TRACE("version " + std::to_string(row.version));
        EXPECT_EQ(QrVersion::SmallestVersionFor(row.maxBytes), row.version);
        const auto fits = QRCodeTextureGenerator::Encode(std::string(static_cast<size_t>(row.maxBytes), 'a'));
        ASSERT_TRUE(fits);
        EXPECT_EQ(fits->Size, row.size);

        // SmallestVersionFor answers 0 when nothing fits. For 272 bytes it must give 0, and Encode
        // must return an empty optional.
        const int next = row.version == QRCodeTextureGenerator::MaxVersion ? 0 : row.version + 1;
        EXPECT_EQ(QrVersion::SmallestVersionFor(row.maxBytes + 1), next);
        const auto over = QRCodeTextureGenerator::Encode(std::string(static_cast<size_t>(row.maxBytes + 1), 'a'));
        EXPECT_EQ(over.has_value(), next != 0);
        if (over) {
            EXPECT_EQ(over->Size, QrVersion::SymbolSize(next));
        }
    }
    EXPECT_EQ(QRCodeTextureGenerator::Encode("hello")->Size, 21);
    EXPECT_EQ(QrVersion::SmallestVersionFor(1), 1);
}

} // namespace

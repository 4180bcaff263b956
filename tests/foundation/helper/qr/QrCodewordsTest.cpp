/*
 * Checks the path from raw bytes to the final QR codeword order. DataStream adds the header,
 * terminator and padding for a version, Blocks splits the data and appends error correction, and
 * Interleave merges the blocks column by column. Each step needs the same version, since it fixes
 * the sizes.
 */
#include "foundation/helper/qr/QrCodewords.h"

#include "foundation/helper/qr/QrVersion.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Helper::Qr::QrCodewords;
using Helper::Qr::QrVersion;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(QrCodewordsTest, DataStreamOfHello) {
    // 0100 | 00000101 | h e l l o | 0000, then EC 11 alternately to 19 codewords.
    const std::vector<uint8_t> expected{0x40, 0x56, 0x86, 0x56, 0xC6, 0xC6, 0xF0, 0xEC, 0x11, 0xEC,
                                        0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    // Header, count, five bytes and terminator take 4 + 8 + 40 + 4 = 56 bits, or 7 codewords, so
    // 12 padding bytes follow.
    EXPECT_EQ(QrCodewords::DataStream(Bytes("hello"), 1), expected);
}

TEST(QrCodewordsTest, VersionTenCountsInSixteenBits) {
    const std::vector<uint8_t> text(200, 0xFF);
    const std::vector<uint8_t> stream = QrCodewords::DataStream(text, 10);
    ASSERT_EQ(stream.size(), 274u);
    // 0100 | 0000 0000 1100 1000 | 1111...
    EXPECT_EQ(stream[0], 0x40);
    // The count 200 is 00C8 in sixteen bits; the four mode bits ahead of it shift it by half a
    // byte, giving 40 0C 8F.
    EXPECT_EQ(stream[1], 0x0C);
    EXPECT_EQ(stream[2], 0x8F);
    EXPECT_EQ(stream[201], 0xFF);
    EXPECT_EQ(stream[202], 0xF0); // last nibble of the bytes, then the terminator
    EXPECT_EQ(stream[203], 0xEC);
    EXPECT_EQ(stream[204], 0x11);
}

TEST(QrCodewordsTest, FullVersionLeavesNoRoomForPadding) {
    // Seventeen bytes need 4 + 8 + 136 + 4 = 152 bits, exactly the 19 codewords of version 1.
    const std::vector<uint8_t> stream = QrCodewords::DataStream(std::vector<uint8_t>(17, 0xAA), 1);
    ASSERT_EQ(stream.size(), 19u);
    EXPECT_EQ(stream[18], 0xA0); // last nibble, then the 4-bit terminator fills the capacity
}

TEST(QrCodewordsTest, BlocksShortFirstAndInterleavedByColumn) {
    std::vector<uint8_t> data(274);
    // Values wrap at 256, so position 273 holds 17; the comparisons below cast in the same way.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    const auto blocks = QrCodewords::Blocks(data, 10);
    ASSERT_EQ(blocks.size(), 4u);
    // The data lengths add up to 274, and each block gains 18 error-correction bytes, which makes
    // 346 in total.
    const size_t dataLengths[] = {68, 68, 69, 69};
    size_t first = 0;
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(blocks[b].size(), dataLengths[b] + 18) << b;
        EXPECT_EQ(blocks[b][0], static_cast<uint8_t>(first)) << b;
        first += dataLengths[b];
    }

    const std::vector<uint8_t> out = QrCodewords::Interleave(blocks, 10);
    ASSERT_EQ(out.size(), 346u);
    const std::vector<uint8_t> head(out.begin(), out.begin() + 8);
    // The first column takes the first byte of each block, at data positions 0, 68, 136 and 205;
    // the second column takes the next ones.
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 68, 136, 205, 1, 69, 137, 206}));
    // The last data column exists only in the two long blocks.
    EXPECT_EQ(out[4 * 68], 204);
    EXPECT_EQ(out[4 * 68 + 1], static_cast<uint8_t>(273));
    // Then the error-correction bytes, column by column.
    for (size_t b = 0; b < 4; ++b) EXPECT_EQ(out[274 + b], blocks[b][dataLengths[b]]) << b;
    EXPECT_EQ(out[345], blocks[3].back());
}

TEST(QrCodewordsTest, MismatchedInputIsRefused) {
    // One byte more than version 1 can hold.
    EXPECT_THROW(QrCodewords::DataStream(std::vector<uint8_t>(18, 1), 1), System::ArgumentException);
    // The single byte would fit, so it is the version that is refused: 11 is out of range here, as
    // 0 is for Blocks below.
    EXPECT_THROW(QrCodewords::DataStream(Bytes("a"), 11), System::ArgumentOutOfRangeException);
    // Blocks needs exactly the 19 data codewords of version 1 and does not pad a shorter input.
    EXPECT_THROW(QrCodewords::Blocks(std::vector<uint8_t>(18, 0), 1), System::ArgumentException);
    EXPECT_THROW(QrCodewords::Blocks(std::vector<uint8_t>(19, 0), 0), System::ArgumentOutOfRangeException);
}

} // namespace

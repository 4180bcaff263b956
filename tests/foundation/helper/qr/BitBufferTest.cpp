/*
 * Checks that bits are packed into bytes from the highest bit down, and that a refused length
 * leaves the buffer empty. Appends build on one another, so each expected byte depends on the bits
 * written before it.
 */
#include "foundation/helper/qr/BitBuffer.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

using Helper::Qr::BitBuffer;

namespace {

TEST(QrBitBufferTest, BitsGoMostSignificantFirstAcrossByteBoundaries) {
    BitBuffer buffer;
    buffer.AppendBits(0b0100, 4);
    buffer.AppendBits(0x1FF, 9); // only the lowest 9 bits, highest first
    buffer.AppendBit(true);
    buffer.AppendBits(0xFFFF, 0); // nothing
    EXPECT_EQ(buffer.Length(), 14);
    ASSERT_EQ(buffer.ToBytes().size(), 2u);
    EXPECT_EQ(buffer.ToBytes()[0], 0x4F); // 0100 1111
    EXPECT_EQ(buffer.ToBytes()[1], 0xFC); // 1111 1100: the unused low bits stay zero

    // Adds 16 bits to the 14 present. The first two, 10, fill the second byte to FE; the next
    // eight, 1010 1111, make AF; the last six, 001101, are padded with zeros to 34.
    buffer.AppendBits(0xABCD, BitBuffer::MaxAppendLength);
    EXPECT_EQ(buffer.Length(), 30);
    ASSERT_EQ(buffer.ToBytes().size(), 4u);
    EXPECT_EQ(buffer.ToBytes()[1], 0xFE);
    EXPECT_EQ(buffer.ToBytes()[2], 0xAF);
    EXPECT_EQ(buffer.ToBytes()[3], 0x34);
}

TEST(QrBitBufferTest, LengthOutsideRangeIsRefusedAndWritesNothing) {
    for (int length : {-1, BitBuffer::MaxAppendLength + 1}) {
        BitBuffer buffer;
        try {
            buffer.AppendBits(1, length);
            FAIL() << "accepted length " << length;
        } catch (const System::ArgumentOutOfRangeException& error) {
            // The message has to name the parameter at fault, so renaming it affects this test.
            EXPECT_NE(std::string(error.what()).find("length"), std::string::npos) << error.what();
        }
        EXPECT_EQ(buffer.Length(), 0);
        EXPECT_TRUE(buffer.ToBytes().empty());
    }
}

} // namespace

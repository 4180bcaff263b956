/*
 * Reads finished QR symbols back module by module, and checks the builder's masking and its choice
 * of mask. The helpers turn text into interleaved codewords, take the two format copies out of a
 * matrix and map a format word to a mask number, so the tests can compare Encode with work done
 * step by step. Tests that drive the builder themselves draw the codewords first, then apply a
 * mask, draw that mask's format bits, score, and apply the same mask again to take it off.
 */
#include "foundation/helper/qr/QrSymbolBuilder.h"

#include "foundation/helper/QRCodeTextureGenerator.h"
#include "foundation/helper/qr/QrCodewords.h"
#include "foundation/helper/qr/QrFormatInfo.h"
#include "foundation/helper/qr/QrPenalty.h"
#include "foundation/helper/qr/QrVersion.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using Helper::QRCodeTextureGenerator;
using namespace Helper::Qr;

namespace {

// The same version goes through all three stages, and DrawCodewords must later get it too: a
// version 1 builder refuses 25 codewords, one fewer than the 26 that version holds.
std::vector<uint8_t> Codewords(const std::string& text, int version) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return QrCodewords::Interleave(QrCodewords::Blocks(QrCodewords::DataStream(bytes, version), version), version);
}

// Characters run from '!' (33) to 'z' (122), one byte each, so the string length is also the byte
// count that picks the version. As 7 and 90 share no factor, the sequence repeats only after 90
// characters.
std::string TextOfLength(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('!' + (i * 7) % 90));
    return text;
}

// Format word as the reader takes it from the copy around the top-left
// finder, and from the copy split between the other two finders.
uint32_t ReadFormatNearTopLeft(const QrMatrix& m) {
    uint32_t bits = 0;
    auto put = [&](int index, int x, int y) { bits |= uint32_t{m.IsDark(x, y)} << index; };
    // Bits 0 to 5 go down column 8. Row 6 belongs to the timing pattern, so bits 6 and 7 sit in
    // rows 7 and 8. Bit 8 turns the corner to column 7, column 6 is skipped for the same reason,
    // and bits 9 to 14 run from column 5 to column 0.
    for (int i = 0; i <= 5; ++i) put(i, 8, i);
    put(6, 8, 7);
    put(7, 8, 8);
    put(8, 7, 8);
    for (int i = 9; i < 15; ++i) put(i, 14 - i, 8);
    return bits;
}

uint32_t ReadFormatSplit(const QrMatrix& m) {
    uint32_t bits = 0;
    // Bits 0 to 7 run left from the right edge along row 8.
    for (int i = 0; i < 8; ++i) bits |= uint32_t{m.IsDark(m.Size - 1 - i, 8)} << i;
    // Bits 8 to 14 run down column 8 to the bottom edge: in a symbol of 21, bit 8 is at row 14 and
    // bit 14 at row 20. Row 13 is left out because it holds the always-dark module.
    for (int i = 8; i < 15; ++i) bits |= uint32_t{m.IsDark(8, m.Size - 15 + i)} << i;
    return bits;
}

// Only an exact match counts, so a single wrong bit gives -1 instead of the nearest mask.
int MaskOf(uint32_t formatWord) {
    for (int mask = 0; mask < 8; ++mask)
        if (QrFormatInfo::FormatBits(mask) == formatWord) return mask;
    return -1;
}

// Finder with its light separator, judged by ring: rings 0, 1 and 3 dark.
bool HasFinder(const QrMatrix& m, int cx, int cy) {
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = cx + dx, y = cy + dy;
            // The 9 by 9 window reaches one module past the symbol on its outer sides: around
            // centre 3, dx = -4 gives x = -1. The separator exists only on the inner sides.
            if (x < 0 || y < 0 || x >= m.Size || y >= m.Size) continue;
            // The larger of the two distances numbers the square rings around the centre; ring 2
            // and the separator, ring 4, must be light.
            const int ring = std::max(std::abs(dx), std::abs(dy));
            if (m.IsDark(x, y) != (ring == 0 || ring == 1 || ring == 3)) return false;
        }
    return true;
}

TEST(QrSymbolBuilderTest, FunctionPatternsAndFormatOfEveryVersion) {
    for (int version = QRCodeTextureGenerator::MinVersion; version <= QRCodeTextureGenerator::MaxVersion; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        // Text of exactly the version's capacity makes Encode choose this version, which the size
        // check below confirms.
        const auto matrix = QRCodeTextureGenerator::Encode(TextOfLength(QrVersion::MaxBytes(version)));
        ASSERT_TRUE(matrix);
        const QrMatrix& m = *matrix;
        ASSERT_EQ(m.Size, 4 * version + 17);

        EXPECT_TRUE(HasFinder(m, 3, 3));
        EXPECT_TRUE(HasFinder(m, m.Size - 4, 3));
        EXPECT_TRUE(HasFinder(m, 3, m.Size - 4));
        // The range leaves out the eight modules at each end, which belong to the finders and
        // their separators.
        for (int i = 8; i < m.Size - 8; ++i) {
            EXPECT_EQ(m.IsDark(i, 6), i % 2 == 0) << "timing row at " << i;
            EXPECT_EQ(m.IsDark(6, i), i % 2 == 0) << "timing column at " << i;
        }
        for (int a : QrVersion::AlignmentPositions(version))
            for (int b : QrVersion::AlignmentPositions(version)) {
                // Three of the position pairs fall on finders and carry no alignment pattern. In
                // version 2, with positions 6 and 18 and size 25, only (18, 18) remains.
                const bool onFinder = (a == 6 && b == 6) || (a == 6 && b == m.Size - 7) || (a == m.Size - 7 && b == 6);
                if (onFinder) continue;
                // Four samples stand for the pattern: dark centre, two light modules of the ring
                // around it and one dark corner of the outer ring.
                EXPECT_TRUE(m.IsDark(a, b) && !m.IsDark(a + 1, b) && !m.IsDark(a, b - 1) && m.IsDark(a + 2, b + 2))
                    << "alignment at " << a << "," << b;
            }
        EXPECT_TRUE(m.IsDark(8, m.Size - 8)) << "always-dark module";

        const uint32_t format = ReadFormatNearTopLeft(m);
        EXPECT_EQ(format, ReadFormatSplit(m)) << "the two format copies differ";
        EXPECT_NE(MaskOf(format), -1) << std::hex << format;

        if (version >= 7) {
            uint32_t topRight = 0, bottomLeft = 0;
            // The two copies are transposes of each other, three modules by six. In version 7, of
            // size 45, bit 4 is at (35, 1) in the top right copy and at (1, 35) in the bottom left
            // one.
            for (int i = 0; i < 18; ++i) {
                topRight |= uint32_t{m.IsDark(m.Size - 11 + i % 3, i / 3)} << i;
                bottomLeft |= uint32_t{m.IsDark(i / 3, m.Size - 11 + i % 3)} << i;
            }
            EXPECT_EQ(topRight, QrFormatInfo::VersionBits(version));
            EXPECT_EQ(bottomLeft, QrFormatInfo::VersionBits(version));
        }
    }
}

// The kept mask is the first of the lowest penalties, each penalty taken
// with that mask's format information drawn.
TEST(QrSymbolBuilderTest, LowestPenaltyMaskWinsAndTiesGoToTheLowerNumber) {
    struct Case {
        std::string text;
        int version;
        bool tied; // two masks share the lowest penalty
    };
    const Case cases[] = {
        {"hello", 1, false},       {TextOfLength(40), 3, false}, {TextOfLength(150), 7, false},
        {TextOfLength(271), 10, false}, {"tie 95", 1, true}, {"tie 125", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QrSymbolBuilder builder(c.version);
        builder.DrawCodewords(Codewords(c.text, c.version));
        std::vector<int> penalties;
        for (int mask = 0; mask < 8; ++mask) {
            builder.ApplyMask(mask);
            builder.DrawFormatBits(mask);
            penalties.push_back(QrPenalty::Score(builder.Matrix()));
            // Applying a mask twice cancels it, so each round starts from unmasked data. The
            // format bits stay, and the next round draws over them.
            builder.ApplyMask(mask);
        }
        // min_element returns the first of equal values, which is the tie rule the builder has to
        // follow.
        const auto lowest = std::min_element(penalties.begin(), penalties.end());
        const int expected = static_cast<int>(lowest - penalties.begin());
        // Keeps the table honest: if scoring changed so that a "tie" text no longer tied, this
        // line would fail instead of the tie rule going untested.
        EXPECT_EQ(std::count(penalties.begin(), penalties.end(), *lowest) > 1, c.tied);
        EXPECT_EQ(builder.ChooseMask(), expected);

        const auto encoded = QRCodeTextureGenerator::Encode(c.text);
        ASSERT_TRUE(encoded);
        EXPECT_EQ(MaskOf(ReadFormatNearTopLeft(*encoded)), expected);
        // An equal score ties the encoded symbol to the same mask and format bits as the round
        // scored above.
        EXPECT_EQ(QrPenalty::Score(*encoded), penalties[static_cast<size_t>(expected)]);
    }
}

TEST(QrSymbolBuilderTest, MaskTwiceRestoresTheSymbolAndSparesFunctionModules) {
    QrSymbolBuilder builder(7);
    builder.DrawCodewords(Codewords("mask", 7));
    // A copy is needed here, since the builder's own matrix changes with each ApplyMask below.
    const QrMatrix before = builder.Matrix();
    for (int mask = 0; mask < 8; ++mask) {
        builder.ApplyMask(mask);
        for (int x = 0; x < before.Size; ++x)
            for (int y = 0; y < before.Size; ++y)
                if (builder.IsFunction(x, y)) {
                    ASSERT_EQ(builder.Matrix().IsDark(x, y), before.IsDark(x, y));
                }
        builder.ApplyMask(mask);
        EXPECT_EQ(builder.Matrix().Modules, before.Modules) << mask;
    }
}

// Versions 0 and 11 lie just outside the supported range of 1 to 10, and 25 codewords are one
// short of version 1's 26.
TEST(QrSymbolBuilderTest, BadInputIsRefused) {
    EXPECT_THROW(QrSymbolBuilder(0), System::ArgumentOutOfRangeException);
    EXPECT_THROW(QrSymbolBuilder(11), System::ArgumentOutOfRangeException);
    QrSymbolBuilder builder(1);
    EXPECT_THROW(builder.DrawCodewords(std::vector<uint8_t>(25, 0)), System::ArgumentException);
}

} // namespace

/*
 * Tests the Reed-Solomon code with a second, slower implementation of the field arithmetic.
 * SlowMultiply is the base: SlowPower repeats it, and Syndromes uses both to evaluate a block at
 * successive powers of 2. Products, powers and the generator are compared directly, while finished
 * blocks from QrCodewords are judged by whether all their syndromes are zero.
 */
#include "foundation/helper/qr/ReedSolomon.h"

#include "foundation/helper/QRCodeTextureGenerator.h"
#include "foundation/helper/qr/QrCodewords.h"
#include "foundation/helper/qr/QrVersion.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Helper::QRCodeTextureGenerator;
using Helper::Qr::QrCodewords;
using Helper::Qr::QrVersion;
using Helper::Qr::ReedSolomon;

namespace {

// Field arithmetic of our own, shift and reduce, so the checks do not lean
// on the tables under test.
uint8_t SlowMultiply(uint8_t a, uint8_t b) {
    unsigned product = 0;
    unsigned x = a;
    for (unsigned y = b; y != 0; y >>= 1) {
        if (y & 1u) product ^= x;
        x <<= 1;
        // Reduces by x^8 + x^4 + x^3 + x^2 + 1, which keeps x within eight bits before the next
        // shift. For 0x80 * 2, x becomes 0x100, then 0x100 ^ 0x11D = 0x1D, and that is the
        // product.
        if (x & 0x100u) x ^= 0x11Du;
    }
    return static_cast<uint8_t>(product);
}

// A negative exponent would skip the loop and give 1, so callers have to pass the equivalent
// exponent from 0 upwards.
uint8_t SlowPower(int exponent) {
    uint8_t value = 1;
    for (int i = 0; i < exponent; ++i) value = SlowMultiply(value, 2);
    return value;
}

// codeword(x) evaluated at alpha^i for i < count, coefficients highest power first.
std::vector<uint8_t> Syndromes(const std::vector<uint8_t>& codeword, int count) {
    std::vector<uint8_t> syndromes;
    for (int i = 0; i < count; ++i) {
        const uint8_t point = SlowPower(i);
        uint8_t value = 0;
        // Horner's rule, with XOR as the field's addition. For the bytes {3, 6} at point 2, value
        // goes 3, then 3 * 2 ^ 6 = 0, so 2 is a root.
        for (uint8_t c : codeword) value = static_cast<uint8_t>(SlowMultiply(value, point) ^ c);
        syndromes.push_back(value);
    }
    return syndromes;
}

bool AllZero(const std::vector<uint8_t>& values) {
    for (uint8_t v : values)
        if (v != 0) return false;
    return true;
}

TEST(QrReedSolomonTest, FieldProductsMatchShiftAndReduce) {
    // The counters are wider than a byte because a uint8_t could never reach 256 and the loop
    // would not end.
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            ASSERT_EQ(ReedSolomon::Multiply(static_cast<uint8_t>(a), static_cast<uint8_t>(b)),
                      SlowMultiply(static_cast<uint8_t>(a), static_cast<uint8_t>(b)))
                << a << " * " << b;
    EXPECT_EQ(ReedSolomon::Power(255), 1);
    // Powers of 2 repeat every 255 steps, so exponent -1 means 254.
    EXPECT_EQ(ReedSolomon::Power(-1), SlowPower(254));
}

TEST(QrReedSolomonTest, SevenCodewordGeneratorHasTheStandardExponents) {
    // x^7 + a^87 x^6 + a^229 x^5 + a^146 x^4 + a^149 x^3 + a^238 x^2 + a^102 x + a^21
    const int exponents[] = {87, 229, 146, 149, 238, 102, 21};
    // The leading coefficient, always 1, is not part of the result, which leaves seven entries for
    // degree 7.
    std::vector<uint8_t> expected;
    for (int e : exponents) expected.push_back(SlowPower(e));
    EXPECT_EQ(ReedSolomon::Generator(7), expected);
}

TEST(QrReedSolomonTest, GeneratorDegreeOutsideRangeIsRefused) {
    EXPECT_THROW(ReedSolomon::Generator(0), System::ArgumentOutOfRangeException);
    EXPECT_THROW(ReedSolomon::Generator(ReedSolomon::MaxDegree + 1), System::ArgumentOutOfRangeException);
}

// Every block of every version is a codeword (all syndromes zero); any one
// damaged byte shows in the syndromes.
TEST(QrReedSolomonTest, BlocksHaveZeroSyndromesUntilAByteFlips) {
    for (int version = QRCodeTextureGenerator::MinVersion; version <= QRCodeTextureGenerator::MaxVersion; ++version) {
        std::vector<uint8_t> text;
        // The cast wraps modulo 256; as 37 is odd, 256 successive bytes take every value once.
        for (int i = 0; i < QrVersion::MaxBytes(version); ++i) text.push_back(static_cast<uint8_t>(i * 37 + version));
        const auto blocks = QrCodewords::Blocks(QrCodewords::DataStream(text, version), version);
        const int ecc = QRCodeTextureGenerator::EccCodewordsPerBlock[static_cast<size_t>(version)];
        ASSERT_EQ(blocks.size(),
                  static_cast<size_t>(QRCodeTextureGenerator::NumErrorCorrectionBlocks[static_cast<size_t>(version)]));
        for (size_t b = 0; b < blocks.size(); ++b) {
            EXPECT_TRUE(AllZero(Syndromes(blocks[b], ecc))) << "version " << version << " block " << b;
            for (size_t at = 0; at < blocks[b].size(); ++at) {
                std::vector<uint8_t> damaged = blocks[b];
                // XOR with a nonzero value changes the byte whatever it was. The syndrome at point
                // 1 is the XOR of all bytes, so it goes from 0 to 0x5A.
                damaged[at] ^= 0x5A;
                ASSERT_FALSE(AllZero(Syndromes(damaged, ecc))) << "version " << version << " byte " << at;
            }
        }
    }
}

} // namespace

#pragma once
// Reed-Solomon error correction over GF(256) with the field polynomial
// x^8 + x^4 + x^3 + x^2 + 1 (0x11D), as QR codes use it.

#include <cstdint>
#include <span>
#include <vector>

namespace Helper::Qr {

class ReedSolomon {
public:
    static constexpr unsigned FieldPolynomial = 0x11D;
    // Largest generator degree a QR block needs is 30; 254 is the field's own limit.
    static constexpr int MaxDegree = 254;

    static uint8_t Multiply(uint8_t a, uint8_t b) noexcept;
    // alpha^exponent, exponent taken modulo 255.
    static uint8_t Power(int exponent) noexcept;

    // Generator polynomial with roots alpha^0 .. alpha^(degree-1): its
    // coefficients from the highest power down, the leading 1 left out
    // (degree values). Throws System::ArgumentOutOfRangeException for a
    // degree outside 1..MaxDegree.
    static std::vector<uint8_t> Generator(int degree);

    // The remainder of data(x) * x^degree divided by the generator: the
    // error-correction bytes that follow the data in a block.
    static std::vector<uint8_t> Remainder(std::span<const uint8_t> data, std::span<const uint8_t> generator);
};

} // namespace Helper::Qr

/*
 * Computes the error-correction bytes of a block with table-based arithmetic in GF(256). The
 * tables are built at compile time and never change; products and powers are read from them. A
 * caller first makes a generator for the wanted degree, then passes it with the data to get the
 * remainder.
 */
#include "foundation/helper/qr/ReedSolomon.h"

#include "kiln/base/Exceptions.h"

#include <array>
#include <string>

namespace Helper::Qr {

namespace {

constexpr int kFieldOrder = 255; // non-zero elements

struct FieldTables {
    std::array<uint8_t, kFieldOrder> exp{};
    std::array<int, 256> log{};
};

// Walks the powers of 2, reducing by the field polynomial on overflow: 0x80 doubles to 0x100,
// which becomes 0x1D. Zero is no power of 2, so log[0] keeps a meaningless 0 and Multiply must
// handle zero itself.
constexpr FieldTables BuildTables() {
    FieldTables t{};
    unsigned value = 1;
    for (int i = 0; i < kFieldOrder; ++i) {
        t.exp[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
        t.log[value] = i;
        value <<= 1;
        if (value & 0x100u) value ^= ReedSolomon::FieldPolynomial;
    }
    return t;
}

constexpr FieldTables kTables = BuildTables();

} // namespace

uint8_t ReedSolomon::Multiply(uint8_t a, uint8_t b) noexcept {
    if (a == 0 || b == 0) return 0;
    return kTables.exp[static_cast<size_t>((kTables.log[a] + kTables.log[b]) % kFieldOrder)];
}

uint8_t ReedSolomon::Power(int exponent) noexcept {
    int e = exponent % kFieldOrder;
    if (e < 0) e += kFieldOrder;
    return kTables.exp[static_cast<size_t>(e)];
}

std::vector<uint8_t> ReedSolomon::Generator(int degree) {
    if (degree < 1 || degree > MaxDegree)
        throw System::ArgumentOutOfRangeException("ReedSolomon.Generator: degree " + std::to_string(degree) +
                                                  " is outside 1.." + std::to_string(MaxDegree));
    // Start from g(x) = 1 and multiply by (x - alpha^i) for each root; in
    // GF(2^8) minus is plus. coefficients[0] is the highest power below the
    // implicit leading 1.
    std::vector<uint8_t> coefficients(static_cast<size_t>(degree), 0);
    coefficients.back() = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        // Going upwards matters: coefficients[j + 1] must still hold its value from the previous
        // round. For degree 2 the values run 0,1 then 1,1 then 3,2, which stands for x^2 + 3x + 2.
        for (size_t j = 0; j < coefficients.size(); ++j) {
            coefficients[j] = Multiply(coefficients[j], root);
            if (j + 1 < coefficients.size()) coefficients[j] ^= coefficients[j + 1];
        }
        root = Multiply(root, 2);
    }
    return coefficients;
}

std::vector<uint8_t> ReedSolomon::Remainder(std::span<const uint8_t> data, std::span<const uint8_t> generator) {
    std::vector<uint8_t> remainder(generator.size(), 0);
    if (remainder.empty()) return remainder;
    for (uint8_t byte : data) {
        // One step of long division: the factor cancels the leading term, the remainder shifts by
        // one byte, and the generator times the factor is added by XOR.
        const uint8_t factor = byte ^ remainder.front();
        for (size_t i = 0; i + 1 < remainder.size(); ++i) remainder[i] = remainder[i + 1];
        remainder.back() = 0;
        for (size_t i = 0; i < remainder.size(); ++i) remainder[i] ^= Multiply(generator[i], factor);
    }
    return remainder;
}

} // namespace Helper::Qr

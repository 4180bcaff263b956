#pragma once
// Decimal digit strings of numbers, the common ground of number printing and
// numeric format strings. Holding the exact decimal expansion of a double lets
// rounding decide on the true binary value (1.005 is 1.00499999999999989...)
// and be half away from zero only at true midpoints (0.125 -> 0.13).

#include <cstdint>
#include <string>

namespace System::Detail {

// value = (negative ? -1 : 1) * 0.d1 d2 d3 ... * 10^exponent.
// digits has no leading or trailing zeros; zero has no digits and exponent 0.
struct DecimalDigits {
    std::string digits;
    int32_t exponent = 0;
    bool negative = false;

    bool IsZero() const { return digits.empty(); }

    // Rounds half away from zero to at most fractionDigits digits after the
    // decimal point (a negative count rounds to tens, hundreds, ...).
    void RoundToFraction(int32_t fractionDigits);
    // Rounds half away from zero to at most count significant digits (count >= 1).
    void RoundToSignificant(int32_t count);

    // The digit worth 10^(exponent - 1 - index); '0' outside the stored digits.
    char DigitAt(int64_t index) const;

    // Exact expansion of a finite value (at most 767 significant digits).
    // NaN and infinities give an empty (zero) result: callers print those by name.
    static DecimalDigits Exact(double value);
    // Fewest digits that read back as the same double / float (finite values).
    static DecimalDigits Shortest(double value);
    static DecimalDigits Shortest(float value);
    static DecimalDigits FromInteger(uint64_t magnitude, bool negative);

private:
    void RoundAt(int64_t keep);
    void Normalize();
};

// .NET "G"-style text of (already rounded) digits: plain notation unless the
// first digit's decimal exponent is below -4 or at least max(precision, digit
// count); otherwise "d.dddE+XX" with exponentChar and at least two exponent digits.
std::string FormatGeneral(const DecimalDigits& d, int32_t precision, char exponentChar);

} // namespace System::Detail

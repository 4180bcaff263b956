#pragma once
// .NET numeric format strings with the invariant culture.
//
// Standard formats (letter + optional precision, at most 999):
//   D/d  integers only: decimal, zero-padded to the precision ("D3": 7 -> "007")
//   X/x  integers only: hexadecimal of the two's complement at the type's width
//   F/f  fixed, default 2 decimals          N/n  like F with "," groups
//   P/p  value * 100, "n %" (invariant)     E/e  "d.dddddde+ddd", default 6 decimals
//   G/g  general; without precision the shortest round-trip text (as ToString)
//   R/r  shortest round trip
// Anything else that starts with a letter and has only digits after it throws
// System::FormatException (currency "C" is not supported).
//
// Custom formats: '0' and '#' digit placeholders, '.', ',' (groups between
// placeholders, scaling by 1000 right before the point), '%' and U+2030
// per-mille, quoted 'literals' and "literals", '\' escapes, up to three ';'
// sections (positive;negative;zero). Exponent placeholders ("0E+0") throw
// System::FormatException.
//
// Rounding works on the exact binary value and is half away from zero, so a
// true midpoint rounds up in magnitude (0.125 "F2" -> "0.13", 2.5 "F0" -> "3")
// while values just below one stay down (2.675 is 2.67499999... -> "2.67",
// 1.005 -> "1.00"). As in .NET Core, F/N/P/E/G keep the sign of a negative
// double that rounds to zero ("-0.00"); custom formats drop it ("0.00").
// NaN and infinities print "NaN", "Infinity", "-Infinity" under every format
// except D and X, which reject floating-point values.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace System {

std::string FormatNumber(double value, std::string_view format);
std::string FormatNumber(float value, std::string_view format);

namespace Detail {
// bits: the value's two's complement at its own width (what X prints).
std::string FormatInteger(uint64_t magnitude, bool negative, uint64_t bits, std::string_view format);
} // namespace Detail

template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string FormatNumber(T value, std::string_view format) {
    using U = std::make_unsigned_t<T>;
    const uint64_t bits = static_cast<U>(value);
    if constexpr (std::is_signed_v<T>) {
        const bool negative = value < 0;
        // Unsigned negation keeps the minimum value exact.
        const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value))
                                            : static_cast<uint64_t>(value);
        return Detail::FormatInteger(magnitude, negative, bits, format);
    } else {
        return Detail::FormatInteger(bits, false, bits, format);
    }
}

} // namespace System

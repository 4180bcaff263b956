/*
 * Converts between doubles, 64-bit patterns and bytes. Writing goes through NumberToBits or a bit
 * cast to AppendInteger; reading goes from ReadInteger to IntegerBitsToNumber or a bit cast, so
 * byte order is handled in just two functions. Sizes run from 1 to 8 bytes, and the caller must
 * check that enough data is left before reading.
 */
#pragma once
// Fixed-size numbers to and from bytes in a chosen byte order, shared by the
// struct and pack modules. Integers travel as Lua numbers (doubles).

#include "luart/modules/ModuleGuard.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace LuaInterface::Modules {

constexpr bool kNativeLittle = std::endian::native == std::endian::little;
constexpr std::size_t kMaxIntegerBytes = 8;
constexpr double kTwoPow63Double = 9223372036854775808.0;
constexpr double kTwoPow64Double = 18446744073709551616.0;

// Bits of a Lua number truncated toward zero, as two's complement. Values
// outside [-2^63, 2^64) and non-finite values are rejected, never cast.
inline uint64_t NumberToBits(double value, const char* function) {
    if (!std::isfinite(value)) throw ModuleError(std::string(function) + ": integer expected, got non-finite number");
    const double truncated = std::trunc(value);
    if (truncated < -kTwoPow63Double || truncated >= kTwoPow64Double) {
        throw ModuleError(std::string(function) + ": integer out of range");
    }
    // Two casts, because values from 2^63 up do not fit int64_t and a negative double cannot be
    // cast to unsigned directly. -1.9 becomes -1, which sets all 64 bits.
    if (truncated >= kTwoPow63Double) return static_cast<uint64_t>(truncated);
    return static_cast<uint64_t>(static_cast<int64_t>(truncated));
}

// Only the low size bytes are written: 300 in one byte becomes 44.
inline void AppendInteger(std::string& out, uint64_t bits, std::size_t size, bool little) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = 8 * (little ? i : size - 1 - i);
        out.push_back(static_cast<char>((bits >> shift) & 0xFFu));
    }
}

inline uint64_t ReadInteger(const char* data, std::size_t size, bool little) {
    uint64_t bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Where char is signed, a byte such as 0xFF would otherwise sign-extend and set all higher
        // bits.
        const uint64_t byte = static_cast<unsigned char>(data[little ? i : size - 1 - i]);
        bits |= byte << (8 * i);
    }
    return bits;
}

inline double IntegerBitsToNumber(uint64_t bits, std::size_t size, bool isSigned) {
    if (isSigned && size < kMaxIntegerBytes) {
        const uint64_t signBit = uint64_t{1} << (8 * size - 1);
        // Sign extension: for size 1 and bits 0xFF, signBit is 0x80, the mask sets every bit above
        // the low eight, and the result is -1.
        if (bits & signBit) bits |= ~((signBit << 1) - 1);
    }
    if (isSigned) return static_cast<double>(static_cast<int64_t>(bits));
    return static_cast<double>(bits);
}

// Casting a double beyond the float range is undefined, so it becomes infinity first. NaN fails
// both tests and reaches the cast.
inline float NarrowToFloat(double value) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

inline void AppendFloat(std::string& out, double value, bool little) {
    AppendInteger(out, std::bit_cast<uint32_t>(NarrowToFloat(value)), sizeof(float), little);
}

inline void AppendDouble(std::string& out, double value, bool little) {
    AppendInteger(out, std::bit_cast<uint64_t>(value), sizeof(double), little);
}

// Widening is exact but does not restore lost digits: 0.1 stored as a float reads back as about
// 0.10000000149.
inline double ReadFloat(const char* data, bool little) {
    return std::bit_cast<float>(static_cast<uint32_t>(ReadInteger(data, sizeof(float), little)));
}

inline double ReadDouble(const char* data, bool little) {
    return std::bit_cast<double>(ReadInteger(data, sizeof(double), little));
}

} // namespace LuaInterface::Modules

/*
 * Moves integers and floating-point values between the host's byte order and a fixed one. The
 * public overloads all funnel into three templates: Swap reverses the bytes unconditionally, while
 * Big and Little choose between Swap and handing the value back untouched, according to the host's
 * order. Applying the same conversion twice restores the input, so one call serves for both
 * encoding and decoding.
 */
#include "client/gameserver/Converter.h"

#include <bit>

namespace Networking {

namespace {

// The wire is big-endian; the host's own order decides whether a value
// needs its bytes turned.
constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// The operand is promoted to int before shifting, so the cast has to trim the result: 0x1234 gives
// 0x123400 | 0x12 = 0x123412, cut to 0x3412.
constexpr uint16_t Reverse(uint16_t value) noexcept { return static_cast<uint16_t>((value >> 8) | (value << 8)); }
constexpr uint32_t Reverse(uint32_t value) noexcept { return __builtin_bswap32(value); }
constexpr uint64_t Reverse(uint64_t value) noexcept { return __builtin_bswap64(value); }

// T through the unsigned integer of its width.
template <class T>
using BitsOf = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;

template <class T>
T Swap(T value) noexcept {
    // Works on the bit pattern; a numeric conversion would turn 1.5f into 1 before its bytes were
    // reversed.
    return std::bit_cast<T>(Reverse(std::bit_cast<BitsOf<T>>(value)));
}
template <class T>
T Big(T value) noexcept {
    return kLittleEndianHost ? Swap(value) : value;
}
template <class T>
T Little(T value) noexcept {
    return kLittleEndianHost ? value : Swap(value);
}

} // namespace

int32_t Converter::GetBigEndian(int32_t value) noexcept { return Big(value); }
uint16_t Converter::GetBigEndian(uint16_t value) noexcept { return Big(value); }
uint32_t Converter::GetBigEndian(uint32_t value) noexcept { return Big(value); }
int64_t Converter::GetBigEndian(int64_t value) noexcept { return Big(value); }
// On a little-endian host the result only carries bytes and is no usable number until a second
// call turns it back.
double Converter::GetBigEndian(double value) noexcept { return Big(value); }
float Converter::GetBigEndian(float value) noexcept { return Big(value); }

int32_t Converter::SwapByteOrder(int32_t value) noexcept { return Swap(value); }
uint16_t Converter::SwapByteOrder(uint16_t value) noexcept { return Swap(value); }
uint32_t Converter::SwapByteOrder(uint32_t value) noexcept { return Swap(value); }
int64_t Converter::SwapByteOrder(int64_t value) noexcept { return Swap(value); }
double Converter::SwapByteOrder(double value) noexcept { return Swap(value); }

int32_t Converter::GetLittleEndian(int32_t value) noexcept { return Little(value); }
uint32_t Converter::GetLittleEndian(uint32_t value) noexcept { return Little(value); }
uint16_t Converter::GetLittleEndian(uint16_t value) noexcept { return Little(value); }
double Converter::GetLittleEndian(double value) noexcept { return Little(value); }

} // namespace Networking

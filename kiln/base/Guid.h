#pragma once
// 128-bit identifiers (device ids, request ids). NewGuid draws 122 random
// bits from the OpenSSL CSPRNG and marks the value as RFC 4122 version 4.
//
// Bytes() are in text order (the RFC 4122 big-endian layout), which is not
// the mixed-endian order of .NET's ToByteArray.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace System {

class Guid {
public:
    static constexpr size_t ByteCount = 16;
    using ByteArray = std::array<uint8_t, ByteCount>;

    // The all-zero Guid, same as Empty().
    constexpr Guid() = default;
    explicit constexpr Guid(const ByteArray& bytes) : m_Bytes(bytes) {}

    // InvalidOperationException if the random generator fails.
    static Guid NewGuid();
    static constexpr Guid Empty() { return Guid(); }

    // Accepts the "D" (8-4-4-4-12 with hyphens), "N" (32 digits), "B" ({D})
    // and "P" ((D)) forms, hex in either case, no surrounding whitespace.
    // Parse throws System::FormatException naming the text.
    static Guid Parse(std::string_view text);
    static std::optional<Guid> TryParse(std::string_view text);
    static bool TryParse(std::string_view text, Guid& result);

    // "D" form, lowercase.
    std::string ToString() const;
    // "D" (also ""), "N", "B" or "P" (either case); anything else is a FormatException.
    std::string ToString(std::string_view format) const;

    const ByteArray& Bytes() const { return m_Bytes; }
    bool IsEmpty() const { return *this == Guid(); }
    // RFC 4122 version nibble (4 for NewGuid).
    int Version() const { return m_Bytes[6] >> 4; }

    // Byte order of the text, so ordering matches comparing "N" strings.
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

private:
    ByteArray m_Bytes{};
};

} // namespace System

template <>
struct std::hash<System::Guid> {
    size_t operator()(const System::Guid& guid) const noexcept;
};

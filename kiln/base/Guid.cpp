/*
 * Creates, parses and prints 16-byte identifiers, and hashes them for unordered containers.
 * Parsing runs through the TryParse overload with an out parameter, which picks the layout from
 * the text length and leaves the digits to ParseDigits; the other overload and Parse just turn its
 * false into nullopt or an exception. Text and bytes share one order, so printing walks the array
 * front to back and reproduces what was parsed, in lowercase.
 */
#include "kiln/base/Guid.h"

#include "kiln/base/Exceptions.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <cstring>

namespace System {

namespace {

constexpr char LowerDigits[] = "0123456789abcdef";
constexpr size_t HexLength = Guid::ByteCount * 2;          // "N"
constexpr size_t HyphenatedLength = HexLength + 4;         // "D"
constexpr size_t HyphenPositions[] = {8, 13, 18, 23};      // within "D"
constexpr uint8_t VersionFour = 0x40;
constexpr uint8_t VariantRfc4122 = 0x80;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads 32 hex digits, skipping hyphens only where the "D" form has them.
bool ParseDigits(std::string_view text, bool hyphenated, Guid::ByteArray& out) {
    size_t position = 0;
    size_t nextHyphen = 0;
    for (size_t i = 0; i < Guid::ByteCount; ++i) {
        int pair[2];
        for (int& digit : pair) {
            if (hyphenated && nextHyphen < std::size(HyphenPositions) && position == HyphenPositions[nextHyphen]) {
                if (text[position] != '-') return false;
                ++position;
                ++nextHyphen;
            }
            digit = HexValue(text[position++]);
            if (digit < 0) return false;
        }
        // The first digit is the high nibble: "7f" gives 7 << 4 | 15 = 0x7F.
        out[i] = static_cast<uint8_t>(pair[0] << 4 | pair[1]);
    }
    return true;
}

} // namespace

Guid Guid::NewGuid() {
    ByteArray bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        char reason[256];
        ERR_error_string_n(ERR_get_error(), reason, sizeof(reason));
        throw InvalidOperationException(std::string("Guid.NewGuid: random generator failed: ") + reason);
    }
    // Six random bits are overwritten by the two masks, leaving 122. A byte 6 of 0xAB becomes
    // 0x4B, so its first digit is 4; a byte 8 of 0xFF becomes 0xBF, so its first digit is 8, 9, a
    // or b.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | VersionFour);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | VariantRfc4122);
    return Guid(bytes);
}

bool Guid::TryParse(std::string_view text, Guid& result) {
    ByteArray bytes{};
    bool ok = false;
    if (text.size() == HexLength) {
        ok = ParseDigits(text, false, bytes);
    } else if (text.size() == HyphenatedLength) {
        ok = ParseDigits(text, true, bytes);
    } else if (text.size() == HyphenatedLength + 2) {
        // Both ends must belong to the same pair, so "{...)" is refused.
        bool braces = text.front() == '{' && text.back() == '}';
        bool parens = text.front() == '(' && text.back() == ')';
        ok = (braces || parens) && ParseDigits(text.substr(1, HyphenatedLength), true, bytes);
    }
    // Digits were collected in a local array, so a failed parse leaves the caller's result as it
    // was.
    if (ok) result = Guid(bytes);
    return ok;
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    Guid result;
    if (!TryParse(text, result)) return std::nullopt;
    return result;
}

Guid Guid::Parse(std::string_view text) {
    Guid result;
    if (!TryParse(text, result)) {
        constexpr size_t ShownChars = 64;
        std::string shown(text.substr(0, ShownChars));
        if (text.size() > ShownChars) shown += "...";
        throw FormatException("Guid.Parse: \"" + shown + "\" is not a Guid (expected 32 hex digits, as "
                              "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx or without hyphens)");
    }
    return result;
}

std::string Guid::ToString() const { return ToString("D"); }

std::string Guid::ToString(std::string_view format) const {
    // Setting bit 0x20 lowercases an ASCII letter, 'N' (0x4E) to 'n' (0x6E). Formats longer than
    // one character become '\0' and fall into the throw below.
    char kind = format.empty() ? 'd' : format.size() == 1 ? static_cast<char>(format[0] | 0x20) : '\0';
    if (kind != 'd' && kind != 'n' && kind != 'b' && kind != 'p') {
        throw FormatException("Guid.ToString: unknown format \"" + std::string(format) + "\" (use D, N, B or P)");
    }
    std::string text;
    text.reserve(HyphenatedLength + 2);
    if (kind == 'b') text += '{';
    if (kind == 'p') text += '(';
    for (size_t i = 0; i < ByteCount; ++i) {
        // These are byte indexes, not text positions: a hyphen before byte 4 lands after 8 digits.
        if (kind != 'n' && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
        text += LowerDigits[m_Bytes[i] >> 4];
        text += LowerDigits[m_Bytes[i] & 0x0F];
    }
    if (kind == 'b') text += '}';
    if (kind == 'p') text += ')';
    return text;
}

} // namespace System

size_t std::hash<System::Guid>::operator()(const System::Guid& guid) const noexcept {
    // The bytes are random already; folding the two halves is enough.
    uint64_t high = 0;
    uint64_t low = 0;
    std::memcpy(&high, guid.Bytes().data(), sizeof(high));
    std::memcpy(&low, guid.Bytes().data() + sizeof(high), sizeof(low));
    // Multiplying one half first keeps equal halves from cancelling in the xor to 0. The halves
    // are loaded in native byte order, so the value can differ between platforms.
    return static_cast<size_t>(high ^ (low * 0x9E3779B97F4A7C15ULL));
}

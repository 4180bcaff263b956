/*
 * Turns a body's bytes into UTF-8 text. Decode picks the encoding from the byte order mark, cuts
 * the mark off and hands the rest to the matching converter; bytes without a mark are read as
 * UTF-8. Bytes left over from a cut-off UTF-16 or UTF-32 unit become a single replacement
 * character.
 */
#include "client/networking/BodyText.h"

#include "kiln/base/Utf.h"

#include <cstdint>

namespace Networking {

namespace {

bool StartsWithBytes(std::string_view bytes, std::initializer_list<uint8_t> mark) {
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (uint8_t b : mark) {
        // The cast matters where char is signed: 0xFF would otherwise compare as -1 and never
        // match.
        if (static_cast<uint8_t>(bytes[i++]) != b) return false;
    }
    return true;
}

uint8_t Byte(std::string_view bytes, size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Stops before an odd last byte. Little-endian bytes 41 00 give hi 0x00 and lo 0x41, so the
    // unit is 0x0041.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint16_t hi = bigEndian ? Byte(bytes, i) : Byte(bytes, i + 1);
        const uint16_t lo = bigEndian ? Byte(bytes, i + 1) : Byte(bytes, i);
        units.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    std::string text = System::Text::Utf16ToUtf8(units);
    if (bytes.size() % 2 != 0) System::Text::AppendUtf8(text, System::Text::ReplacementCharacter);
    return text;
}

std::string FromUtf32(std::string_view bytes, bool bigEndian) {
    std::string text;
    text.reserve(bytes.size() / 4);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        uint32_t cp = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Takes the most significant byte first in either order; little-endian reads from i +
            // 3 down to i.
            const uint32_t b = Byte(bytes, bigEndian ? i + k : i + 3 - k);
            cp = (cp << 8) | b;
        }
        System::Text::AppendUtf8(text, static_cast<char32_t>(cp));
    }
    if (bytes.size() % 4 != 0) System::Text::AppendUtf8(text, System::Text::ReplacementCharacter);
    return text;
}

std::string FromUtf8(std::string_view bytes) {
    // Valid text is copied unchanged, and only invalid input is rebuilt code point by code point.
    if (System::Text::IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    System::Text::ForEachCodePoint(bytes, [&](char32_t cp) { System::Text::AppendUtf8(text, cp); });
    return text;
}

} // namespace

std::string BodyText::Decode(std::string_view bytes) {
    // UTF-32 LE's mark starts with UTF-16 LE's, so it is tested first.
    if (StartsWithBytes(bytes, {0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(bytes.substr(4), false);
    if (StartsWithBytes(bytes, {0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(bytes.substr(4), true);
    if (StartsWithBytes(bytes, {0xEF, 0xBB, 0xBF})) return FromUtf8(bytes.substr(3));
    if (StartsWithBytes(bytes, {0xFF, 0xFE})) return FromUtf16(bytes.substr(2), false);
    if (StartsWithBytes(bytes, {0xFE, 0xFF})) return FromUtf16(bytes.substr(2), true);
    // Empty input fails each mark's length test and comes out as an empty string.
    return FromUtf8(bytes);
}

} // namespace Networking

/*
 * Converts between UTF-8 and UTF-16 and measures UTF-8 text in UTF-16 units. Decode does all the
 * UTF-8 reading: DecodeUtf8 drops its validity flag, IsValidUtf8 uses only that flag, and the
 * counting and conversion functions reach it through DecodeUtf8. AppendUtf8 is the matching
 * writer, so output built with it is well-formed even when the input was not.
 */
#include "kiln/base/Utf.h"

#include <limits>

namespace System::Text {

namespace {

constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr char32_t kSupplementaryFirst = 0x10000;

bool IsSurrogate(char32_t cp) { return cp >= kSurrogateFirst && cp <= kSurrogateLast; }

// Decodes one code point; ok tells a real U+FFFD from a replaced bad sequence.
char32_t Decode(std::string_view text, size_t& pos, bool& ok) {
    ok = false;
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte is consumed before any check, so every call advances and callers' loops end
    // even on bad input.
    const unsigned char lead = byteAt(pos++);
    ok = lead < 0x80;
    if (ok) return lead;

    // Length and the allowed range of the second byte come from the lead
    // byte; the narrowed ranges reject overlongs, surrogates and > U+10FFFF.
    size_t need;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        // ED A0 80 would decode to U+D800; stopping at 9F makes U+D7FF the highest result.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return ReplacementCharacter; // stray continuation byte or invalid lead
    }

    for (size_t i = 0; i < need; ++i) {
        // Text cut off mid-character gives one replacement for all bytes read so far: E2 82 at the
        // end yields a single U+FFFD.
        if (pos >= text.size()) return ReplacementCharacter;
        const unsigned char b = byteAt(pos);
        if (b < low || b > high) return ReplacementCharacter; // b starts the next sequence
        // Only the second byte has a narrowed range; later ones take any continuation byte.
        low = 0x80;
        high = 0xBF;
        // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    ok = true;
    return cp;
}

} // namespace

char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    bool ok;
    return Decode(text, pos, ok);
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Must precede the length choice, so that a replaced value is written as the three bytes EF BF
    // BD.
    if (IsSurrogate(cp) || cp > MaxCodePoint) cp = ReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 splits into 3 and 0x29, giving C3 A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < kSupplementaryFirst) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    // Starts true so that empty text is valid. A genuine U+FFFD in the text also passes.
    bool ok = true;
    while (pos < text.size() && ok) Decode(text, pos, ok);
    return ok;
}

size_t CodePointCount(std::string_view utf8) {
    size_t count = 0;
    ForEachCodePoint(utf8, [&](char32_t) { ++count; });
    return count;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // The byte count is an upper bound: no character takes more UTF-16 units than UTF-8 bytes.
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](char32_t cp) {
        if (cp < kSupplementaryFirst) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // U+1F600 leaves 0xF600: the top ten bits 0x3D give D83D, the low ten 0x200 give DE00.
            const char32_t v = cp - kSupplementaryFirst;
            out.push_back(static_cast<char16_t>(kSurrogateFirst + (v >> 10)));
            out.push_back(static_cast<char16_t>(kLowSurrogateFirst + (v & 0x3FF)));
        }
    });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        // The bounds test comes before the read of the next unit, so a high surrogate at the very
        // end counts as lone.
        if (unit >= kSurrogateFirst && unit < kLowSurrogateFirst && i + 1 < utf16.size() &&
            utf16[i + 1] >= kLowSurrogateFirst && utf16[i + 1] <= kSurrogateLast) {
            const char32_t cp =
                kSupplementaryFirst + ((unit - kSurrogateFirst) << 10) + (utf16[i + 1] - kLowSurrogateFirst);
            AppendUtf8(out, cp);
            // Skips the low half, which is already part of cp.
            ++i;
        } else {
            AppendUtf8(out, unit); // a lone surrogate becomes U+FFFD here
        }
    }
    return out;
}

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    ForEachCodePoint(utf8, [&](char32_t cp) { units += Utf16UnitCount(cp); });
    return units;
}

std::string Utf16Substring(std::string_view utf8, size_t start, size_t length) {
    // Saturates instead of wrapping, so a huge length means "to the end of the text".
    const size_t end = length > std::numeric_limits<size_t>::max() - start ? std::numeric_limits<size_t>::max()
                                                                           : start + length;
    std::string out;
    size_t unit = 0; // UTF-16 index of the current code point
    size_t pos = 0;
    while (pos < utf8.size() && unit < end) {
        const char32_t cp = DecodeUtf8(utf8, pos);
        const size_t units = Utf16UnitCount(cp);
        // Whole code points only: it must start at or after start and end by end.
        if (unit >= start && unit + units <= end) AppendUtf8(out, cp);
        // Skipped characters count too. In "a", U+1F600, "b" the units start at 0, 1 and 3: start
        // 2, length 2 gives "b", and start 0, length 2 gives "a".
        unit += units;
    }
    return out;
}

} // namespace System::Text

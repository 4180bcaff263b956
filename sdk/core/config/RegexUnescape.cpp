/*
 * Decodes backslash escapes in the manner of regular expressions, so that JSON stored in escaped
 * form can be parsed. RegexUnescape copies ordinary bytes through and handles one escape per turn
 * of its loop; numeric escapes are read as code points and written by AppendUtf8. A malformed
 * escape ends the whole conversion with nullopt and the byte offset of its backslash.
 */
#include "sdk/core/config/RegexUnescape.h"

#include <cstdint>

namespace Quillon::Config {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `count` hexadecimal digits at `pos`, or nullopt.
std::optional<uint32_t> ReadHex(std::string_view text, size_t pos, size_t count) {
    // A run cut off by the end of the text is refused before any digit is read, which keeps the
    // indexing below in range.
    if (pos + count > text.size()) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        int digit = HexValue(text[pos + i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::optional<std::string> RegexUnescape(std::string_view text, size_t* errorAt) {
    std::string out;
    // Enough for the whole result, since no escape decodes to more bytes than it occupies.
    out.reserve(text.size());
    auto fail = [&](size_t at) -> std::optional<std::string> {
        if (errorAt) *errorAt = at;
        return std::nullopt;
    };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // Remembered because i moves on while the escape is read, and fail must report the
        // backslash.
        const size_t start = i;
        if (i + 1 >= text.size()) return fail(start);
        char e = text[i + 1];
        i += 2;
        switch (e) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1B'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        // The two digits are a code point, not a raw byte: \xE9 comes out as the two bytes C3 A9.
        case 'x': {
            auto value = ReadHex(text, i, 2);
            if (!value) return fail(start);
            AppendUtf8(out, *value);
            i += 2;
            break;
        }
        case 'u': {
            auto unit = ReadHex(text, i, 4);
            // A low surrogate is valid only as the second half of a pair, so one met here has no
            // partner.
            if (!unit || IsLowSurrogate(*unit)) return fail(start);
            i += 4;
            uint32_t code = *unit;
            if (IsHighSurrogate(code)) {
                auto low = text.substr(i, 2) == "\\u" ? ReadHex(text, i + 2, 4) : std::nullopt;
                if (!low || !IsLowSurrogate(*low)) return fail(start);
                code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                i += 6;
            }
            AppendUtf8(out, code);
            break;
        }
        case 'c': {
            if (i >= text.size()) return fail(start);
            char letter = text[i];
            bool isLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
            if (!isLetter && !(letter >= '@' && letter <= '_')) return fail(start);
            // Keeping the low five bits makes both cases agree: \cA and \ca give 1, and \c[ gives
            // 0x1B.
            out += static_cast<char>((letter & 0x1F));
            ++i;
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                uint32_t value = static_cast<uint32_t>(e - '0');
                // Takes at most three octal digits, counting the one already in e, so \101 gives
                // 65, "A", and a fourth digit would be ordinary text.
                for (int digits = 1; digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++digits) {
                    value = value * 8 + static_cast<uint32_t>(text[i] - '0');
                    ++i;
                }
                // Three digits can reach 511, and the mask keeps the low eight bits: \777 becomes
                // 255, written as U+00FF.
                AppendUtf8(out, value & 0xFF);
            } else {
                // Any other character stands for itself (all its UTF-8 bytes follow as they are).
                out += e;
            }
            break;
        }
    }
    return out;
}

} // namespace Quillon::Config

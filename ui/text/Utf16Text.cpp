/*
 * Converts text between UTF-8 and UTF-16, splitting and joining surrogate pairs on the way. Both
 * directions empty the caller's buffer and then append to it, so the input must not be a view of
 * that same buffer.
 */
#include "ui/text/Utf16Text.h"

#include "kiln/base/Utf.h"

namespace UC::TextUnits {

namespace {
constexpr char32_t kFirstAstral = 0x10000;
}

void ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    System::Text::ForEachCodePoint(utf8, [&out](char32_t cp) {
        if (cp >= kFirstAstral) {
            // For U+1F600 the remainder is 0xF600: its upper bits give 0xD83D and its low ten bits
            // 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - kFirstAstral) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - kFirstAstral) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
}

void ToUtf8(std::u16string_view units, std::string& out) {
    out.clear();
    for (size_t i = 0; i < units.size(); ++i) {
        // A run of ASCII goes over in one write.
        size_t end = i;
        while (end < units.size() && units[end] < 0x80) ++end;
        if (end > i) {
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(units[k]);
            // Stops on the last unit of the run, since the loop's own increment steps past it.
            i = end - 1;
            continue;
        }
        char32_t cp = units[i];
        // Joined only when a low half really follows.
        if ((cp & 0xFC00) == 0xD800 && i + 1 < units.size() && (units[i + 1] & 0xFC00) == 0xDC00) {
            cp = kFirstAstral + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        System::Text::AppendUtf8(out, cp);
    }
}

} // namespace UC::TextUnits

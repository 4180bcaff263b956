// CSToLua: the text and number family.

#include "startup/lua/framework/CSToLua.h"

#include "foundation/helper/Util.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/Number.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Clipboard.h"
#include "kiln/engine/math/ColorUtility.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/text/TextGenerator.h"

// Must stand before the include: it makes the unsuffixed pcre2 names mean the 16-bit library,
// whose code units match char16_t. Without it the casts below would hand UTF-16 text to the wrong
// width.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace LuaFramework {

namespace {

// U+3000 as three bytes. UTF-8 lead bytes differ from continuation bytes, so a plain byte search
// for it cannot match in the middle of another character.
constexpr std::string_view kIdeographicSpaceUtf8 = "\xE3\x80\x80";

// The emoji patterns, compiled once, matching UTF-16 units (no UTF mode):
// surrogates (every supplementary character), private use, unassigned, and
// the dingbats U+2702..U+27B0.
class EmojiPatterns {
public:
    EmojiPatterns() {
        static constexpr std::array<std::u16string_view, 4> kPatterns = {u"\\p{Cs}", u"\\p{Co}", u"\\p{Cn}",
                                                                          u"[\\x{2702}-\\x{27B0}]"};
        for (std::u16string_view pattern : kPatterns) {
            int error = 0;
            PCRE2_SIZE offset = 0;
            pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error,
                                             &offset, nullptr);
            // pcre2_compile returns null on failure; throwing here keeps a half-filled set of
            // patterns from ever being used.
            if (!code) throw System::InvalidOperationException("FilterEmoji: a pattern does not compile");
            m_Codes.emplace_back(code, &pcre2_code_free);
        }
    }
    // Runs the patterns one after another, each on the output of the one before. A letter followed
    // by one supplementary character is three units; the first pattern deletes both surrogates and
    // one unit remains.
    std::u16string Remove(std::u16string text) const {
        for (const auto& code : m_Codes) {
            // The replacement is empty, so the output cannot outgrow the input; the extra unit
            // holds the terminating zero that pcre2_substitute writes.
            std::u16string out(text.size() + 1, u'\0');
            PCRE2_SIZE length = out.size();
            const int rc = pcre2_substitute(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                            PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(u""),
                                            0, reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
            // The return value counts replacements, so 0 means nothing matched and the text was
            // copied unchanged; only negative values are errors.
            if (rc < 0) throw System::InvalidOperationException("FilterEmoji: the filter failed");
            // On success length has been rewritten to the units produced, without the terminating
            // zero.
            out.resize(length);
            text = std::move(out);
        }
        return text;
    }

private:
    // Each compiled pattern is owned here and released through pcre2_code_free.
    std::vector<std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>> m_Codes;
};

// Compiled on the first call and shared afterwards. If the constructor throws, the static stays
// uninitialised and the next call tries again.
const EmojiPatterns& Patterns() {
    static const EmojiPatterns patterns;
    return patterns;
}

} // namespace

// Returns false with an empty result when the content fits, so the caller keeps its own text; true
// means result holds the part that fits. No ellipsis is added here. A width equal to the limit
// counts as too wide.
bool CSToLua::TryFormatEllipsis(const KilnEngine::Ref<KilnEngine::UI::Text>& text, std::string_view content,
                                int32_t limitWidth, std::string& result) {
    result.clear();
    if (GetPreferredWidth(text, content) < static_cast<float>(limitWidth)) return false;
    float sum = 0.0f;
    size_t pos = 0;
    // Whole code points only, so no surrogate pair is ever split.
    while (pos < content.size()) {
        const size_t start = pos;
        System::Text::DecodeUtf8(content, pos);
        const std::string_view character = content.substr(start, pos - start);
        // Characters are measured one at a time and summed. With a limit of 100 and characters 30
        // wide, the sums 30, 60 and 90 are kept and 120 stops the loop, leaving three.
        sum += GetPreferredWidth(text, character);
        if (sum >= static_cast<float>(limitWidth)) break;
        result.append(character);
    }
    return true;
}

// Measures with zero extents and divides by the label's pixels per unit, which brings the
// generator's width to the units TryFormatEllipsis compares. A missing label measures 0.
float CSToLua::GetPreferredWidth(const KilnEngine::Ref<KilnEngine::UI::Text>& text, std::string_view content) {
    if (!text) return 0.0f;
    const KilnEngine::TextGenerationSettings settings = text->GetGenerationSettings(KilnEngine::Vector2(0, 0));
    return text->cachedTextGeneratorForLayout().GetPreferredWidth(content, settings) / text->pixelsPerUnit();
}

std::string CSToLua::FilterEmoji(std::string_view text) {
    if (text.empty()) return std::string(text);
    return System::Text::Utf16ToUtf8(Patterns().Remove(System::Text::Utf8ToUtf16(text)));
}

bool CSToLua::ContainFullSpace(std::string_view text) {
    return !text.empty() && text.find(kIdeographicSpaceUtf8) != std::string_view::npos;
}

// Replaces each ideographic space, reading `$` tokens in the replacement as .NET regular
// expressions do. For "A", the space and "B", the replacement "$`$'" gives "AABB": the text before
// the match, then the text after it, between the untouched ends.
std::string CSToLua::ReplaceFullSpace(std::string_view text, std::string_view replacement) {
    if (text.empty()) return std::string(text);
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(kIdeographicSpaceUtf8); at != std::string_view::npos;
         at = text.find(kIdeographicSpaceUtf8, from)) {
        result.append(text.substr(from, at - from));
        const size_t after = at + kIdeographicSpaceUtf8.size();
        for (size_t i = 0; i < replacement.size(); ++i) {
            const char c = replacement[i];
            // A `$` at the very end has no partner and is copied as it is.
            if (c != '$' || i + 1 == replacement.size()) {
                result.push_back(c);
                continue;
            }
            switch (replacement[i + 1]) {
            case '$': result.push_back('$'); break;
            case '0':
            case '&': result.append(kIdeographicSpaceUtf8); break;
            case '`': result.append(text.substr(0, at)); break;
            case '\'': result.append(text.substr(after)); break;
            case '_': result.append(text); break;
            default:
                // No such group: the token stays as written.
                result.push_back(c);
                // Continues the for loop and so skips the extra step below; the character after
                // `$` is then handled on its own, and "$1" comes out as "$1".
                continue;
            }
            ++i;
        }
        // The search resumes behind the match in the original text, so ideographic spaces brought
        // in by the replacement are not replaced again.
        from = after;
    }
    result.append(text.substr(from));
    return result;
}

int32_t CSToLua::GetChineseCharCount(std::string_view text) {
    int32_t count = 0;
    System::Text::ForEachCodePoint(text, [&](char32_t cp) {
        // Counts code points from U+4E00 to U+9FBB, both ends included; ideographs in other blocks
        // are not counted.
        if (cp >= 0x4E00 && cp <= 0x9FBB) ++count;
    });
    return count;
}

// The discount is the percentage still to pay: "$20" with 50 gives 20 * 50 / 100, so "$10".
std::string CSToLua::ConverPriceWithDiscount(std::string_view price, float discount) {
    std::string prefix;
    float value = 0.0f;
    if (const std::optional<float> whole = System::TryParseFloat(price)) {
        value = *whole;
    } else if (!price.empty()) {
        // The price is not a plain number, so its first code point is taken as a currency sign and
        // kept in front. Decoding a whole code point matters for signs of several bytes. A
        // remainder that does not parse counts as 0.
        size_t pos = 0;
        System::Text::DecodeUtf8(price, pos);
        prefix = std::string(price.substr(0, pos));
        value = System::TryParseFloat(price.substr(pos)).value_or(0.0f);
    }
    const float discounted = value * discount / 100.0f;
    return prefix + System::Format("{0}", discounted);
}

// Text that is not a 64-bit integer gives an empty string, while a negative number throws.
std::string CSToLua::ConvertToBase36(std::string_view number) {
    const std::optional<int64_t> parsed = System::TryParseInt64(number);
    if (!parsed) return {};
    if (*parsed < 0) throw System::ArgumentOutOfRangeException("ConvertToBase36: a negative number has no digits");
    uint64_t value = static_cast<uint64_t>(*parsed);
    std::string digits;
    // The loop runs at least once so that 0 still yields a digit. Remainders arrive lowest first:
    // 36 gives digit 0, then digit 1, and the reversal below puts them in reading order.
    do {
        digits.push_back(chars[value % 36]);
        value /= 36;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// The inverse of ConvertToBase36, using the same digit table, so a digit's value is its position
// there. A character outside the table gives no value; an empty text gives "0".
std::optional<std::string> CSToLua::ConvertFromBase36(std::string_view base36) {
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (const char c : base36) {
        const size_t digit = chars.find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        // Exact integers: a value past the signed range is no answer, never a
        // wrapped or rounded one.
        if (value > (kMax - digit) / 36) return std::nullopt;
        value = value * 36 + digit;
    }
    return std::to_string(value);
}

// Sorting the two ids makes the name the same whichever player asks: "#20" with "7" and "7" with
// "#20" both give "player7_20".
std::string CSToLua::GetChannelId(std::string_view playerId1, std::string_view playerId2) {
    auto read = [](std::string_view id) {
        std::string digits;
        for (const char c : id) {
            if (c != '#') digits.push_back(c);
        }
        return System::ParseInt64(digits);
    };
    const int64_t a = read(playerId1);
    const int64_t b = read(playerId2);
    return System::Format("player{0}_{1}", std::min(a, b), std::max(a, b));
}

void CSToLua::ParseColor32(std::string_view color, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
    // Cleared first, so an empty or unparsable text leaves all four at 0, transparent black.
    r = g = b = a = 0;
    if (color.empty()) return;
    std::string text;
    if (color.front() != '#') text.push_back('#');
    text.append(color);
    KilnEngine::Color32 parsed;
    if (!KilnEngine::ColorUtility::TryParseHtmlString(text, parsed)) return;
    r = parsed.r;
    g = parsed.g;
    b = parsed.b;
    a = parsed.a;
}

std::string CSToLua::GenNewGUID() { return Helper::Util::GenGuid(); }

// Only an absent text is refused; an empty string is still written to the clipboard and returns
// true.
bool CSToLua::SetCopyContent(const std::optional<std::string>& text) {
    if (!text) return false;
    KilnEngine::Clipboard::set_text(*text);
    return true;
}

} // namespace LuaFramework

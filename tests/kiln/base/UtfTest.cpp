/*
 * Checks conversion between UTF-8 and UTF-16 and the helpers that measure, cut and walk text.
 * Well-formed text must survive both directions, while broken sequences turn into U+FFFD under
 * fixed rules. Lengths and offsets count UTF-16 units although the text is stored as UTF-8, so a
 * character beyond U+FFFF counts as two. The length helper is compared with the real conversion,
 * so the two can't drift apart.
 */
#include "kiln/base/Utf.h"

#include <gtest/gtest.h>

#include <limits>

using namespace System::Text;

namespace {

const std::string kFffd = "\xEF\xBF\xBD";
const std::string kGrin = "\xF0\x9F\x98\x80"; // U+1F600, a surrogate pair in UTF-16

} // namespace

TEST(Utf, WellFormedTextRoundTrips) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The rows cover each encoded length from one to four bytes. The embedded NUL needs explicit
    // lengths, or both literals would end after "a".
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},         // 2-byte
        {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},     // 3-byte
        {kGrin + "!", u"\U0001F600!"},                      // 4-byte
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},               // highest code point
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)}, // embedded NUL is a character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size()) << c.utf8;
        EXPECT_TRUE(IsValidUtf8(c.utf8)) << c.utf8;
    }
}

TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Each bad start, or the longest piece that could still have begun a valid character, gives
    // one replacement. In the first row F1 80 80 gives one, E1 80 one and C2 one, and "b"
    // survives. An encoded surrogate gives three, because ED can't be followed by A0 and each byte
    // then stands alone.
    const Case cases[] = {
        // The Unicode standard's own example of maximal subparts.
        {"standard example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + kFffd + kFffd + kFffd + "b" + kFffd + "c" + kFffd + kFffd + "d"},
        {"overlong two-byte", "\xC0\xAF", kFffd + kFffd},
        {"overlong three-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"truncated at end", "ok\xF0\x9F\x98", "ok" + kFffd},
        {"truncated before ascii", "\xE2\x82" "A", kFffd + "A"},
        {"invalid bytes", "\xFF\xFE", kFffd + kFffd},
    };
    for (const Case& c : cases) {
        const std::u16string utf16 = Utf8ToUtf16(c.input);
        EXPECT_EQ(Utf16ToUtf8(utf16), c.expected) << c.name;
        EXPECT_EQ(Utf16Length(c.input), utf16.size()) << c.name;
        EXPECT_FALSE(IsValidUtf8(c.input)) << c.name;
        // The maximum length asks for the whole text, which shows that cutting repairs bad bytes
        // just as conversion does.
        EXPECT_EQ(Utf16Substring(c.input, 0, std::numeric_limits<size_t>::max()), c.expected) << c.name;
    }
    EXPECT_TRUE(IsValidUtf8(kFffd)); // a spelled-out U+FFFD is fine
}

TEST(Utf, LoneSurrogatesInUtf16BecomeReplacement) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), kFffd);
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDE00), u'a'}), kFffd + "a");
    // The first high surrogate has no partner and is replaced, but the "a" after it must not be
    // swallowed. The last two units form a valid pair.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD83D), u'a', char16_t(0xD83D), char16_t(0xDE00)}),
              kFffd + "a" + kGrin);
    std::string out;
    AppendUtf8(out, 0xDC00);
    // One past the highest code point, 0x10FFFF. Both bad values are appended to the same string,
    // giving two replacements.
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, kFffd + kFffd);
}

TEST(Utf, SubstringCountsUtf16UnitsAndNeverSplitsPairs) {
    const std::string text = "a" + kGrin + "b\xE4\xB8\xAD"; // units: a | hi lo | b | U+4E2D
    ASSERT_EQ(Utf16Length(text), 5u);
    struct Case {
        size_t start;
        size_t length;
        std::string expected;
    };
    // Start and length are in units, and the emoji fills units 1 and 2. Asking for {2, 2} covers
    // its second half and "b", so only "b" comes back. A start at or past the end gives an empty
    // string, and an oversized length stops at the end.
    const Case cases[] = {
        {0, 1, "a"},
        {0, 3, "a" + kGrin},
        {1, 2, kGrin},
        {0, 2, "a"},           // end inside the pair: pair dropped
        {1, 1, ""},            // only the first half requested
        {2, 2, "b"},           // start on the second half: begins after the pair
        {2, 3, "b\xE4\xB8\xAD"},
        {3, 100, "b\xE4\xB8\xAD"},
        {5, 1, ""},
        {99, 1, ""},
        {4, std::numeric_limits<size_t>::max(), "\xE4\xB8\xAD"}, // no overflow in start + length
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16Substring(text, c.start, c.length), c.expected) << c.start << "," << c.length;
    }
}

TEST(Utf, CodePointIteration) {
    // The trailing 0xC3 opens a two-byte character that never finishes, so iteration must still
    // report it, as one replacement.
    const std::string text = "a" + kGrin + "\xC3";
    std::u32string seen;
    ForEachCodePoint(text, [&](char32_t cp) { seen.push_back(cp); });
    EXPECT_EQ(seen, std::u32string({U'a', U'\U0001F600', ReplacementCharacter}));
    // Three code points here, although the emoji would count as two in UTF-16 units.
    EXPECT_EQ(CodePointCount(text), 3u);
    EXPECT_EQ(Utf16UnitCount(U'\U0001F600'), 2u);
    EXPECT_EQ(Utf16UnitCount(U'z'), 1u);
}

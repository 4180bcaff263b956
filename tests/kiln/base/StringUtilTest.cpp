/*
 * Covers the string helpers: comparison and case mapping, trimming, splitting, joining, replacing,
 * blank checks and padding. Text is UTF-8 held in byte strings, so many cases ask whether a helper
 * works on bytes, on characters or on UTF-16 units. Letter case is folded for ASCII only, while
 * trimming and blank checks also know Unicode spaces. Multi-byte characters are written as byte
 * escapes so the exact bytes can be seen.
 */
#include "kiln/base/StringUtil.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

using namespace System;
using namespace System::StringUtil;

namespace {
using Parts = std::vector<std::string>;
const std::string kIdeographicSpace = "\xE3\x80\x80"; // U+3000
const std::string kNoBreakSpace = "\xC2\xA0";         // U+00A0
} // namespace

TEST(StringUtil, CaseInsensitiveComparisonsAreAsciiOrdinal) {
    EXPECT_TRUE(EqualsIgnoreCase("Hello", "hELLO"));
    EXPECT_FALSE(EqualsIgnoreCase("Hello", "Hell"));
    // Non-ASCII bytes compare exactly: no locale folding of \xC3\x89 vs \xC3\xA9.
    EXPECT_FALSE(EqualsIgnoreCase("\xC3\x89", "\xC3\xA9"));

    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // The shorter text sorts first when it is a prefix of the other. Folding to lower case instead
    // would reverse the "_" row, since 'a' is 0x61.
    const Case cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"b", "A", 1},
        {"_", "a", 1}, // folded to upper: '_' (0x5F) > 'A' (0x41)
        {"\xC3\xA9", "z", 1}, // bytes are unsigned
    };
    for (const Case& c : cases) {
        const int r = CompareIgnoreCase(c.a, c.b);
        // Only the sign of the result is part of the contract. The subtraction reduces it to -1, 0
        // or 1, so a result of 5 becomes 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }

    EXPECT_TRUE(StartsWithIgnoreCase("PlayerName", "player"));
    EXPECT_FALSE(StartsWithIgnoreCase("Pl", "player"));
    EXPECT_TRUE(EndsWithIgnoreCase("icon.PNG", ".png"));
    EXPECT_TRUE(ContainsIgnoreCase("The Quick Fox", "QUICK"));
    // The X at index 1 matches but is followed by b, so the search must carry on to the full match
    // at index 3.
    EXPECT_EQ(IndexOfIgnoreCase("aXbxc", "XC"), 3u);
    // An empty search text is found at the start, not reported as missing.
    EXPECT_EQ(IndexOfIgnoreCase("abc", ""), 0u);
    EXPECT_EQ(IndexOfIgnoreCase("abc", "abcd"), std::string_view::npos);
    // The two bytes of the accented capital pass through unchanged, as only A to Z are mapped.
    EXPECT_EQ(ToLowerInvariant("MiXeD 123 \xC3\x89"), "mixed 123 \xC3\x89");
    EXPECT_EQ(ToUpperInvariant("MiXeD"), "MIXED");
}

TEST(StringUtil, TrimHandlesUnicodeWhitespaceAndCharSets) {
    EXPECT_EQ(Trim(" \t\r\n x y \n"), "x y");
    // These spaces take three and two bytes, so trimming has to remove whole encoded characters
    // from either end.
    EXPECT_EQ(Trim(kIdeographicSpace + "name" + kNoBreakSpace + kIdeographicSpace), "name");
    EXPECT_EQ(TrimStart("  a  "), "a  ");
    EXPECT_EQ(TrimEnd("  a  "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // A non-space character ending in a continuation byte, and a broken tail, stay.
    EXPECT_EQ(Trim("\xE4\xB8\xAD "), "\xE4\xB8\xAD");
    EXPECT_EQ(TrimEnd("a\x80"), "a\x80");
    // The last byte, 0x80, also ends the encoding of U+3000. Matching single bytes from the end
    // would cut this character apart.
    EXPECT_EQ(TrimEnd("a\xF0\x9F\x98\x80"), "a\xF0\x9F\x98\x80");

    EXPECT_EQ(Trim("--x-y--", "-"), "x-y");
    EXPECT_EQ(TrimStart("0012", "0"), "12");
    // The second argument is a set of characters, not a suffix. Both zeros go, and the 5 stops the
    // trim before it reaches the point.
    EXPECT_EQ(TrimEnd("1.500", "0."), "1.5");
    EXPECT_EQ(Trim("xxx", "x"), "");
    EXPECT_EQ(Trim(" a ", ""), "a"); // empty set means whitespace
}

TEST(StringUtil, SplitByCharAndString) {
    struct Case {
        const char* name;
        std::string input;
        std::string separator;
        StringSplitOptions options;
        Parts expected;
    };
    // Without options, n separators give n + 1 parts, so ",a,,b," has four commas and five parts.
    // Matches are taken from the left: "a:::b" splits at the first two colons and leaves ":b". An
    // empty separator gives back the whole input as one part. With both options, trimming comes
    // first, so an entry of only spaces is dropped as well.
    const Case cases[] = {
        {"plain", "a,b,c", ",", StringSplitOptions::None, {"a", "b", "c"}},
        {"keeps empties", ",a,,b,", ",", StringSplitOptions::None, {"", "a", "", "b", ""}},
        {"drops empties", ",a,,b,", ",", StringSplitOptions::RemoveEmptyEntries, {"a", "b"}},
        {"empty input", "", ",", StringSplitOptions::None, {""}},
        {"empty input dropped", "", ",", StringSplitOptions::RemoveEmptyEntries, {}},
        {"multi-char separator", "a::b:c::", "::", StringSplitOptions::None, {"a", "b:c", ""}},
        {"overlapping separator", "a:::b", "::", StringSplitOptions::None, {"a", ":b"}},
        {"empty separator", "abc", "", StringSplitOptions::None, {"abc"}},
        {"trim then drop", " a , ,b ", ",", StringSplitOptions::TrimEntries | StringSplitOptions::RemoveEmptyEntries,
         {"a", "b"}},
        {"trim keeps emptied", " a , ", ",", StringSplitOptions::TrimEntries, {"a", ""}},
    };
    for (const Case& c : cases) {
        // The explicit view selects the text separator; the calls after the loop pass a single
        // character instead.
        EXPECT_EQ(Split(c.input, std::string_view(c.separator), c.options), c.expected) << c.name;
    }
    EXPECT_EQ(Split("k=v=w", '='), Parts({"k", "v", "w"}));
    EXPECT_EQ(Split("|x||", '|', StringSplitOptions::RemoveEmptyEntries), Parts({"x"}));
}

TEST(StringUtil, JoinAndReplace) {
    EXPECT_EQ(Join(", ", Parts{"a", "b", "c"}), "a, b, c");
    EXPECT_EQ(Join(", ", Parts{}), "");
    EXPECT_EQ(Join("-", {"x"}), "x");
    EXPECT_EQ(Join("", {"a", "", "b"}), "ab");

    // The first two letters are replaced, and the one left over is too short to match again.
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba"); // left to right, no overlap
    EXPECT_EQ(Replace("a.b.c", ".", "::"), "a::b::c");
    EXPECT_EQ(Replace("abc", "x", "y"), "abc");
    EXPECT_EQ(Replace("abab", "ab", ""), "");
    EXPECT_EQ(Replace("x", "x", "xx"), "xx"); // replacement text is not rescanned
    EXPECT_EQ(Replace("a/b/c", '/', '\\'), "a\\b\\c");
    // An empty search text has no defined place to match, so it is refused with an exception,
    // whereas Split accepts an empty separator.
    EXPECT_THROW(Replace("abc", "", "x"), ArgumentException);

    EXPECT_TRUE(StartsWith("prefix-body", "prefix"));
    EXPECT_FALSE(StartsWith("Prefix", "prefix"));
    EXPECT_TRUE(EndsWith("body.lua", ".lua"));
    EXPECT_TRUE(Contains("abc", "b"));
}

TEST(StringUtil, NullOrEmptyAndWhiteSpace) {
    const std::optional<std::string> none;
    const std::optional<std::string> blank = std::string(" \t" + kIdeographicSpace);
    const std::optional<std::string> text = std::string(" x ");
    EXPECT_TRUE(IsNullOrEmpty(none));
    EXPECT_TRUE(IsNullOrEmpty(std::optional<std::string>("")));
    // Whitespace counts as content here; only IsNullOrWhiteSpace treats blank as empty.
    EXPECT_FALSE(IsNullOrEmpty(blank));
    // The cast gives the argument the type of a C string, and a null one counts as empty.
    EXPECT_TRUE(IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(IsNullOrEmpty(std::string()));
    EXPECT_TRUE(IsNullOrWhiteSpace(none));
    EXPECT_TRUE(IsNullOrWhiteSpace(blank));
    EXPECT_FALSE(IsNullOrWhiteSpace(text));
    EXPECT_TRUE(IsNullOrWhiteSpace(""));
    EXPECT_FALSE(IsNullOrWhiteSpace(std::string("\xFF"))); // a bad byte is not a space
}

TEST(StringUtil, PaddingCountsUtf16Units) {
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    // The width is a minimum: text already longer comes back whole, not cut.
    EXPECT_EQ(PadLeft("abcd", 2), "abcd");
    EXPECT_EQ(PadLeft("\xE4\xB8\xAD", 3), "  \xE4\xB8\xAD");                  // one unit, three bytes
    EXPECT_EQ(PadRight("\xF0\x9F\x98\x80", 3, '.'), "\xF0\x9F\x98\x80.");     // a pair is two units
}

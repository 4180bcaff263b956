/*
 * Exercises conversion between colours and HTML-style text in both directions. Parsing takes a
 * hash with 3, 4, 6 or 8 hex digits or a known name in either case, fills a byte or float colour
 * through an out parameter and reports success as a bool. Writing gives upper-case hex without the
 * hash, so a caller must add one before parsing the text again.
 */
#include "kiln/engine/math/ColorUtility.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace KilnEngine;

// Short forms double each digit: #f80c reads as ff, 88, 00, cc, which is 255, 136, 0, 204. Without
// alpha digits the alpha is 255.
TEST(ColorUtility, ParsesHexAndNamedColours) {
    const struct {
        const char* text;
        Color32 expected;
    } cases[] = {
        {"#FF8000", {255, 128, 0, 255}},   {"#ff8000", {255, 128, 0, 255}},   {"#12345678", {0x12, 0x34, 0x56, 0x78}},
        {"#F80", {255, 136, 0, 255}},      {"#f80c", {255, 136, 0, 204}},     {"#000", {0, 0, 0, 255}},
        {"#aBcDeF", {0xab, 0xcd, 0xef, 255}}, {"red", {255, 0, 0, 255}},      {"RED", {255, 0, 0, 255}},
        {"darkblue", {0, 0, 0xa0, 255}},   {"lightblue", {0xad, 0xd8, 0xe6, 255}}, {"grey", {128, 128, 128, 255}},
        {"orange", {255, 0xa5, 0, 255}},   {"aqua", {0, 255, 255, 255}},      {"yellow", {255, 255, 0, 255}},
        {"magenta", {255, 0, 255, 255}},   {"teal", {0, 128, 128, 255}},
    };
    for (const auto& c : cases) {
        // Starts from values that match no expected colour, so a parser that returns true without
        // writing is caught.
        Color32 parsed(1, 2, 3, 4);
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed, c.expected) << c.text;
        Color asFloat;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, asFloat)) << c.text;
        EXPECT_EQ(static_cast<Color32>(asFloat), c.expected) << c.text;
    }
}

// Surrounding or inner spaces, a missing hash and wrong digit counts are refused, and so is "gray"
// although "grey" is a known name.
TEST(ColorUtility, RejectsMalformedTextAndLeavesTheOutputAlone) {
    const char* bad[] = {"",        "#",         "#1",        "#12",        "#12345",    "#1234567",
                         "#123456789", "FF8000",  "#GG0000",  "# FF8000",   "#FF8000 ",  " red",
                         "redd",    "gray",      "#-12",      "#0x1234",    "rgb(1,2,3)"};
    for (const char* text : bad) {
        Color color(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, color)) << '"' << text << '"';
        EXPECT_TRUE(color.Equals(Color(0.1f, 0.2f, 0.3f, 0.4f))) << text;
    }
    Color color = Color::white();
    EXPECT_FALSE(ColorUtility::TryParseHtmlString(std::string_view("#FF\0000", 7), color));
}

TEST(ColorUtility, WritesUpperCaseHexWithoutHash) {
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(1.0f, 0.5f, 0.0f, 0.2f)), "FF8000");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(1.0f, 0.5f, 0.0f, 0.2f)), "FF800033");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(2.0f, -1.0f, 0.0f, 1.0f)), "FF0000FF");
    // A channel of 10 must be padded to "0A", or later digits would shift.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(0.0f, 0.0f, 10.0f / 255.0f)), "00000A");
    Color parsed;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString("#" + ColorUtility::ToHtmlStringRGBA(Color(0.2f, 0.4f, 0.6f, 0.8f)), parsed));
    EXPECT_EQ(static_cast<Color32>(parsed), static_cast<Color32>(Color(0.2f, 0.4f, 0.6f, 0.8f)));
}

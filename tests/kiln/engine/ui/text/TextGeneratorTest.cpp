/*
 * Checks TextGenerator's layout against positions worked out by hand, which the box face makes
 * possible because its metrics are simple multiples of the font size. A test fills in settings,
 * passes them with a text to Populate or to the preferred size getters, and reads back vertices,
 * lines or the chosen font size. The last test uses a real font and compares its width with that
 * of an outside renderer.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/text/TextGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// The box face at 20 pixels: advance 10 (20 for CJK), ascent 16, line 20.
class TextGeneratorTest : public UITest {
protected:
    TextGeneratorTest() : box(Font::CreateBoxFont()) {}

    TextGenerationSettings Settings(float width, float height) const {
        TextGenerationSettings s;
        s.font = box;
        s.fontSize = 20;
        s.generationExtents = Vector2(width, height);
        // This pivot puts the origin at the top left of the area. x then runs right from 0 and y
        // runs down into negative numbers, so the first line at size 20 spans 0 to -20.
        s.pivot = Vector2(0.0f, 1.0f);
        return s;
    }

    Ref<Font> box;
};

// A digest of the generated vertices: the two corners are enough to show where the text starts, on
// which line it ends and how far along that line.
struct Quads {
    size_t count;
    Vector2 firstTopLeft;
    Vector2 lastBottomLeft;
};

Quads Read(const TextGenerator& generator) {
    const auto& v = generator.verts();
    // An empty list has no front or last vertex to read, so it gives a count of zero and default
    // corners.
    if (v.empty()) return {0, {}, {}};
    // The last vertex is the bottom left corner of the last quad, because corners run clockwise
    // from the top left.
    return {v.size() / 4, Vector2(v.front().position), Vector2(v[v.size() - 1].position)};
}

TEST_F(TextGeneratorTest, BoxFaceLayoutTable) {
    struct Case {
        const char* name;
        std::string text;
        float width, height;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*tweak)(TextGenerationSettings&);
        size_t quads;
        Vector2 firstTopLeft, lastBottomLeft;
    };
    const auto none = [](TextGenerationSettings&) {};
    // Expected corners follow from the metrics. "aaa bbb" is 70 wide and breaks in a width of 50,
    // so the last b starts at 20 with its bottom at -40; the space has no quad. "abcdefgh" in 35
    // takes three letters a line, which puts h on the third line at x 10. With a spacing of 1.5
    // the second line starts at -30 and ends at -50.
    const std::vector<Case> cases = {
        {"one line", "AB", 100, 40, none, 2, {0, 0}, {10, -20}},
        {"wraps after a space", "aaa bbb", 50, 60, none, 6, {0, 0}, {20, -40}},
        {"overflows without wrapping", "aaa bbb", 50, 60,
         [](TextGenerationSettings& s) { s.horizontalOverflow = HorizontalWrapMode::Overflow; }, 6, {0, 0}, {60, -20}},
        {"long word breaks by character", "abcdefgh", 35, 100, none, 8, {0, 0}, {10, -60}},
        {"truncates lines that don't fit", "a\nb\nc", 50, 50, none, 2, {0, 0}, {0, -40}},
        {"vertical overflow keeps them", "a\nb\nc", 50, 50,
         [](TextGenerationSettings& s) { s.verticalOverflow = VerticalWrapMode::Overflow; }, 3, {0, 0}, {0, -60}},
        {"middle centre", "ab", 100, 40,
         [](TextGenerationSettings& s) {
             // A centred pivot makes the area run from -50 to 50 and from 20 to -20. The text is
             // 20 by 20, so it starts at (-10, 10) and its second letter at x 0.
             s.pivot = Vector2(0.5f, 0.5f);
             s.textAnchor = TextAnchor::MiddleCenter;
         },
         2, {-10, 10}, {0, -10}},
        {"lower right", "ab", 100, 40,
         [](TextGenerationSettings& s) {
             // The right edge is at 50 and the bottom at -20. Two letters of 10 therefore start at
             // x 30 and 40, with their tops at 0.
             s.pivot = Vector2(0.5f, 0.5f);
             s.textAnchor = TextAnchor::LowerRight;
         },
         2, {30, 0}, {40, -20}},
        {"style tags draw no quads", "<b>a</b><i>b</i>", 100, 40, none, 2, {0, 0}, {10, -20}},
        {"size tag sets the line", "<size=40>a</size>b", 100, 60, none, 2, {0, 0}, {20, -36}},
        {"other tags leave their label", "<a href=shop>here</a>", 100, 40, none, 4, {0, 0}, {30, -20}},
        {"a stray < is text", "a < b", 100, 40, none, 3, {0, 0}, {40, -20}},
        {"an unclosed tag is text", "a<b", 100, 40, none, 3, {0, 0}, {20, -20}},
        {"a bad size is text", "<size=0>a", 100, 40, none, 9, {0, 0}, {80, -20}},
        {"markup off shows tags", "<b>a", 100, 40, [](TextGenerationSettings& s) { s.richText = false; }, 4, {0, 0},
         {30, -20}},
        {"inline quad", "<quad size=20 x=0 y=0 width=1 height=1>", 100, 40, none, 1, {0, 4}, {0, -16}},
        {"carriage return draws an empty quad", "a\rb", 100, 40, none, 3, {0, 0}, {10, -20}},
        {"tab advances four spaces", "a\tb", 100, 40, none, 2, {0, 0}, {50, -20}},
        {"no-break space draws", "a\xC2\xA0" "b", 100, 40, none, 3, {0, 0}, {20, -20}},
        {"surrogate pair draws on its first unit", "a\xF0\x9F\x98\x80" "b", 100, 40, none, 4, {0, 0}, {20, -20}},
        {"CJK breaks before itself", "ab\xE4\xB8\xAD", 35, 60, none, 3, {0, 0}, {0, -40}},
        {"line spacing", "a\nb", 100, 60, [](TextGenerationSettings& s) { s.lineSpacing = 1.5f; }, 2, {0, 0},
         {0, -50}},
    };
    for (const Case& c : cases) {
        TextGenerationSettings settings = Settings(c.width, c.height);
        c.tweak(settings);
        TextGenerator generator;
        // A text that fails to populate ends the whole table, while a wrong count or corner is
        // reported by name and the next case still runs.
        ASSERT_TRUE(generator.Populate(c.text, settings)) << c.name;
        const Quads q = Read(generator);
        EXPECT_EQ(q.count, c.quads) << c.name;
        // Without quads the corners are mere defaults, and the count above has already reported
        // the mismatch.
        if (q.count == 0) continue;
        EXPECT_EQ(q.firstTopLeft, c.firstTopLeft) << c.name << ": first " << q.firstTopLeft.x << "," << q.firstTopLeft.y;
        EXPECT_EQ(q.lastBottomLeft, c.lastBottomLeft)
            << c.name << ": last " << q.lastBottomLeft.x << "," << q.lastBottomLeft.y;
    }
}

TEST_F(TextGeneratorTest, QuadsRunTopLeftTopRightBottomRightBottomLeft) {
    TextGenerator generator;
    generator.Populate("W", Settings(100, 40));
    ASSERT_EQ(generator.vertexCount(), 4);
    const auto& v = generator.verts();
    EXPECT_EQ(Vector2(v[0].position), Vector2(0, 0));
    EXPECT_EQ(Vector2(v[1].position), Vector2(10, 0));
    EXPECT_EQ(Vector2(v[2].position), Vector2(10, -20));
    EXPECT_EQ(Vector2(v[3].position), Vector2(0, -20));
    EXPECT_GT(v[1].uv0.x, v[0].uv0.x) << "uvs follow the corners";
    // The top corners have the larger v, as the atlas is addressed from the bottom up.
    EXPECT_GT(v[0].uv0.y, v[3].uv0.y);
}

TEST_F(TextGeneratorTest, PreferredSizesAndLines) {
    TextGenerator generator;
    const TextGenerationSettings settings = Settings(50, 0);
    // The preferred width ignores the area's 50 pixels: seven characters of 10 on one line.
    EXPECT_EQ(generator.GetPreferredWidth("aaa bbb", settings), 70.0f);
    // The preferred height does wrap at the width of 50, giving two lines of 20. The area's own
    // height of 0 sets no limit.
    EXPECT_EQ(generator.GetPreferredHeight("aaa bbb", settings), 40.0f);
    EXPECT_EQ(generator.GetPreferredWidth("a\nbbbb", settings), 40.0f);
    EXPECT_EQ(generator.GetPreferredHeight("", settings), 0.0f);
    EXPECT_EQ(generator.GetPreferredWidth("aa ", settings), 20.0f) << "a trailing space counts for nothing";

    // A no-break space joins the words: the second line starts inside them.
    generator.Populate("aa\xC2\xA0" "bb cc", Settings(45, 100));
    ASSERT_GE(generator.lineCount(), 2);
    // "aa", the no-break space and "bb" need 50 pixels, more than the 45 there are, so the run is
    // cut after four characters. The index counts characters: the no-break space is one, though it
    // takes two bytes.
    EXPECT_EQ(generator.lines()[1].startCharIdx, 4);
    generator.Populate("aa bb cc", Settings(45, 100));
    ASSERT_GE(generator.lineCount(), 2);
    // An ordinary space allows the break right after it, so the second line starts with the first
    // b.
    EXPECT_EQ(generator.lines()[1].startCharIdx, 3);
}

TEST_F(TextGeneratorTest, BestFitTakesTheLargestSizeThatFitsWithoutBreakingWords) {
    TextGenerationSettings settings = Settings(40, 100);
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    TextGenerator generator;
    generator.Populate("abcd", settings);
    // Four letters take 4 * size / 2 pixels, which reaches the width of 40 at size 20. The height
    // of 100 would allow more.
    EXPECT_EQ(generator.fontSizeUsedForBestFit(), 20) << "four glyphs of half an em in 40 pixels";
    settings.generationExtents = Vector2(400, 30);
    generator.Populate("a\nb", settings);
    // A line is as high as the font size, so 2 * 15 fills the height of 30 and the width plays no
    // part.
    EXPECT_EQ(generator.fontSizeUsedForBestFit(), 15) << "two lines in 30 pixels";
    settings.resizeTextForBestFit = false;
    generator.Populate("a", settings);
    // With best fit off the getter gives the plain font size from the settings.
    EXPECT_EQ(generator.fontSizeUsedForBestFit(), 20);
}

TEST_F(TextGeneratorTest, ColourTagsTakeTheirColourWithTheTextsAlpha) {
    TextGenerationSettings settings = Settings(100, 40);
    settings.color = Color(1, 1, 1, 0.5f);
    TextGenerator generator;
    generator.Populate("<color=#00FF00>a</color>b", settings);
    ASSERT_EQ(generator.vertexCount(), 8);
    // The tag names no alpha, so the half alpha of the text applies: 0.5 becomes 128 of 255.
    EXPECT_EQ(generator.verts()[0].color, Color32(0, 255, 0, 128));
    // Vertex 4 opens the second quad, where the closing tag has brought back the base colour.
    EXPECT_EQ(generator.verts()[4].color, Color32(255, 255, 255, 128));
}

TEST_F(TextGeneratorTest, TooManyVerticesAreDroppedWithOneWarning) {
    TextGenerationSettings settings = Settings(100, 100);
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    // A hundred quads more than the limit holds. Overflow in both directions keeps the area from
    // cutting the text first.
    const std::string huge(TextGenerator::MaxVertices / 4 + 100, 'x');
    TextGenerator generator;
    generator.Populate(huge, settings);
    EXPECT_EQ(generator.vertexCount(), TextGenerator::MaxVertices);
    generator.Populate(huge + "y", settings);
    // The second text differs and is too long as well, yet the same generator has warned just once
    // over both calls.
    EXPECT_EQ(capture.Count(LogType::Warning, "vertices"), 1u);
}

// ImageMagick draws the same font through FreeType: the inked width of a
// line agrees within two pixels.
TEST_F(TextGeneratorTest, DejaVuLineMatchesImageMagick) {
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string command = std::string("convert -font ") + font +
                                " -pointsize 32 label:'Hello World 42' -trim -format %w info: 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    // Reading one byte less than the zeroed buffer holds leaves a terminator for atoi.
    const size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    // The shell starts even where convert is missing, so the sign of that is empty output and not
    // a null pipe.
    if (got == 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const int reference = std::atoi(buffer);

    TextGenerationSettings settings;
    // The comparison makes sense only while the default font is the same face as the file given to
    // convert.
    settings.font = Font::GetDefault();
    settings.fontSize = 32;
    // Wide enough to keep the text on one line, as in the reference image.
    settings.generationExtents = Vector2(1000, 100);
    TextGenerator generator;
    generator.Populate("Hello World 42", settings);
    const float inked = generator.rectExtents().width;
    EXPECT_NEAR(inked, static_cast<float>(reference), 2.0f);
}

} // namespace

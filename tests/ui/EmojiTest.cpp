/*
 * Checks how codes such as %001 inside a text become emoji squares, and how the table behind those
 * codes is filled. The fixture fills the static table, and its helper puts a component on a canvas
 * and steps a frame, after which the tests read back the placeholder text, the static index table
 * and the mesh. Expected corners come from a second layout of the same placeholder text. Since the
 * tables are static, the emoji table is reset before and after each test.
 */
#include "UIComponentTestSupport.h"

#include "ui/emoji/EmojiManager.h"
#include "ui/emoji/EmojiOutputText.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/text/TextGenerator.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using namespace UITests;
using Emoji::EmojiManager;
using Emoji::EmojiOutputText;

namespace {

class EmojiTest : public UIComponentTest {
protected:
    // The reset comes before the two records, so entries left by an earlier test cannot change the
    // table's size, which decides whether a code counts as an emoji.
    EmojiTest() : canvas(MakeCanvas()), font(Font::CreateBoxFont()) {
        EmojiManager::ResetForTests();
        EmojiManager::AddOneEmojiData("%001", 0.0f, 0.5f, 64.0f);
        EmojiManager::AddOneEmojiData("%002", 0.25f, 0.0f, 32.0f);
    }
    ~EmojiTest() override { EmojiManager::ResetForTests(); }

    // The second step is what rebuilds the mesh and the index table for the new text; the tests
    // read both straight after this call.
    Ref<EmojiOutputText> Emoji(const std::string& text) {
        Ref<SceneObject> object = MakeRect("Emoji", Ref<SceneObject>(canvas->Owner()), {400, 100});
        Ref<EmojiOutputText> emoji = object->AddComponent<EmojiOutputText>();
        emoji->set_font(font);
        emoji->set_fontSize(20);
        // Started first: a text set later keeps its spaces.
        frames.Step();
        emoji->set_text(text);
        frames.Step();
        return emoji;
    }
    // The glyph quads of the text as drawn, laid out as the component does.
    std::vector<UIVertex> Glyphs(const Ref<EmojiOutputText>& emoji) {
        TextGenerator generator;
        // Takes the placeholder text, not the raw one, so a code counts as two percent glyphs
        // here. Character i owns vertices 4 * i to 4 * i + 3, which the tests use to find a glyph.
        generator.Populate(emoji->EmojiText(), emoji->GetGenerationSettings(emoji->rectTransform()->rect().size()));
        return generator.verts();
    }
    // The helper's vertices (quads of four) of the last rebuild.
    static std::vector<Vector3> Positions(const Ref<EmojiOutputText>& emoji) {
        return emoji->canvasRenderer()->mesh().positions;
    }
    // Index table keys after a rebuild.
    static std::vector<int> Keys() {
        std::vector<int> keys;
        for (const auto& entry : EmojiOutputText::s_helpDict()) keys.push_back(entry.first);
        return keys;
    }

    Ref<Canvas> canvas;
    Ref<Font> font;
};

// In "a%001b" the four characters of the code shrink to two percent signs. Key 1 is the place of
// the first one, after the a at 0. The mesh then holds three quads, 3 * 4 = 12 vertices, where the
// placeholder text alone would give 16.
TEST_F(EmojiTest, CodesOfTheTableBecomeOneSquareOverTwoPlaceholders) {
    Ref<EmojiOutputText> emoji = Emoji("a%001b");
    EXPECT_EQ(emoji->EmojiText(), "a%%b");
    EXPECT_EQ(Keys(), std::vector<int>{1});
    const auto glyphs = Glyphs(emoji);
    const auto positions = Positions(emoji);
    ASSERT_EQ(positions.size(), 12u) << "a, the emoji, b";
    // The first placeholder's corners (top-left, top-right, bottom-right, bottom-left).
    const Vector3 c0 = glyphs[4].position, c1 = glyphs[5].position, c2 = glyphs[6].position, c3 = glyphs[7].position;
    const float w = c1.x - c0.x, h = c1.y - c2.y;
    // E is 90 percent of the width of two placeholders, o the shift to the right and a half of
    // what the square is taller than the glyph. With w = 10 and h = 20, E = 18, o = 1.8 and a =
    // -1: the bottom rises by 1 and the top drops by 1, which leaves a height of 18, equal to E.
    const float E = 2 * w * 0.9f, o = E * (1 - 0.9f), a = (E - h) * 0.5f;
    // The emoji's quad starts at its bottom-left corner and goes on to bottom-right, top-right and
    // top-left, while the glyph corners above start at the top-left. That is why vertex 4 is
    // compared with c3 and vertex 6 with c1.
    EXPECT_NEAR(positions[4].x, c3.x + o, 1e-4f);
    EXPECT_NEAR(positions[4].y, c3.y - a, 1e-4f);
    EXPECT_NEAR(positions[5].x, c2.x + E + o - w, 1e-4f);
    EXPECT_NEAR(positions[6].y, c1.y + a, 1e-4f);
    EXPECT_NEAR(positions[7].x, c0.x + o, 1e-4f);
    EXPECT_NEAR(positions[6].x - positions[7].x, E, 1e-4f) << "a square of edge E";
    EXPECT_NEAR(positions[0].x, glyphs[0].position.x + 2.0f, 1e-4f) << "glyphs move 2 pixels right";
    EXPECT_NEAR(positions[8].x, glyphs[12].position.x + 2.0f, 1e-4f) << "b follows, the second placeholder skipped";

    const auto& uv1 = emoji->canvasRenderer()->mesh().uv1;
    if (!uv1.empty()) {
        // size 64: inset p = 64 / 64 = 1.
        EXPECT_EQ(uv1[4], Vector4(1.0f, 1.5f, 0, 0));
        // The far corner is the record's origin plus its size minus the inset: 0 + 64 - 1 = 63 and
        // 0.5 + 64 - 1 = 63.5. The near corner is the origin plus the inset.
        EXPECT_EQ(uv1[6], Vector4(63.0f, 63.5f, 0, 0));
    }
}

// A key is the number of glyphs drawn before the first placeholder. Tags and spaces do not count,
// as "a %001" gives 1 and not 2, while a '<' that opens no tag does. Whether a code is replaced
// depends on its number against the table's size, not on a lookup of the key.
TEST_F(EmojiTest, EmojiTextAndIndexTable) {
    struct Case {
        const char* text;
        // A null here leaves the drawn text unchecked, so that case compares the keys alone.
        const char* drawn;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"%005", "%005", {}},                // above the table's size: text
        {"x%000y", "x%%y", {}},              // in range, not a key: two percent glyphs
        {"%1234", "%1234", {}},              // matches %123, the 4 stays
        {"%001%002", "%%%%", {0, 2}},
        {"<color=#ff0000>x</color> <color=#00ff00>y</color>%001", nullptr, {2}},  // two colour tags
        {"a %001", "a %%", {1}},                                               // a space set later
        {"%004 %001", "%004 %%", {4}},                                          // a key above the size
        {"<b>bold</b>%002", nullptr, {4}},                                      // other tags
        {"%\xD9\xA1\xD9\xA2\xD9\xA3", "%\xD9\xA1\xD9\xA2\xD9\xA3", {}},         // Arabic-Indic digits
        {"x < y %001", "x < y %%", {3}},                                        // a '<' opening no tag draws
        {"<a href=%001>x</a>%002", "<a href=%%>x</a>%%", {1}},                  // a code inside markup is markup
        {"\xE4\xBD\xA0<b>%001</b>", nullptr, {1}},                              // CJK before a tag
    };
    // With size 3, %004 stays text although it is a key, because 4 is above 3, while %000 is
    // replaced although it is no key.
    EmojiManager::AddOneEmojiData("%004", 0, 0, 1);  // keys %001, %002, %004: size 3
    for (const Case& c : cases) {
        Ref<EmojiOutputText> emoji = Emoji(c.text);
        if (c.drawn) {
            EXPECT_EQ(emoji->EmojiText(), c.drawn) << c.text;
        }
        EXPECT_EQ(Keys(), c.keys) << c.text;
        // The index table is shared by the components, so the old object goes before the next case
        // steps its frames.
        Object::DestroyImmediate(Ref<Object>(emoji->Owner()));
    }
}

// The text "a%%b" has four glyphs, so 16 vertices mean the percent signs are drawn as they are,
// against 12 when the emoji replaces them.
TEST_F(EmojiTest, WithoutRichTextOrWithASnappingOffsetPlaceholdersShow) {
    Ref<EmojiOutputText> emoji = Emoji("a%001b");
    emoji->set_supportRichText(false);
    frames.Step();
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(Positions(emoji).size(), 16u) << "four glyphs";

    // Rich text goes back on first, so the snapping offset is the one thing left that can hold the
    // emoji back.
    emoji->set_supportRichText(true);
    canvas->set_pixelPerfect(true);
    emoji->rectTransform()->set_anchoredPosition(Vector2(0.3f, 0.0f));
    frames.Step();
    EXPECT_EQ(Positions(emoji).size(), 16u) << "snapped by a fraction: no emoji";
}

// Size tags are taken out when the text is set, also with spaces around the equals sign. The
// change of spaces belongs to enabling, so the component is switched off and on to see it.
TEST_F(EmojiTest, SizeTagsGoAndSpacesBecomeNoBreakOnEnable) {
    Ref<EmojiOutputText> emoji = Emoji("<size=30>big</size> and <size = 2>small</size>");
    EXPECT_EQ(emoji->text(), "big and small") << "set after enable: spaces kept";
    emoji->set_enabled(false);
    emoji->set_enabled(true);
    // The literal is split after \xA0 because the a of "and" is a hex digit and would be read as
    // part of the escape. The s of "small" is none, so the second one needs no split.
    EXPECT_EQ(emoji->text(), "big\xC2\xA0" "and\xC2\xA0small");
}

TEST_F(EmojiTest, SetEmojiDataReplacesTheTableAndStopsAtABadRecord) {
    using R = EmojiManager::Record;
    EmojiManager::SetEmojiData({R{"%001", "0", "0.5", "32"}, R{"%002", "1", "1", "1"}});
    EXPECT_EQ(EmojiManager::s_EmojisDic.size(), 2u);
    EXPECT_EQ(EmojiManager::s_EmojisDic["%001"].y, 0.5f);

    // The old table is emptied before the first record is added, and nothing is rolled back on a
    // throw: of the two earlier entries and the two new records, one entry remains.
    EXPECT_THROW(EmojiManager::SetEmojiData({R{"%003", "0", "0", "1"}, R{"%003", "0", "0", "1"}}),
                 System::ArgumentException);
    EXPECT_EQ(EmojiManager::s_EmojisDic.size(), 1u) << "the records before the duplicate stay";
    struct Case {
        R record;
    };
    // Covers a missing coordinate, text that is no number, the two non-finite values and a missing
    // key. They share one exception type, unlike the duplicate above.
    const Case bad[] = {{R{"%004", "0", std::nullopt, "1"}}, {R{"%004", "x", "0", "1"}},
                        {R{"%004", "inf", "0", "1"}}, {R{"%004", "nan", "0", "1"}}, {R{std::nullopt, "0", "0", "1"}}};
    for (const Case& c : bad) EXPECT_THROW(EmojiManager::SetEmojiData({c.record}), System::FormatException);
}

// The callback signals that the load is over, not that it worked: it also runs after a record that
// cannot be read and after an asset that is not there. The counter therefore goes up by one per
// call.
TEST_F(EmojiTest, AppendEmojiDataRunsTheCallbackEveryTime) {
    loader->assets["good.json"] = Object::Create<TextAsset>(R"([{"key": "%009", "x": 0.5, "y": 0, "size": 8},
                                                                 {"key": "%001", "x": 1, "y": 1, "size": 1}])");
    loader->assets["bad.json"] = Object::Create<TextAsset>(R"([{"key": "%010", "x": "secret"}])");
    int calls = 0;
    const System::Action<> done([&calls] { ++calls; });
    EmojiManager::AppendEmojiData("good.json", done);
    EXPECT_EQ(calls, 1);
    // Appending keeps the present entries, unlike SetEmojiData: 2 + 2 records with one shared key
    // make 3.
    EXPECT_EQ(EmojiManager::s_EmojisDic.size(), 3u) << "%001 replaced, %009 added";
    EXPECT_EQ(EmojiManager::s_EmojisDic["%001"].x, 1.0f);
    EXPECT_EQ(loader->requests.back().level, Assets::AssetCacheLevel::Resident);

    EmojiManager::AppendEmojiData("bad.json", done);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(EmojiManager::s_EmojisDic.count("%010"), 0u) << "nothing applied";
    EXPECT_TRUE(logs.Contains("bad.json"));
    EXPECT_FALSE(logs.Contains("secret")) << "the content never reaches the log";

    loader->assets["missing.json"] = Ref<Object>();
    EmojiManager::AppendEmojiData("missing.json", done);
    EXPECT_EQ(calls, 3);
}

} // namespace

/*
 * Exercises a font's glyph atlas from its first small texture, through growth, to the point where
 * it is full, and then fonts whose bytes cannot be used. Characters reach the atlas either through
 * a direct request or through TextGenerator, which needs them while laying out text. The tests
 * then read back glyph metrics, raw texels, rebuild counts and the log messages captured by the
 * fixture.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/assets/AssetBlob.h"
#include "kiln/engine/assets/AssetLoadContext.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/text/TextGenerator.h"

#include <string>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// A load context for decoding a blob on its own: a reference looked up through it comes back as an
// empty Ref.
class NoAssets : public AssetLoadContext {
public:
    const std::string& bundleName() const override { return m_Name; }
    const std::string& sourceName() const override { return m_Name; }
    Ref<Object> Resolve(std::string_view, const AssetType&) const override { return {}; }

private:
    std::string m_Name = "test";
};

// Distinct characters, as UTF-8: CJK ideographs from U+4E00.
std::string Ideographs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // This range takes the three-byte form of UTF-8. U+4E00 gives E4 B8 80: the top four bits,
        // then two groups of six.
        const char32_t c = 0x4E00 + static_cast<char32_t>(i);
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

using FontAtlasTest = UITest;

TEST_F(FontAtlasTest, GlyphsLandInAWhiteAtlasThatGrowsAndSaysSoOncePerRequest) {
    Ref<Font> box = Font::CreateBoxFont();
    int rebuilt = 0;
    const auto count = System::Action<Ref<Font>>([&](Ref<Font>) { ++rebuilt; });
    Font::textureRebuilt() += count;
    box->RequestCharactersInTexture("AB", 20);
    EXPECT_EQ(box->atlas()->width(), 256);
    EXPECT_EQ(rebuilt, 0);
    CharacterInfo info;
    ASSERT_TRUE(box->GetCharacterInfo(U'A', info, 20));
    EXPECT_EQ(info.advance, 10);
    EXPECT_EQ(info.glyphWidth(), 10);
    EXPECT_FALSE(box->GetCharacterInfo(U'C', info, 20)) << "not requested";
    // The box's outline is white with full coverage; around it nothing.
    const auto pixels = box->atlas()->pixelData();
    // The sample lies just inside the top left corner of the box. Since v grows upward, moving
    // down into the glyph means subtracting from y.
    const int x = static_cast<int>(info.uvTopLeft.x * 256) + 1;
    const int y = static_cast<int>(info.uvTopLeft.y * 256) - 2;
    // Texels are four bytes each, row by row, with alpha at offset 3.
    const size_t at = (static_cast<size_t>(y) * 256 + static_cast<size_t>(x)) * 4;
    EXPECT_EQ(pixels[at + 0], 255);
    EXPECT_EQ(pixels[at + 3], 255);
    EXPECT_EQ(pixels[3], 0) << "the corner texel stays empty";

    // Thirty 50x100 glyphs need a bigger atlas: one announcement for the lot.
    box->RequestCharactersInTexture(Ideographs(30), 100);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(box->atlas()->width(), 1024);
    ASSERT_TRUE(box->GetCharacterInfo(U'A', info, 20)) << "earlier glyphs keep a place";
    // The event is static while the action refers to a local counter, so the action must not stay
    // subscribed after the test.
    Font::textureRebuilt() -= count;
}

TEST_F(FontAtlasTest, AFullAtlasDrawsMissingGlyphsEmptyWithOneWarning) {
    Ref<Font> box = Font::CreateBoxFont();
    // 150x300 glyphs: 27 a row and 13 rows fill 4096 pixels square.
    TextGenerationSettings settings;
    settings.font = box;
    settings.fontSize = 300;
    // With room this large and no wrapping, layout drops no character, so only the atlas can run
    // out.
    settings.generationExtents = Vector2(100000, 100000);
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    TextGenerator generator;
    generator.Populate(Ideographs(360), settings);
    EXPECT_EQ(box->atlas()->width(), 4096);
    EXPECT_EQ(capture.Count(LogType::Warning, "full"), 1u);
    ASSERT_EQ(generator.vertexCount(), 360 * 4) << "every character still has its quad";
    const auto& last = generator.verts()[generator.verts().size() - 1];
    const auto& lastTopLeft = generator.verts()[generator.verts().size() - 4];
    // The first and last corners of a quad coincide only when it has no height.
    EXPECT_EQ(last.position, lastTopLeft.position) << "the missing ones are empty";
    const int rebuilds = box->atlasRebuildCount();
    // One more ideograph is a glyph the atlas has not seen, so this asks for space again.
    generator.Populate(Ideographs(361), settings);
    EXPECT_EQ(box->atlasRebuildCount(), rebuilds) << "a full atlas is not rebuilt again";
    EXPECT_EQ(capture.Count(LogType::Warning, "full"), 1u);
}

TEST_F(FontAtlasTest, UnreadableFontsDrawWithTheDefaultFontAndHugeOnesAreRefused) {
    Ref<Font> junk = Object::Create<Font>("junk", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    TextGenerationSettings settings;
    settings.font = junk;
    settings.fontSize = 20;
    settings.generationExtents = Vector2(400, 100);
    TextGenerator generator;
    generator.Populate("Hello", settings);
    // Five letters with four vertices each, drawn although the font itself is unreadable.
    EXPECT_EQ(generator.vertexCount(), 20);
    EXPECT_EQ(capture.Count(LogType::Error, "'junk' could not be read"), 1u);
    EXPECT_FALSE(junk->HasCharacter(U'H')) << "its own face has nothing";
    EXPECT_TRUE(Font::GetDefault()->atlas()) << "the default font exists";

    AssetBlob blob{"huge.ttf", Font::AssetTypeName, std::vector<uint8_t>(Font::MaxFileBytes + 1), {}};
    EXPECT_THROW(AssetTypeRegistry::Decode(blob, NoAssets()), System::FormatException);
    // Only the size is refused while decoding. Sixteen bytes that hold no face still give a font
    // object.
    blob.bytes.resize(16);
    EXPECT_TRUE(AssetTypeRegistry::Decode(blob, NoAssets()));
}

} // namespace

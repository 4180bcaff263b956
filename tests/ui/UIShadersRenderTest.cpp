/*
 * Draws text through the outline and emoji shaders onto a small 200 x 100 screen and checks the
 * resulting pixels, not just the mesh. A shared fixture sets up the screen, canvas and box font;
 * each test builds a text component, steps frames, renders, and only then reads the mesh and the
 * screen. The mesh bounds, turned into whole pixels, tell where the glyph or emoji should be, and
 * a scan of the full screen looks for stray colour elsewhere. A letter picture of the area goes
 * with the pixel failures.
 */
#include "UIComponentTestSupport.h"

#include "ui/effects/UIOutline.h"
#include "ui/emoji/EmojiManager.h"
#include "ui/emoji/EmojiOutputText.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/ScreenView.h"
#include "kiln/engine/render/UIShaders.h"
#include "kiln/engine/ui/AdditionalCanvasShaderChannels.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace KilnEngine;
using namespace UITests;
using UC::UI_::UIOutline;

namespace {

// Whole pixels of the screen a graphic's last mesh covers (its bounds).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // [x0, x1) x [y0, y1)
};

// A positive shrink moves every side inward before rounding, which undoes the growth an outline
// gives the quad. With shrink 3, bounds of 87 to 113 become 90 to 110. The result is in screen
// pixels only while one world unit is one pixel. A mesh without vertices gives an inverted box.
PixelBox MeshBox(const Ref<UI::Graphic>& graphic, float shrink) {
    const auto& positions = graphic->canvasRenderer()->mesh().positions;
    const Matrix4x4 toWorld = graphic->transform()->localToWorldMatrix();
    float lx = 1e9f, ly = 1e9f, hx = -1e9f, hy = -1e9f;
    for (const Vector3& p : positions) {
        const Vector3 w = toWorld.MultiplyPoint3x4(p);
        lx = std::min(lx, w.x);
        ly = std::min(ly, w.y);
        hx = std::max(hx, w.x);
        hy = std::max(hy, w.y);
    }
    return {static_cast<int>(std::lround(lx + shrink)), static_cast<int>(std::lround(ly + shrink)),
            static_cast<int>(std::lround(hx - shrink)), static_cast<int>(std::lround(hy - shrink))};
}

class UIShadersRenderTest : public UIComponentTest {
protected:
    // The screen gets its size before the canvas is made, so the canvas starts out at 200 x 100.
    UIShadersRenderTest() : font(Font::CreateBoxFont()) {
        Screen::SetSize(200, 100);
        canvas = MakeCanvas();
    }

    // The screen around a box as letters (R, G, B by the strongest channel, . for dark), top row first.
    static std::string Dump(const PixelBox& around, int margin) {
        std::string out;
        // Rows include both ends while columns stop before x1 + margin: a box 10 wide and 12 high
        // with margin 6 prints 22 columns and 25 rows.
        for (int y = around.y1 + margin; y >= around.y0 - margin; --y) {
            for (int x = around.x0 - margin; x < around.x1 + margin; ++x) {
                const auto p = ScreenPixel(x, y);
                // The first channel above 64 wins, in the order red, green, blue, so magenta text
                // and white both print as R.
                out += p[0] > 64 ? 'R' : p[1] > 64 ? 'G' : p[2] > 64 ? 'B' : '.';
            }
            out += '\n';
        }
        return out;
    }

    Ref<Canvas> canvas;
    Ref<Font> font;
};

// The same width twice: as a float for the outline and the mesh bounds, as an int for pixel
// offsets. Change both together.
constexpr float kWidth = 3.0f;
constexpr int kW = 3;

// The three tests leave gaps between them: (100, 0, 0) is neither dark nor red, so a half-blended
// edge pixel matches none.
bool Dark(const std::array<uint8_t, 4>& p) { return p[0] < 16 && p[1] < 16 && p[2] < 16; }
bool Red(const std::array<uint8_t, 4>& p) { return p[0] > 200 && p[1] < 64 && p[2] < 64; }
bool Green(const std::array<uint8_t, 4>& p) { return p[1] > 128 && p[0] < 64 && p[2] < 64; }

class OutlineRenderTest : public UIShadersRenderTest, public testing::WithParamInterface<UIOutline::Quality> {
protected:
    // A red box glyph (the box one pixel in from its cell) with a green
    // outline kW pixels wide, in the middle of the screen; in the atlas its
    // neighbours (boxes too) lie two texels beyond its cell on either side.
    Ref<UI::Text> OutlinedGlyph(UIOutline::Quality quality) {
        font->RequestCharactersInTexture("GHI", 20);
        Ref<SceneObject> object = MakeRect("Label", Ref<SceneObject>(canvas->Owner()), {200, 100});
        Ref<UI::Text> text = object->AddComponent<UI::Text>();
        text->set_font(font);
        text->set_fontSize(20);
        text->set_alignment(TextAnchor::MiddleCenter);
        text->set_color(Color(1, 0, 0, 1));
        text->set_text("H");
        Ref<UIOutline> outline = object->AddComponent<UIOutline>();
        outline->set_quality(quality);
        outline->set_OutlineColor(Color(0, 1, 0, 1));
        outline->set_OutlineWidth(kWidth);
        frames.Step();
        frames.Step();
        Rendering::ScreenView::Render();
        return text;
    }
};

TEST_P(OutlineRenderTest, ARingAroundTheGlyphWithinTheWidthAndNothingFromTheAtlasNeighbours) {
    const UIOutline::Quality quality = GetParam();
    Ref<UI::Text> text = OutlinedGlyph(quality);
    ASSERT_EQ(text->material()->shaderName(), "UI/Outline");
    // The quad grew by the width on every side: the glyph's cell is inside.
    const PixelBox cell = MeshBox(text, kWidth);
    // Keeps the low-side samples on the screen: the farthest, left - kW, is cell.x0 - 2, so at
    // least 3.
    ASSERT_GE(cell.x0, kW + 2);
    ASSERT_GE(cell.y0, kW + 2);
    const std::string picture = Dump(cell, kW + 3);
    // The box's lines, in pixels.
    const int left = cell.x0 + 1, right = cell.x1 - 2, bottom = cell.y0 + 1, top = cell.y1 - 2;
    // For a cell from 90 to 110, left is 91, right is 108 (the last pixel, 109, less one) and midX
    // is 99.
    const int midX = (left + right) / 2, midY = (bottom + top) / 2;
    EXPECT_TRUE(Red(ScreenPixel(left, midY))) << picture;
    EXPECT_TRUE(Red(ScreenPixel(midX, top))) << picture;
    // The ring: the width out from each line.
    EXPECT_TRUE(Green(ScreenPixel(left - kW, midY))) << picture;
    EXPECT_TRUE(Green(ScreenPixel(right + kW, midY))) << picture;
    EXPECT_TRUE(Green(ScreenPixel(midX, top + kW))) << picture;
    EXPECT_TRUE(Green(ScreenPixel(midX, bottom - kW))) << picture;
    // Diagonal neighbours reach out of a corner; four straight ones don't.
    const bool diagonal = quality != UIOutline::Quality::Low;
    // The point two pixels out both ways is about 2.83 from the corner, inside the width of 3.
    // Copies shifted straight by 3 miss it, so Low must leave it dark. Any lit pixel counts, since
    // the edge may be blended.
    EXPECT_EQ(!Dark(ScreenPixel(left - 2, bottom - 2)), diagonal) << picture;
    EXPECT_EQ(!Dark(ScreenPixel(right + 2, top + 2)), diagonal) << picture;
    for (int y = 0; y < Rendering::ScreenView::height(); ++y)
        for (int x = 0; x < Rendering::ScreenView::width(); ++x) {
            const auto pixel = ScreenPixel(x, y);
            // Red may appear only inside the original cell; the green ring passes the check
            // outside it because its red channel is near zero.
            const bool inCell = x >= cell.x0 && x < cell.x1 && y >= cell.y0 && y < cell.y1;
            const bool nearLines = x >= left - kW - 1 && x <= right + kW + 1 && y >= bottom - kW - 1 && y <= top + kW + 1;
            ASSERT_TRUE(nearLines || Dark(pixel)) << "beyond w + 1 at " << x << "," << y << "\n" << picture;
            // A neighbour's line read through the grown quad would show in the glyph's colour.
            ASSERT_TRUE(inCell || pixel[0] < 16) << "atlas bleed at " << x << "," << y << "\n" << picture;
        }
}

INSTANTIATE_TEST_SUITE_P(Qualities, OutlineRenderTest,
                         testing::Values(UIOutline::Quality::Low, UIOutline::Quality::Middle,
                                         UIOutline::Quality::Hight),
                         [](const testing::TestParamInfo<UIOutline::Quality>& info) {
                             // These names become part of the test names, which must be unique.
                             // Any value besides Low and Middle is called High, so a further
                             // quality needs its own branch.
                             return info.param == UIOutline::Quality::Low      ? std::string("Low")
                                    : info.param == UIOutline::Quality::Middle ? std::string("Middle")
                                                                               : std::string("High");
                         });

// The emoji table is shared static state, so it is cleared both before and after each test.
class EmojiRenderTest : public UIShadersRenderTest {
protected:
    EmojiRenderTest() { Emoji::EmojiManager::ResetForTests(); }
    ~EmojiRenderTest() override { Emoji::EmojiManager::ResetForTests(); }

    // A 64 x 64 atlas of four cells: red, green (lower right), blue, white.
    static Ref<Texture2D> Atlas() {
        // Row 0 is the bottom one, so green fills x 32 to 63 and y 0 to 31, which is u from 0.5
        // and v from 0 with a size of 0.5.
        Ref<Texture2D> atlas = Object::Create<Texture2D>(64, 64);
        std::vector<Color32> texels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                texels[static_cast<size_t>(y * 64 + x)] = y < 32 ? (x < 32 ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255))
                                                                 : (x < 32 ? Color32(0, 0, 255, 255) : Color32(255, 255, 255, 255));
        atlas->SetPixels32(texels);
        atlas->Apply();
        return atlas;
    }
};

TEST_F(EmojiRenderTest, TheEmojiQuadShowsItsAtlasCellAndOnlyThatCell) {
    using KilnEngine::AdditionalCanvasShaderChannels;
    // Makes the canvas pass uv1 on to the mesh; a channel it does not pass reads as a default.
    canvas->set_additionalShaderChannels(AdditionalCanvasShaderChannels::TexCoord1);
    Emoji::EmojiManager::AddOneEmojiData("%001", 0.5f, 0.0f, 0.5f);
    Ref<Material> material = Object::Create<Material>(std::string(Rendering::UIShaders::EmojiName));
    material->SetTexture(Rendering::UIShaders::EmojiTextureProperty, Atlas());
    Ref<SceneObject> object = MakeRect("Chat", Ref<SceneObject>(canvas->Owner()), {200, 100});
    Ref<Emoji::EmojiOutputText> emoji = object->AddComponent<Emoji::EmojiOutputText>();
    emoji->set_font(font);
    emoji->set_fontSize(20);
    emoji->set_alignment(TextAnchor::MiddleCenter);
    // Magenta differs from all four atlas colours, so glyph pixels cannot be mistaken for a cell.
    emoji->set_color(Color(1, 0, 1, 1));
    emoji->set_material(material);
    frames.Step();
    emoji->set_text("a%001b");
    frames.Step();
    Rendering::ScreenView::Render();

    const auto& positions = emoji->canvasRenderer()->mesh().positions;
    // Three quads of four vertices: the whole code %001 yields one quad, vertices 4 to 7. Vertices
    // 4 and 6 are its opposite corners.
    ASSERT_EQ(positions.size(), 12u) << "a, the emoji, b";
    const Matrix4x4 toWorld = emoji->transform()->localToWorldMatrix();
    const Vector3 low = toWorld.MultiplyPoint3x4(positions[4]), high = toWorld.MultiplyPoint3x4(positions[6]);
    // Rounds inward to keep just the fully covered pixels: 90.4 to 110.6 becomes 91 to 110, which
    // is 19 pixels.
    const PixelBox quad{static_cast<int>(std::ceil(low.x)), static_cast<int>(std::ceil(low.y)),
                        static_cast<int>(std::floor(high.x)), static_cast<int>(std::floor(high.y))};
    ASSERT_GT(quad.x1 - quad.x0, 4);
    const std::string picture = Dump(quad, 12);
    int emojiPixels = 0, glyphPixels = 0;
    for (int y = 0; y < Rendering::ScreenView::height(); ++y)
        for (int x = 0; x < Rendering::ScreenView::width(); ++x) {
            const auto p = ScreenPixel(x, y);
            const bool inside = x >= quad.x0 && x < quad.x1 && y >= quad.y0 && y < quad.y1;
            if (inside) {
                // An exact match also shows that the magenta text colour does not tint the emoji.
                ASSERT_EQ(p, (std::array<uint8_t, 4>{0, 255, 0, 255})) << "the green cell at " << x << "," << y << "\n"
                                                                      << picture;
                ++emojiPixels;
            }
            // Neither a neighbouring cell (red, blue, white) nor the
            // placeholder glyphs under the emoji.
            ASSERT_FALSE(p[0] > 64 && p[2] < 64) << "red at " << x << "," << y << "\n" << picture;
            ASSERT_FALSE(p[2] > 64 && p[0] < 64) << "blue at " << x << "," << y << "\n" << picture;
            ASSERT_FALSE(p[0] > 64 && p[1] > 64) << "white at " << x << "," << y << "\n" << picture;
            if (p[0] > 200 && p[2] > 200) ++glyphPixels;
        }
    // The scan visits screen pixels only, so a quad partly off the screen would fall short of its
    // area here.
    EXPECT_EQ(emojiPixels, (quad.x1 - quad.x0) * (quad.y1 - quad.y0));
    EXPECT_GT(glyphPixels, 0) << "a and b draw as glyphs in the text colour\n" << picture;
}

} // namespace

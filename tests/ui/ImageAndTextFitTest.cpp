/*
 * Checks image and text components by stepping frames and comparing vertices, font sizes, rect
 * widths and loader calls with worked values. The image tests read the mesh from the canvas
 * renderer, and the text tests use a box font with fixed metrics, so the expected numbers can be
 * computed by hand. Most parameters are plain fields, so a test either sets them before the first
 * frame or forces a rebuild afterwards. The tables run several cases through one component or
 * through a fresh object per case.
 */
#include "UIComponentTestSupport.h"

#include "ui/image/ImageSlope.h"
#include "ui/image/SliceImageProgressBar.h"
#include "ui/text/ContentSizeFitterLimited.h"
#include "ui/text/NonBreakingSpaceTextComponent.h"
#include "ui/text/RuntimeFontReplacer.h"
#include "ui/text/UITextBestSize.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

#include <gtest/gtest.h>

#include <array>

using namespace KilnEngine;
using namespace UITests;

namespace {

class ImageAndTextFitTest : public UIComponentTest {
protected:
    ImageAndTextFitTest() : canvas(MakeCanvas()) {}
    Ref<SceneObject> Under(const std::string& name, Vector2 size) {
        return MakeRect(name, Ref<SceneObject>(canvas->Owner()), size);
    }
    // The vertex positions' x and uv0 x of the bar's last rebuild.
    static std::array<float, 12> Xs(const Ref<UI::Graphic>& graphic) {
        std::array<float, 12> xs{};
        const auto& positions = graphic->canvasRenderer()->mesh().positions;
        for (size_t i = 0; i < 12 && i < positions.size(); ++i) xs[i] = positions[i].x;
        return xs;
    }

    Ref<Canvas> canvas;
};

// A 100 x 20 sprite with 10-pixel caps on a 200 x 20 bar: (L + R) / w = 0.1.
Ref<UC::Image_::SliceImageProgressBar> MakeBar(const Ref<SceneObject>& object) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(100, 20);
    // The border vector gives 10 pixels on the left and right and none at the bottom and top,
    // which makes three quads side by side when sliced.
    Ref<Sprite> sprite = Object::Create<Sprite>(texture, Rect(0, 0, 100, 20), Vector2(0.5f, 0.5f), 100.0f,
                                                Vector4(10, 0, 10, 0));
    Ref<UC::Image_::SliceImageProgressBar> bar = object->AddComponent<UC::Image_::SliceImageProgressBar>();
    bar->set_sprite(sprite);
    bar->set_type(UI::Image::Type::Sliced);
    return bar;
}

TEST_F(ImageAndTextFitTest, ProgressBarQuadsAtEachFill) {
    Ref<UC::Image_::SliceImageProgressBar> bar = MakeBar(Under("Bar", {200, 20}));
    // Four edges bound the three quads from left to right. The slope moves one corner of the last
    // quad, so that corner has its own expected value.
    struct Case {
        float fill, slope;
        std::array<float, 4> x;   // X0..X3 (the rect starts at -100)
        std::array<float, 4> u;   // U0..U3
        float lastX;              // the bottom-right corner of the right cap
    };
    // At 0.5 the bar is 100 wide and ends at 0, and the slope of 10 moves the last corner to 10.
    // At 0.05 it is 10 wide, too short for two caps of 10, so each shrinks to 5 pixels; 5 of the
    // texture's 100 give u 0.05 on the left and 0.95 on the right.
    const Case cases[] = {
        {1.0f, 10.0f, {-100, -90, 90, 100}, {0, 0.1f, 0.9f, 1.0f}, 100},   // own caps, no slant
        {0.5f, 10.0f, {-100, -90, -10, 0}, {0, 0.1f, 0.9f, 0.9f}, 10},     // culled: flat cap, slanted
        {0.05f, 0.0f, {-100, -95, -95, -90}, {0, 0.05f, 0.95f, 0.9f}, -90}, // shorter than its caps
        {0.0f, 0.0f, {-100, -100, -100, -100}, {0, 0, 1, 0.9f}, -100},
    };
    for (const Case& c : cases) {
        bar->set_fillAmount(c.fill);
        bar->slopeXOffset = c.slope;
        // slopeXOffset is a plain field, so the rebuild is requested explicitly, also for a case
        // in which the fill amount would not change.
        bar->SetVerticesDirty();
        frames.Step();
        const auto& mesh = bar->canvasRenderer()->mesh();
        ASSERT_EQ(mesh.positions.size(), 12u) << c.fill;
        for (int k = 0; k < 3; ++k) {
            // Each quad has four vertices: the first is on its left edge, and the one two further
            // on is on its right edge.
            const size_t v = static_cast<size_t>(k) * 4;
            EXPECT_NEAR(mesh.positions[v].x, c.x[static_cast<size_t>(k)], 1e-4f) << c.fill << " quad " << k;
            EXPECT_NEAR(mesh.uv0[v].x, c.u[static_cast<size_t>(k)], 1e-4f) << c.fill << " quad " << k;
            EXPECT_NEAR(mesh.uv0[v + 2].x, c.u[static_cast<size_t>(k) + 1], 1e-4f) << c.fill << " quad " << k;
            // The right edge of the last quad is left out here, because its two corners can
            // differ; vertices 10 and 11 are checked separately below.
            if (k < 2) {
                EXPECT_NEAR(mesh.positions[v + 2].x, c.x[static_cast<size_t>(k) + 1], 1e-4f) << c.fill;
            }
        }
        EXPECT_NEAR(mesh.positions[11].x, c.lastX, 1e-4f) << c.fill;
        EXPECT_NEAR(mesh.positions[10].x, c.x[3], 1e-4f) << c.fill << ": only the last vertex moves";
    }
}

TEST_F(ImageAndTextFitTest, SlopeShiftsVertexZeroOnly) {
    Ref<UC::Image_::ImageSlope> slope = Under("Slope", {20, 20})->AddComponent<UC::Image_::ImageSlope>();
    slope->m_slope = 5.0f;
    slope->m_slopePoint = UC::Image_::ImageSlope::SlopePoint::TopRight;
    // The fields were set before the first frame, so no vertices have to be marked dirty. The rect
    // is centred and runs from -10 to 10, which puts the shifted vertex at -5.
    frames.Step();
    const auto& positions = slope->canvasRenderer()->mesh().positions;
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[0].x, -10.0f + 5.0f);
    EXPECT_EQ(positions[2].x, 10.0f) << "the slope point selects nothing";
}

// Adds a text whose fit depends on the height of its box alone, so the expected font size can be
// read straight from that height.
class BestSizeTest : public ImageAndTextFitTest {
protected:
    // A one-line text of the fixed-metrics font: its height is its size.
    Ref<UI::Text> BoxText(Vector2 size) {
        Ref<SceneObject> object = Under("Text", size);
        Ref<UI::Text> text = object->AddComponent<UI::Text>();
        text->set_font(Font::CreateBoxFont());
        // Without wrapping the text stays on one line at any font size, and its width never
        // matters.
        text->set_horizontalOverflow(HorizontalWrapMode::Overflow);
        text->set_text("ab");
        return text;
    }
};

TEST_F(BestSizeTest, FitsAtTheMaximumOrBisectsDownNeverBelowOne) {
    struct Case {
        float height;
        int max;
        int expected;
    };
    // The maximum is tried as it is and is not exceeded: a height of 40 still gives 22. A height
    // of 10 gives 10, and 0.5 is below even size 1, which is then used anyway.
    const Case cases[] = {
        {40.0f, 22, 22},  // fits at the maximum though larger would fit too
        {10.0f, 22, 10},  // the bisection meets the height exactly
        {0.5f, 22, 1},    // nothing fits: 1, never 0
    };
    for (const Case& c : cases) {
        Ref<UI::Text> text = BoxText({200, c.height});
        // Turned on first so that the check below can show the component turning it off.
        text->set_resizeTextForBestFit(true);
        Ref<UC::UI_::UITextBestSize> best = text->Owner()->AddComponent<UC::UI_::UITextBestSize>();
        best->set_MaxFontSize(c.max);
        frames.Step(3);
        EXPECT_EQ(text->fontSize(), c.expected) << c.height;
        EXPECT_FALSE(text->resizeTextForBestFit()) << "the text's own best fit is off";
        // Each case starts from a new object, so no size found earlier carries over.
        Object::DestroyImmediate(Ref<Object>(text->Owner()));
    }
}

TEST_F(BestSizeTest, MaxFontSizeStopsAt300AndADisabledFitterLeavesTheSize) {
    Ref<UI::Text> text = BoxText({200, 10});
    Ref<UC::UI_::UITextBestSize> best = text->Owner()->AddComponent<UC::UI_::UITextBestSize>();
    // The setter clamps, so the value read back is already 300, before any frame has run.
    best->set_MaxFontSize(500);
    EXPECT_EQ(best->MaxFontSize(), 300);
    // Disabled before the first frame, so the fitter never gets a frame in which to change the
    // size.
    best->set_enabled(false);
    frames.Step(3);
    EXPECT_EQ(text->fontSize(), UI::Text::DefaultFontSize);
}

TEST_F(ImageAndTextFitTest, LimitedFitterCapsOnlyThePreferredSize) {
    Ref<SceneObject> object = Under("Fit", {10, 10});
    Ref<UI::Text> text = object->AddComponent<UI::Text>();
    text->set_font(Font::CreateBoxFont());
    text->set_fontSize(20);
    text->set_text(std::string(35, 'x'));  // 35 glyphs of 10 pixels: 350 wide
    Ref<UI::ContentSizeFitterLimited> fitter = object->AddComponent<UI::ContentSizeFitterLimited>();
    struct Case {
        UI::ContentSizeFitter::FitMode mode;
        float limit, expected;
    };
    // The preferred width is 350: a limit of 200 cuts it to 200, and -1 means no limit. MinSize
    // ignores the limit and gives the text's minimum width, 0.
    const Case cases[] = {
        {UI::ContentSizeFitter::FitMode::PreferredSize, 200.0f, 200.0f},
        {UI::ContentSizeFitter::FitMode::PreferredSize, -1.0f, 350.0f},
        {UI::ContentSizeFitter::FitMode::MinSize, 200.0f, 0.0f},
    };
    for (const Case& c : cases) {
        fitter->m_maxWidth = c.limit;
        // The limit is a plain field and the first two cases share a mode, so going through
        // Unconstrained makes the second call a real change of mode and the layout is redone with
        // the new limit.
        fitter->set_horizontalFit(UI::ContentSizeFitter::FitMode::Unconstrained);
        fitter->set_horizontalFit(c.mode);
        frames.Step();
        EXPECT_FLOAT_EQ(object->GetComponent<RectTransform>()->rect().width, c.expected) << c.limit;
    }
}

TEST_F(ImageAndTextFitTest, SpacesBecomeNoBreakSpacesWhenTheTextChanges) {
    Ref<SceneObject> object = Under("Words", {100, 20});
    Ref<UI::Text> text = object->AddComponent<UI::Text>();
    // Added before the text is set, because the change of text is what triggers the replacement.
    // The expected bytes are U+00A0 in UTF-8.
    object->AddComponent<UC::Text_::NonBreakingSpaceTextComponent>();
    text->set_text("two words");
    frames.Step();
    EXPECT_EQ(text->text(), "two\xC2\xA0words");
}

TEST_F(ImageAndTextFitTest, FontReplacerLoadsByNameAndReleasesOnlyItsOwnFont) {
    Ref<Font> wanted = Font::CreateBoxFont();
    wanted->set_name("Title");
    // The key must equal the path the replacer builds from the font name, folder and extension
    // included.
    loader->assets["Arts/font/Title.ttf"] = wanted;
    Ref<SceneObject> object = Under("Label", {100, 20});
    Ref<UI::Text> text = object->AddComponent<UI::Text>();
    // Keeps the replacer from waking when it is added, so the name and the unload flag are in
    // place when it is activated and loads the font.
    object->SetActive(false);
    Ref<RuntimeFontReplacer> replacer = object->AddComponent<RuntimeFontReplacer>();
    replacer->m_fontName = "Title";
    replacer->m_unloadOnDestroy = true;
    object->SetActive(true);
    EXPECT_TRUE(text->font() == wanted);
    ASSERT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(loader->requests[0].level, Assets::AssetCacheLevel::Temp);
    // The text already has the named font, so a reload must not ask the loader again; the request
    // count stays at 1.
    replacer->OnReloadConfig();
    EXPECT_EQ(loader->requests.size(), 1u) << "already on the text";
    Object::DestroyImmediate(replacer);
    ASSERT_EQ(loader->unloads.size(), 1u);
    EXPECT_EQ(loader->unloads[0], std::make_pair(std::string("Arts/font/Title.ttf"), true));
}

} // namespace

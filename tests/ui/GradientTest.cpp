/*
 * Feeds hand-made quads to the gradient modifiers and compares the vertex colours that come back.
 * The fixture owns one image of 100 by 50 around its centre, and a test adds the modifier to that
 * object, sets its colours and passes quads through ModifyVertices. A quad's corners run top-left,
 * top-right, bottom-right, bottom-left, which is the order the indices 0 to 3 rely on. Some
 * modifiers measure the vertices, some the rectangle and some each quad for itself, and the chosen
 * quads tell these apart.
 */
#include "UIComponentTestSupport.h"

#include "ui/gradient/HorizontalGradient.h"
#include "ui/gradient/UICornersGradient.h"
#include "ui/gradient/UIDynamicColor.h"
#include "ui/gradient/UIGradient.h"
#include "ui/gradient/UIGradientUtils.h"
#include "ui/gradient/UITextGradient.h"
#include "ui/gradient/VerticalGradient.h"

#include "kiln/engine/ui/Image.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KilnEngine;
using namespace UITests;

namespace {

class GradientTest : public UIComponentTest {
protected:
    // The object is made from the canvas in the initialiser list, so canvas has to stay declared
    // before it.
    GradientTest() : canvas(MakeCanvas()), object(MakeRect("Graphic", Ref<SceneObject>(canvas->Owner()), {100, 50})) {
        image = object->AddComponent<UI::Image>();
    }
    template <class T>
    Ref<T> Add() {
        return object->AddComponent<T>();
    }

    Ref<Canvas> canvas;
    Ref<SceneObject> object;
    Ref<UI::Image> image;
};

const Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

TEST_F(GradientTest, HorizontalRunsFromTheLeftEdgeToTheRightEdgeTimesTheVertexColour) {
    Ref<UC::Gradient::HorizontalGradient> gradient = Add<UC::Gradient::HorizontalGradient>();
    gradient->SetLeftColor(1, 0, 0, 1);
    gradient->SetRightColor32(0, 0, 255, 255);
    // The ends are taken from the vertices, not from the image: -10 to 30 is the cached width of
    // 40, and the colours are pure at both. The vertex colour is multiplied in, so white with
    // alpha 128 keeps the gradient's hue and its own alpha.
    const auto verts = ModifyVertices(*gradient, Quad(-10, 0, 30, 10, 0, 0, 1, 1, Color32(255, 255, 255, 128)));
    EXPECT_EQ(verts[0].color, Color32(255, 0, 0, 128)) << "top-left: left colour, vertex alpha kept";
    EXPECT_EQ(verts[1].color, Color32(0, 0, 255, 128)) << "top-right: right colour";
    EXPECT_EQ(verts[3].color, Color32(255, 0, 0, 128));
    EXPECT_FLOAT_EQ(gradient->m_RectCached.width, 40.0f);

    gradient->SetLeftColor("00ff00");
    gradient->SetLeftColor("not a colour");
    EXPECT_EQ(Color32(gradient->leftColor()), kGreen) << "'#' added; an unparsable string changes nothing";
}

TEST_F(GradientTest, VerticalColoursEachQuadsTopAndBottomCorners) {
    Ref<UC::Gradient::VerticalGradient> gradient = Add<UC::Gradient::VerticalGradient>();
    gradient->SetTopColor(1, 0, 0, 1);
    gradient->SetBottomColor32(0, 255, 0, 255);
    auto quads = Quad(0, 0, 10, 10);
    // This quad lies at heights 5 to 6, inside the first one's 0 to 10. It still gets the pure
    // colours, so they go by corner within a quad and not by height in the mesh.
    const auto second = Quad(20, 5, 30, 6);
    quads.insert(quads.end(), second.begin(), second.end());
    const auto verts = ModifyVertices(*gradient, quads);
    for (size_t q = 0; q < 2; ++q) {
        EXPECT_EQ(verts[q * 4 + 0].color, kRed);
        EXPECT_EQ(verts[q * 4 + 1].color, kRed);
        EXPECT_EQ(verts[q * 4 + 2].color, kGreen);
        EXPECT_EQ(verts[q * 4 + 3].color, kGreen);
    }
}

// Above intensity 1 the gradient runs across the image's rectangle along the angle. At 1 it runs
// over the heights of the vertices, so the same colours come out for 0 and 90 degrees. The quad
// fills the rectangle, so both ways give pure colours at its corners.
TEST_F(GradientTest, UIGradientByIntensity) {
    Ref<UIGradient> gradient = Add<UIGradient>();
    gradient->SetColor1(1, 0, 0, 1);
    gradient->SetColor2(0, 0, 1, 1);
    // The image's rect is 100 x 50 around its centre.
    const auto quad = Quad(-50, -25, 50, 25);
    struct Case {
        float intensity, angle;
        Color32 top, bottom;
    };
    const Case cases[] = {
        {1.1f, 0.0f, kRed, kBlue},   // colour 1 at the top edge, colour 2 at the bottom
        {1.0f, 0.0f, kRed, kBlue},   // plain blend over the vertices' heights
        {1.0f, 90.0f, kRed, kBlue},  // the angle is not used at or below 1
    };
    for (const Case& c : cases) {
        gradient->gradientIntensity = c.intensity;
        gradient->m_angle = c.angle;
        const auto verts = ModifyVertices(*gradient, quad);
        EXPECT_EQ(verts[0].color, c.top) << c.intensity << " / " << c.angle;
        EXPECT_EQ(verts[3].color, c.bottom) << c.intensity << " / " << c.angle;
    }
    gradient->gradientIntensity = 1.1f;
    gradient->m_angle = 90.0f;
    const auto sideways = ModifyVertices(*gradient, quad);
    EXPECT_EQ(sideways[0].color, kBlue) << "at 90 degrees colour 2 is on the left";
    EXPECT_EQ(sideways[1].color, kRed);
}

TEST_F(GradientTest, UIGradientLeavesColoursAtIntensitiesItCannotTakeAndWarnsOnce) {
    Ref<UIGradient> gradient = Add<UIGradient>();
    gradient->SetColor1(1, 0, 0, 1);
    // NaN is in the list because it compares false with any number, so a plain test for "below 1"
    // would let it through into the colours.
    for (float intensity : {0.5f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        gradient->gradientIntensity = intensity;
        const auto verts = ModifyVertices(*gradient, Quad(-50, -25, 50, 25));
        for (const UIVertex& v : verts) EXPECT_EQ(v.color, kWhite) << intensity;
    }
    // One warning for the component, however many rebuilds.
    EXPECT_EQ(logs.Count(LogType::Warning), 1);
}

// The place along an axis is the distance divided by the size, which for size zero would be a
// division by zero. It is taken as 0 instead, so the four vertices get the bottom-left colour and
// blue does not appear.
TEST_F(GradientTest, ZeroSizeRectangleGivesTheStartOfThatAxisNotNaN) {
    object->GetComponent<RectTransform>()->set_sizeDelta(Vector2(0, 0));
    Ref<UICornersGradient> corners = Add<UICornersGradient>();
    corners->m_bottomLeftColor = Color::red();
    corners->m_bottomRightColor = Color::blue();
    const auto verts = ModifyVertices(*corners, Quad(0, 0, 0, 0));
    for (const UIVertex& v : verts) EXPECT_EQ(v.color, kRed);
    const UIGradientUtils::Matrix2x3 m = UIGradientUtils::LocalPositionMatrix(Rect(3, 4, 0, 0), Vector2(1, 0));
    // The point (7, 9) is away from the rectangle's origin (3, 4), so a zero result comes from the
    // matrix itself and not from a zero distance.
    const Vector2 t = m * Vector2(7, 9);
    EXPECT_EQ(t.x, 0.0f);
    EXPECT_EQ(t.y, 0.0f);
}

TEST_F(GradientTest, CornersExtrapolateBeyondTheRectangleAndPerGlyphCornersRepeat) {
    // Top and bottom are alike, so red depends on x alone: 0.5 * (x + 50) / 100. At x = 150 that
    // is 0.5 * 2 = 1, the full 255.
    Ref<UICornersGradient> corners = Add<UICornersGradient>();
    corners->m_bottomLeftColor = Color(0, 0, 0, 1);
    corners->m_bottomRightColor = Color(0.5f, 0, 0, 1);
    corners->m_topLeftColor = Color(0, 0, 0, 1);
    corners->m_topRightColor = Color(0.5f, 0, 0, 1);
    // 100 wide: x = 150 is 1.5 rectangle widths from the left edge at -50.
    const auto verts = ModifyVertices(*corners, Quad(-50, -25, 150, 25));
    EXPECT_EQ(verts[1].color.r, 255) << "0.75 of red, clamped to a byte only when written";
    // At x = 100 the factor is 150 / 100 = 1.5 and red is 0.75, or 191.25, stored as 191. Holding
    // the factor at 1 on the rectangle's edge would give about half of 255 instead.
    const auto beyond = ModifyVertices(*corners, Quad(-50, -25, 100, 25));
    EXPECT_EQ(beyond[1].color.r, 191);

    Object::DestroyImmediate(corners);
    Ref<UITextCornersGradient> glyphs = Add<UITextCornersGradient>();
    glyphs->m_topLeftColor = Color::red();
    glyphs->m_topRightColor = Color::green();
    glyphs->m_bottomRightColor = Color::blue();
    glyphs->m_bottomLeftColor = Color::white();
    auto two = Quad(0, 0, 1, 1);
    // The second glyph lies 40 units to the right and must come out with the same four colours, so
    // its place in the rectangle does not count.
    const auto other = Quad(40, 0, 41, 1);
    two.insert(two.end(), other.begin(), other.end());
    const auto colours = ModifyVertices(*glyphs, two);
    for (size_t q = 0; q < 2; ++q) {
        EXPECT_EQ(colours[q * 4 + 0].color, kRed);
        EXPECT_EQ(colours[q * 4 + 1].color, kGreen);
        EXPECT_EQ(colours[q * 4 + 2].color, kBlue);
        EXPECT_EQ(colours[q * 4 + 3].color, kWhite);
    }
}

TEST_F(GradientTest, TextGradientGivesEveryGlyphTheWholeGradient) {
    Ref<UITextGradient> gradient = Add<UITextGradient>();
    gradient->m_color1 = Color::red();
    gradient->m_color2 = Color::blue();
    // The glyph is 5 by 5 in a 100 by 50 rectangle; measured against the rectangle, its corners
    // would be blends rather than pure red and blue.
    const auto verts = ModifyVertices(*gradient, Quad(0, 0, 5, 5));
    EXPECT_EQ(verts[0].color, kRed);
    EXPECT_EQ(verts[2].color, kBlue);
}

// Over the range -200 to 200 the colours run from the last to the first in the middle and back.
// With three colours the index is |x| / 100: 2 at -200, 1 at -100, 0 at 0, then 1 and 2 again.
TEST_F(GradientTest, DynamicColourCyclesLastToFirstAndBack) {
    Ref<UIDynamicColor> cycle = Add<UIDynamicColor>();
    cycle->AddColor(1, 0, 0, 1);
    cycle->AddColor(Color::green());
    cycle->AddColor32(0, 0, 255, 255);
    struct Case {
        float x;
        Color32 expected;
    };
    const Case cases[] = {{-200, kBlue}, {0, kRed}, {200, kBlue}, {-100, kGreen}, {100, kGreen}};
    for (const Case& c : cases) {
        // The quad has no width, so its vertices share one x and get one colour.
        const auto verts = ModifyVertices(*cycle, Quad(c.x, 0, c.x, 1));
        EXPECT_EQ(verts[0].color, c.expected) << c.x;
    }
    // Maximum minus minimum is zero here, and dividing by it would make the colour NaN.
    cycle->Min = cycle->Max = 5.0f;
    const auto empty = ModifyVertices(*cycle, Quad(5, 0, 5, 1));
    EXPECT_EQ(empty[0].color.a, 255) << "an empty range stays at a colour, never NaN";

    // The three earlier colours have to go first, as AddColor appends. The odd vertex colour then
    // shows that the mesh is left alone and not multiplied by the one colour.
    cycle->ResetColors();
    cycle->AddColor(Color::red());
    const auto single = ModifyVertices(*cycle, Quad(0, 0, 1, 1, 0, 0, 1, 1, Color32(1, 2, 3, 4)));
    EXPECT_EQ(single[0].color, Color32(1, 2, 3, 4)) << "one colour leaves the mesh";
}

TEST_F(GradientTest, DynamicColourScrollsPerFrameAndStartsAgainAfterAWholeRange) {
    Ref<UIDynamicColor> cycle = Add<UIDynamicColor>();
    cycle->AddColor(Color::red());
    cycle->AddColor(Color::blue());
    cycle->Speed = 1.0f;
    frames.Step(3);
    EXPECT_FLOAT_EQ(cycle->UpdateValue, 3.0f) << "one Speed per frame, not per second";
    // The range is 400 wide, so 400.5 has passed a whole round. The value goes back to 0 rather
    // than to the remaining 0.5, and this happens when the mesh is modified, not in the frame
    // update.
    cycle->UpdateValue = 400.5f;
    ModifyVertices(*cycle, Quad(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(cycle->UpdateValue, 0.0f);
}

} // namespace

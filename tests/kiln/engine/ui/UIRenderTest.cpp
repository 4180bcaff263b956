/*
 * Renders small canvases to a 64x64 screen and reads single pixels back to check draw order,
 * vertex colours, rectangle and stencil masks and the fallback for unknown shaders. Solid boxes
 * are placed from the canvas centre, so canvas point (x, y) is pixel (32 + x, 32 + y). Drawing
 * steps a frame and then renders, and the pixels read are those of the last render, so a change
 * must be followed by another one before its pixels are checked.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/assets/Material.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Mask.h"
#include "kiln/engine/ui/RectMask2D.h"

using namespace KilnEngine;
using namespace KilnTests;
using Rendering::ScreenView;

namespace {

using Pixel = std::array<uint8_t, 4>;

// A 64x64 screen with one overlay canvas (the screen's centre is its origin).
class UIRenderTest : public UITest {
protected:
    UIRenderTest() {
        // The base constructor has just reset the screen to its default size, so the small size is
        // set here, before the canvas is made.
        Screen::SetSize(64, 64);
        canvas = MakeCanvas();
    }
    // The position is the offset of the box's centre from its parent's centre, not from the
    // canvas, so offsets add up under nested parents.
    Ref<UI::Image> Box(const std::string& name, const Ref<SceneObject>& parent, Vector2 size, Color color,
                       Vector2 at = {0, 0}) {
        Ref<SceneObject> object = MakeRect(name, parent, size);
        object->GetComponent<RectTransform>()->set_anchoredPosition(at);
        Ref<UI::Image> image = object->AddComponent<UI::Image>();
        image->set_color(color);
        return image;
    }
    void Draw() {
        // The step comes first so that changes waiting for a frame, such as layout, are in place
        // before the render.
        frames.Step();
        ScreenView::Render();
    }
    Ref<Canvas> canvas;
};

// The boxes overlap on the centre pixel and are opaque, so its colour names the canvas that drew
// last.
TEST_F(UIRenderTest, CanvasesDrawBySortingLayerThenOrderThenHierarchy) {
    Ref<UI::Image> a1 = Box("a1", canvas->gameObject(), {8, 8}, Color::red());
    Ref<SceneObject> nestedObject = MakeRect("Nested", canvas->gameObject(), {8, 8});
    Ref<Canvas> nested = nestedObject->AddComponent<Canvas>();
    // Without its own sorting the nested canvas would draw within its parent's order. With it,
    // order 10 competes directly with the second canvas's 5 and the first one's 0. Depths count
    // per canvas, which is why a2 is 1 although c1 lies between a1 and a2 in the hierarchy.
    nested->set_overrideSorting(true);
    nested->set_sortingOrder(10);
    Ref<UI::Image> c1 = Box("c1", nestedObject, {8, 8}, Color::green());
    Ref<UI::Image> a2 = Box("a2", canvas->gameObject(), {8, 8}, Color::blue());
    Ref<Canvas> second = MakeCanvas("Second");
    second->set_sortingOrder(5);
    Ref<UI::Image> b1 = Box("b1", second->gameObject(), {8, 8}, Color::white());

    Draw();
    EXPECT_EQ(ScreenPixel(32, 32), (Pixel{0, 255, 0, 255})) << "the nested canvas sorts last (10 over 5 over 0)";
    EXPECT_EQ(a1->depth(), 0);
    EXPECT_EQ(a2->depth(), 1) << "the nested canvas's graphics are not in its parent's order";
    EXPECT_EQ(c1->depth(), 0);
    EXPECT_EQ(b1->depth(), 0);

    nested->set_sortingOrder(1);
    Draw();
    EXPECT_EQ(ScreenPixel(32, 32), (Pixel{255, 255, 255, 255})) << "order 5 now draws last";
    // The new layer comes after the default one, so even order -100 on it draws later than order 5
    // on the default layer.
    const int top = SortingLayer::AddLayer("Top");
    nested->set_sortingLayerID(top);
    nested->set_sortingOrder(-100);
    Draw();
    EXPECT_EQ(ScreenPixel(32, 32), (Pixel{0, 255, 0, 255})) << "a later sorting layer wins whatever the order";

    a2->gameObject()->SetActive(false);
    Draw();
    EXPECT_EQ(a2->depth(), -1) << "not drawn";
}

TEST_F(UIRenderTest, GroupAlphaAndRendererColourMultiplyTheVertices) {
    Ref<SceneObject> panel = MakeRect("Panel", canvas->gameObject(), {20, 20});
    // White at alpha 0.5 over the black screen gives 255 * 0.5 = 127.5, stored as 128, while the
    // screen's own alpha stays 255.
    panel->AddComponent<CanvasGroup>()->set_alpha(0.5f);
    Ref<UI::Image> image = Box("Image", panel, {20, 20}, Color::white());
    Draw();
    EXPECT_EQ(ScreenPixel(32, 32), (Pixel{128, 128, 128, 255}));
    // The renderer's colour multiplies the image's white and the group's alpha, leaving 128 in red
    // and 0 elsewhere. A render without a frame step is enough for it to show.
    image->canvasRenderer()->SetColor(Color(1, 0, 0, 1));
    ScreenView::Render();
    EXPECT_EQ(ScreenPixel(32, 32), (Pixel{128, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(5, 5), (Pixel{0, 0, 0, 255})) << "the screen starts black";
}

TEST_F(UIRenderTest, RectMasksClipIntersectCullAndFilterRays) {
    // In canvas units the outer mask spans x -15 to 15 and the inner one, moved by 10, spans -5 to
    // 25. Both span y -15 to 15, so they share x -5 to 15, which is the expected rect of width 20
    // and height 30.
    Ref<SceneObject> outerObject = MakeRect("Outer", canvas->gameObject(), {30, 30});
    Ref<UI::RectMask2D> outer = outerObject->AddComponent<UI::RectMask2D>();
    Ref<SceneObject> innerObject = MakeRect("Inner", outerObject, {30, 30});
    innerObject->GetComponent<RectTransform>()->set_anchoredPosition({10, 0});
    innerObject->AddComponent<UI::RectMask2D>();
    // The -10 cancels the inner mask's offset, so the image spans -30 to 30 and covers both masks.
    // What is missing on screen was therefore clipped and not just out of the image's reach.
    Ref<UI::Image> image = Box("Image", innerObject, {60, 60}, Color::white(), {-10, 0});
    Ref<UI::Image> away = Box("Away", innerObject, {4, 4}, Color::white(), {200, 0});
    Draw();
    const Ref<CanvasRenderer> renderer = image->canvasRenderer();
    ASSERT_TRUE(renderer->hasRectClipping());
    EXPECT_EQ(renderer->clipRect(), Rect(-5, -15, 20, 30)) << "the two rects intersect";
    // The three probes sit at canvas x -6, -4 and 16: just outside the left edge at -5, just
    // inside it, and just past the right edge at 15.
    EXPECT_EQ(ScreenPixel(32 - 6, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(32 - 4, 32), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(ScreenPixel(32 + 16, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(away->canvasRenderer()->cull()) << "wholly outside: culled";
    EXPECT_FALSE(renderer->cull());

    // The first component pads the left side, moving the outer mask's left edge from -15 to -5.
    // That equals the inner mask's edge, so the clip rect stays put while a ray at -10 is now
    // refused.
    outer->set_padding(Vector4(10, 0, 0, 0));
    Draw();
    EXPECT_EQ(renderer->clipRect().xMin(), -5.0f) << "padding 10 leaves -5 as the tighter edge";
    EXPECT_TRUE(outer->IsRaycastLocationValid(Vector2(32, 32), nullptr));
    EXPECT_FALSE(outer->IsRaycastLocationValid(Vector2(32 - 10, 32), nullptr)) << "inside the rect, outside the padding";
    // Canvas x 25 lies within the image, which reaches 30, but beyond the outer mask's right edge
    // at 15, so the refusal comes from the masks.
    EXPECT_FALSE(image->Raycast(Vector2(32 + 25, 32), nullptr)) << "masks filter the graphics' rays";
    EXPECT_TRUE(image->Raycast(Vector2(32, 32), nullptr));

    innerObject->GetComponent<UI::RectMask2D>()->set_enabled(false);
    outerObject->GetComponent<UI::RectMask2D>()->set_enabled(false);
    Draw();
    EXPECT_FALSE(renderer->hasRectClipping()) << "no mask left";
}

TEST_F(UIRenderTest, StencilMasksDrawChildrenOnlyWhereTheMaskGraphicDrew) {
    Ref<UI::Image> shape = Box("Mask", canvas->gameObject(), {20, 20}, Color::white());
    Ref<UI::Mask> mask = shape->gameObject()->AddComponent<UI::Mask>();
    // Hiding the mask graphic does not stop it from shaping its children: the child still shows at
    // the centre and is still cut outside the shape.
    mask->set_showMaskGraphic(false);
    Box("Child", shape->gameObject(), {40, 40}, Color::red());
    Draw();
    EXPECT_EQ(ScreenPixel(32, 32), (Pixel{255, 0, 0, 255}));
    // Canvas x 15 is inside the child, which reaches 20, and outside the mask, which reaches 10.
    // The same pixel turns red once the mask is destroyed.
    EXPECT_EQ(ScreenPixel(32 + 15, 32), (Pixel{0, 0, 0, 255})) << "outside the mask";
    mask->set_showMaskGraphic(true);
    Box("Sibling", canvas->gameObject(), {4, 4}, Color::blue(), {20, 0});
    Draw();
    EXPECT_EQ(ScreenPixel(32 + 20, 32), (Pixel{0, 0, 255, 255})) << "graphics outside the mask draw as before";
    EXPECT_GT(UI::StencilMaterial::count(), 0);
    Object::DestroyImmediate(mask);
    Draw();
    EXPECT_EQ(ScreenPixel(32 + 15, 32), (Pixel{255, 0, 0, 255})) << "without the mask the child draws whole";
}

TEST_F(UIRenderTest, UnknownShadersDrawAsUIDefaultWithOneWarningPerName) {
    Ref<UI::Image> image = Box("Image", canvas->gameObject(), {20, 20}, Color::white());
    image->set_material(Object::Create<Material>(std::string("Custom/Glow")));
    Draw();
    // The second render meets the same unknown shader name again, so the count of one below proves
    // that the warning is not repeated.
    ScreenView::Render();
    EXPECT_EQ(ScreenPixel(32, 32), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(capture.Count(LogType::Warning, "Custom/Glow"), 1u);
}

} // namespace

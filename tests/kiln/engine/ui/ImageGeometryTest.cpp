/*
 * Checks the quads an Image generates for each of its types: sliced, tiled, filled and simple with
 * its aspect kept. Each test makes a sprite and an image of a known size, steps a frame through
 * Mesh() and compares vertex counts, bounds and uvs. Every quad has four vertices, so counts are
 * written as quads times 4. Mesh() returns a reference into the renderer, so what an earlier
 * result shows can change when the same image is built again.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Image.h"

#include <algorithm>

using namespace KilnEngine;
using namespace KilnTests;
using UI::Image;

namespace {

// Images on a canvas at one sprite pixel per unit.
class ImageGeometryTest : public UITest {
protected:
    ImageGeometryTest() : canvas(MakeCanvas()) {}

    // The sprite covers its whole texture, so its uvs run from 0 to 1 and a uv is simply pixels
    // divided by the texture size.
    Ref<Sprite> MakeSprite(int w, int h, Vector4 border = {}, TextureWrapMode wrap = TextureWrapMode::Clamp) {
        Ref<Texture2D> texture = Object::Create<Texture2D>(w, h);
        texture->set_wrapMode(wrap);
        return Sprite::Create(texture, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {0.5f, 0.5f},
                              Sprite::DefaultPixelsPerUnit, border);
    }
    Ref<Image> MakeImage(const Ref<Sprite>& sprite, Image::Type type, Vector2 size) {
        Ref<Image> image = MakeRect("Image", canvas->gameObject(), size)->AddComponent<Image>();
        image->set_sprite(sprite);
        image->set_type(type);
        return image;
    }
    const CanvasRenderer::DrawMesh& Mesh(const Ref<Image>& image) {
        // Setters only mark the image, so a frame has to pass before the mesh shows them.
        frames.Step();
        return image->canvasRenderer()->mesh();
    }
    static Rect Bounds(const CanvasRenderer::DrawMesh& mesh) {
        // Starts inside out so that the first vertex replaces all four limits. An empty mesh would
        // keep them, so emptiness is tested on positions instead.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vector3& p : mesh.positions) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return Rect::MinMaxRect(x0, y0, x1, y1);
    }

    Ref<Canvas> canvas;
};

// For fills such as 0.3 that have no exact binary value; the other bounds are compared exactly.
void ExpectNear(const Rect& got, const Rect& want, const char* what) {
    constexpr float kSlack = 1e-4f;
    EXPECT_NEAR(got.x, want.x, kSlack) << what;
    EXPECT_NEAR(got.y, want.y, kSlack) << what;
    EXPECT_NEAR(got.width, want.width, kSlack) << what;
    EXPECT_NEAR(got.height, want.height, kSlack) << what;
}

TEST_F(ImageGeometryTest, SlicedBordersWiderThanTheRectShrinkTogether) {
    Ref<Image> image = MakeImage(MakeSprite(100, 100, {40, 40, 40, 40}), Image::Type::Sliced, {50, 60});
    // Across, borders of 40 + 40 = 80 are scaled by 50 / 80 to 25 each; down, by 60 / 80 to 30
    // each.
    const auto& mesh = Mesh(image);
    // 25 + 25 across (no middle column), 40 + 20 + ... down: 30 + 30.
    EXPECT_EQ(mesh.positions.size(), 4u * 4u) << "only the four corners: no middle is left";
    EXPECT_EQ(Bounds(mesh), Rect(-25, -30, 50, 60));
    EXPECT_EQ(mesh.positions[0], Vector3(-25, -30, 0));
    EXPECT_EQ(mesh.positions[2], Vector3(0, 0, 0)) << "the corner ends at the middle";
    // The corner shrinks on screen but still shows its full 40 of 100 texture pixels.
    EXPECT_EQ(mesh.uv0[2], Vector4(0.4f, 0.4f, 0, 0)) << "...with the border's uvs";

    // Now 200 x 100 leaves room for both borders on each axis, so all 3 x 3 parts appear.
    image->GetComponent<RectTransform>()->set_sizeDelta({200, 100});
    const auto& wide = Mesh(image);
    EXPECT_EQ(wide.positions.size(), 9u * 4u);
    image->set_fillCenter(false);
    // Only the middle quad is dropped; the eight around it stay.
    EXPECT_EQ(Mesh(image).positions.size(), 8u * 4u);
}

TEST_F(ImageGeometryTest, TiledRepeatsTilesOrUvs) {
    Ref<Image> clamped = MakeImage(MakeSprite(20, 20), Image::Type::Tiled, {50, 30});
    const auto& tiles = Mesh(clamped);
    // 50 / 20 = 2.5 and 30 / 20 = 1.5, both rounded up because a cut tile still needs its own
    // quad.
    EXPECT_EQ(tiles.positions.size(), 6u * 4u) << "3 x 2 tiles";
    EXPECT_EQ(Bounds(tiles), Rect(-25, -15, 50, 30));
    // The last tile is cut at 10 of 20 pixels: half its uv range.
    EXPECT_FLOAT_EQ(tiles.uv0[tiles.uv0.size() - 2].x, 0.5f);

    Ref<Image> repeated = MakeImage(MakeSprite(20, 20, {}, TextureWrapMode::Repeat), Image::Type::Tiled, {50, 30});
    const auto& quad = Mesh(repeated);
    ASSERT_EQ(quad.positions.size(), 4u) << "a repeating texture needs one quad";
    // The uvs run past 1 and the texture's wrap mode does the repeating: 2.5 times across and 1.5
    // times up.
    EXPECT_EQ(quad.uv0[2], Vector4(2.5f, 1.5f, 0, 0));
}

TEST_F(ImageGeometryTest, FilledImagesDrawTheirPart) {
    Ref<Image> radial = MakeImage(MakeSprite(10, 10), Image::Type::Filled, {100, 100});
    radial->set_fillMethod(Image::FillMethod::Radial360);
    radial->set_fillAmount(0.25f);
    const auto& quarter = Mesh(radial);
    ASSERT_EQ(quarter.positions.size(), 4u) << "a quarter turn is one whole quadrant";
    EXPECT_EQ(Bounds(quarter), Rect(-50, -50, 50, 50)) << "from the bottom, clockwise: the lower left";

    // 0.375 * 4 = 1.5 quadrants.
    radial->set_fillAmount(0.375f);
    const auto& more = Mesh(radial);
    EXPECT_EQ(more.positions.size(), 8u) << "a whole quadrant and a cut one";
    // An amount this close to zero yields no quad at all.
    radial->set_fillAmount(0.0005f);
    EXPECT_TRUE(Mesh(radial).positions.empty());

    Ref<Image> bar = MakeImage(MakeSprite(10, 10), Image::Type::Filled, {100, 20});
    bar->set_fillMethod(Image::FillMethod::Horizontal);
    bar->set_fillAmount(0.3f);
    const auto& left = Mesh(bar);
    // 0.3 of 100 is 30 units, from -50 to -20. The uvs are cut by the same share, so the sprite is
    // revealed and not squeezed.
    ExpectNear(Bounds(left), Rect(-50, -10, 30, 20), "from the left");
    EXPECT_FLOAT_EQ(left.uv0[2].x, 0.3f);
    bar->set_fillOrigin(1);
    // The right edge stays at 50, so the part starts at 50 - 30 = 20.
    ExpectNear(Bounds(Mesh(bar)), Rect(20, -10, 30, 20), "from the right");
}

TEST_F(ImageGeometryTest, PreserveAspectFitsTheSpriteInsideByThePivot) {
    Ref<Image> image = MakeImage(MakeSprite(20, 10), Image::Type::Simple, {100, 100});
    image->set_preserveAspect(true);
    // The 2:1 sprite takes the full width of 100 and so a height of 50, centred on the pivot.
    EXPECT_EQ(Bounds(Mesh(image)), Rect(-50, -25, 100, 50));
    image->GetComponent<RectTransform>()->set_pivot({0.5f, 0.0f});
    EXPECT_EQ(Bounds(Mesh(image)), Rect(-50, 0, 100, 50)) << "the spare height goes above a bottom pivot";
    // The preferred size comes from the sprite's 20 pixels, not from the rect's 100 units.
    EXPECT_EQ(image->preferredWidth(), 20.0f);
}

} // namespace

/*
 * Feeds hand-made quads through the outline, shadow and fill-bar mesh effects and checks the
 * vertices that come back. The effects talk to their shaders through spare vertex channels (uv1,
 * uv2, uv3, tangent, normal and z), so most expectations are about what each channel carries.
 * Other tests follow the material an effect puts on its graphic, including one that arrives late
 * from the loader. The fixture owns a single raw image that every effect is added to, and static
 * switches and transforms changed by a test must be put back.
 */
#include "UIComponentTestSupport.h"

#include "ui/effects/BoomBlood.h"
#include "ui/effects/UIOutline.h"
#include "ui/effects/UIShadow.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/RawImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KilnEngine;
using namespace UITests;
using UC::UI_::UIOutline;
using UC::UI_::UIShadow;

namespace {

// Absolute tolerance for positions, uvs and widths; values that may be large need a relative part
// added to it.
constexpr float kTolerance = 1e-4f;

// The members are public because the table of cases holds lambdas that reach object through a
// plain MeshEffectsTest reference, which protected access would refuse inside the derived test
// class.
class MeshEffectsTest : public UIComponentTest {
public:
    MeshEffectsTest() : canvas(MakeCanvas()), object(MakeRect("Graphic", Ref<SceneObject>(canvas->Owner()), {20, 20})) {
        image = object->AddComponent<UI::RawImage>();
        // Width and height differ so that a swap of the two when converting to texels changes the
        // result.
        image->set_texture(Object::Create<Texture2D>(64, 32));
    }
    // The switch is static and outlives the test. A failed ASSERT leaves a test body early, before
    // any reset written there, so the destructor turns it off in every case.
    ~MeshEffectsTest() override { UIOutline::EnablePosOffsetCode = false; }

    // Writes the fields directly after adding the component; Modify is called later and works with
    // the values it finds then.
    Ref<UIOutline> Outline(float width = 2.0f) {
        Ref<UIOutline> outline = object->AddComponent<UIOutline>();
        outline->m_outlineWidth = width;
        outline->m_color = Color(1, 0, 0, 1);
        return outline;
    }
    // The square -10..10 with uv 0..1.
    static std::vector<UIVertex> Square() { return Quad(-10, -10, 10, 10); }

    // Must stay ahead of object, whose initialiser takes the canvas owner as its parent.
    Ref<Canvas> canvas;
    Ref<SceneObject> object;
    Ref<UI::RawImage> image;
};

// With w = 2 the edge at 10 moves to 12. The texture rectangle in uv1 and uv2 must stay the one
// from before the growth, 0..1, so that the enlarged uvs of -0.1 and 1.1 can be told apart from
// it.
TEST_F(MeshEffectsTest, OutlineGrowsEveryTriangleAndCarriesItsTextureRectangle) {
    Ref<UIOutline> outline = Outline();
    const auto stream = Modify(*outline, Square());
    ASSERT_EQ(stream.size(), 6u);
    for (const UIVertex& v : stream) {
        EXPECT_NEAR(std::fabs(v.position.x), 12.0f, kTolerance) << "grown by w on every side";
        EXPECT_NEAR(std::fabs(v.position.y), 12.0f, kTolerance);
        // uv0 grows in proportion: 2 units of 20 are 0.1 of the texture range.
        EXPECT_NEAR(v.uv0.x, v.position.x > 0 ? 1.1f : -0.1f, kTolerance);
        EXPECT_NEAR(v.uv0.y, v.position.y > 0 ? 1.1f : -0.1f, kTolerance);
        EXPECT_EQ(v.uv1, Vector4(0, 0, 0, 0)) << "the untouched rectangle's minimum";
        EXPECT_EQ(v.uv2, Vector4(1, 1, 0, 0));
        // 2/64 = 0.03125 across and 2/32 = 0.0625 up: the same width differs per axis because uvs
        // are relative to each side.
        EXPECT_NEAR(v.uv3.x, 2.0f / 64.0f, kTolerance) << "the width in texels of a 64 x 32 texture";
        EXPECT_NEAR(v.uv3.y, 2.0f / 32.0f, kTolerance);
        EXPECT_EQ(v.tangent, Vector4(1, 0, 0, 1)) << "the outline colour";
    }
}

// Each row changes one condition on a fresh outline. The offset switch grows by three widths, 10 +
// 3 x 2 = 16. The tangent's xyz is the colour seen from the element's own space: red (1, 0, 0)
// turned back by 90 degrees about z becomes (0, -1, 0), and a scale of zero is replaced by
// ZERO_FACTOR before dividing. Alpha in w is unaffected.
TEST_F(MeshEffectsTest, OutlineVertexTablesOfTheCases) {
    struct Case {
        const char* name;
        std::function<void(MeshEffectsTest&, UIOutline&)> arrange;
        float expectedEdge;  // |x| of each moved vertex
        Vector4 tangent;
    };
    const Case cases[] = {
        {"disabled: channels, no growth", [](MeshEffectsTest&, UIOutline& o) { o.set_enabled(false); }, 10.0f,
         Vector4(1, 0, 0, 1)},
        {"offset code: three widths", [](MeshEffectsTest&, UIOutline&) { UIOutline::EnablePosOffsetCode = true; }, 16.0f,
         Vector4(1, 0, 0, 1)},
        {"turned 90 degrees about z",
         [](MeshEffectsTest& t, UIOutline&) { t.object->transform()->set_localEulerAngles(Vector3(0, 0, 90)); }, 12.0f,
         Vector4(0, -1, 0, 1)},
        {"zero scale on x",
         [](MeshEffectsTest& t, UIOutline&) { t.object->transform()->set_localScale(Vector3(0, 1, 1)); }, 12.0f,
         Vector4(1.0f / UIOutline::ZERO_FACTOR, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        Ref<UIOutline> outline = Outline();
        c.arrange(*this, *outline);
        const auto stream = Modify(*outline, Square());
        ASSERT_EQ(stream.size(), 6u) << c.name;
        for (const UIVertex& v : stream) {
            EXPECT_NEAR(std::fabs(v.position.x), c.expectedEdge, kTolerance) << c.name;
            EXPECT_EQ(v.uv1, Vector4(0, 0, 0, 0)) << c.name;
            EXPECT_EQ(v.uv2, Vector4(1, 1, 0, 0)) << c.name;
            // The relative part scales with the expected value, since 1 / ZERO_FACTOR may be too
            // large for a fixed tolerance; for an expected 0 or 1 it adds next to nothing.
            EXPECT_NEAR(v.tangent.x, c.tangent.x, c.tangent.x * 1e-5f + kTolerance) << c.name;
            EXPECT_NEAR(v.tangent.y, c.tangent.y, kTolerance) << c.name;
            EXPECT_NEAR(v.tangent.w, c.tangent.w, kTolerance) << c.name;
        }
        // The graphic is shared by all rows, so the component, the switch, the rotation and the
        // scale are all undone; otherwise a row would inherit the changes of the one before.
        Object::DestroyImmediate(outline);
        UIOutline::EnablePosOffsetCode = false;
        object->transform()->set_localEulerAngles(Vector3());
        object->transform()->set_localScale(Vector3(1, 1, 1));
    }
}

// A non-zero uv1 x is what marks a vertex as emoji. Such vertices stay at 10 and hand their cell
// data on in z and the normal, because the outline itself needs uv1 for the texture rectangle.
TEST_F(MeshEffectsTest, OutlineInEmojiModeLiftsEmojiVerticesInsteadOfGrowingThem) {
    Ref<UIOutline> outline = Outline();
    outline->m_forEmoji = true;
    auto quad = Square();
    for (UIVertex& v : quad) v.uv1 = Vector4(0.25f, 0.5f, 0, 0);
    const auto stream = Modify(*outline, quad);
    for (const UIVertex& v : stream) {
        EXPECT_NEAR(std::fabs(v.position.x), 10.0f, kTolerance) << "an emoji cell keeps its place";
        EXPECT_EQ(v.position.z, 0.25f) << "z carries the cell's uv1 x";
        // The element is unscaled, so 0.5 / 1 stays 0.5.
        EXPECT_EQ(v.normal, Vector3(0.5f, 0, 0)) << "uv1 y over the relative scale";
    }
    const auto glyph = Modify(*outline, Square());
    EXPECT_NEAR(std::fabs(glyph[0].position.x), 12.0f, kTolerance) << "a glyph (uv1 x = 0) still grows";
    EXPECT_EQ(glyph[0].position.z, 0.0f);
}

TEST_F(MeshEffectsTest, OutlineWidthFollowsTheCanvasKind) {
    Ref<UIOutline> outline = Outline(1.0f);
    // Undoes the division by the texture width of 64, giving back the effective width in canvas
    // units.
    const auto widthInTexels = [&] { return Modify(*outline, Square())[0].uv3.x * 64.0f; };
    EXPECT_NEAR(widthInTexels(), 1.0f, kTolerance) << "overlay: the canvas scale, 1";
    canvas->set_scaleFactor(2.0f);
    frames.Step();
    EXPECT_NEAR(widthInTexels(), 2.0f, kTolerance) << "overlay: the canvas scale, 2";

    Ref<Camera> camera = Make("Camera")->AddComponent<Camera>();
    // Three ways to scale a width of 1: an overlay canvas uses its scale factor, a camera canvas
    // the screen size (1500/750 = 2668/1334 = 2), and a world canvas without a camera uses none.
    canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
    canvas->set_worldCamera(camera);
    Screen::SetSize(1500, 2668);
    frames.Step();
    EXPECT_NEAR(widthInTexels(), 2.0f, kTolerance) << "camera: the screen over 750 x 1334";

    canvas->set_renderMode(RenderMode::WorldSpace);
    canvas->set_worldCamera(nullptr);
    // A scale of 3 that must not show up in the width.
    canvas->transform()->set_localScale(Vector3(3, 3, 3));
    frames.Step();
    EXPECT_NEAR(widthInTexels(), 1.0f, kTolerance) << "world space without a camera: 1";
}

TEST_F(MeshEffectsTest, OutlineWithoutATextureLeavesTheMesh) {
    Ref<UIOutline> outline = Outline();
    // Modify must still return vertices afterwards; an empty stream would make the graphic vanish.
    object->GetComponent<UI::RawImage>()->set_texture(nullptr);
    // A raw image without texture still draws white: only a missing one stops.
    const auto stream = Modify(*outline, Square());
    EXPECT_FALSE(stream.empty());
}

TEST_F(MeshEffectsTest, OutlineQualityMaterialsAreSharedAndKeptWhenTheyMatch) {
    Ref<UIOutline> outline = Outline();
    // Quality is expressed by shader keywords: Low has neither, Hight only kKeyword12, and Middle
    // is met by a material that has kKeyword8.
    outline->set_quality(UIOutline::Quality::Low);
    const Ref<Material> low = image->material();
    EXPECT_EQ(low->name(), "Outline_Low");
    EXPECT_EQ(low->shaderName(), "UI/Outline");
    EXPECT_FALSE(low->IsKeywordEnabled(UIOutline::kKeyword8));
    EXPECT_FALSE(low->IsKeywordEnabled(UIOutline::kKeyword12));

    Ref<SceneObject> other = MakeRect("Other", Ref<SceneObject>(canvas->Owner()));
    Ref<UI::RawImage> otherImage = other->AddComponent<UI::RawImage>();
    other->AddComponent<UIOutline>()->set_quality(UIOutline::Quality::Low);
    // Two separate outlines end up with the very same material object.
    EXPECT_TRUE(otherImage->material() == low) << "one material per quality";

    outline->set_quality(UIOutline::Quality::Hight);
    EXPECT_EQ(image->material()->name(), "Outline_High");
    EXPECT_TRUE(image->material()->IsKeywordEnabled(UIOutline::kKeyword12));
    EXPECT_FALSE(image->material()->IsKeywordEnabled(UIOutline::kKeyword8));

    // Same shader and the keyword of Middle, so the outline has nothing to replace.
    Ref<Material> own = Object::Create<Material>(std::string("UI/Outline"));
    own->EnableKeyword(UIOutline::kKeyword8);
    image->set_material(own);
    outline->set_quality(UIOutline::Quality::Middle);
    EXPECT_TRUE(image->material() == own) << "a matching material stays";

    // The graphic still holds the material assigned by hand at this point, and that one is cleared
    // as well.
    Object::DestroyImmediate(outline);
    EXPECT_TRUE(image->assignedMaterial() == nullptr) << "destroyed: back to the default";
}

TEST_F(MeshEffectsTest, LateEmojiMaterialGoesOnlyToLiveOutlinesStillInEmojiMode) {
    // Must be set before emoji mode is switched on, so that the requests stay open until Answer is
    // called and the modes can change in between.
    loader->holdRequests = true;
    Ref<UIOutline> outline = Outline();
    outline->set_ForEmojiOnly(true);
    Ref<SceneObject> other = MakeRect("Other", Ref<SceneObject>(canvas->Owner()));
    Ref<UI::RawImage> otherImage = other->AddComponent<UI::RawImage>();
    Ref<UIOutline> leaving = other->AddComponent<UIOutline>();
    leaving->set_ForEmojiOnly(true);
    ASSERT_EQ(loader->requests.size(), 2u);
    EXPECT_EQ(loader->requests[0].path, UIOutline::kEmojiMaterialPath);
    EXPECT_EQ(loader->requests[0].level, Assets::AssetCacheLevel::Resident);

    leaving->set_ForEmojiOnly(false);
    // Taken after the outline left emoji mode; the late answer is compared with this.
    const Ref<Material> afterLeaving = otherImage->material();
    Ref<Material> emoji = Object::Create<Material>(std::string("UI/OutlineEmoji"));
    loader->Answer(0, emoji);
    loader->Answer(1, emoji);
    EXPECT_TRUE(image->material() == emoji);
    EXPECT_TRUE(otherImage->material() == afterLeaving) << "out of emoji mode: left alone";

    Ref<SceneObject> third = MakeRect("Third", Ref<SceneObject>(canvas->Owner()));
    Ref<UI::RawImage> thirdImage = third->AddComponent<UI::RawImage>();
    // By now the material is known, so it is applied at once and the request count stays at 2.
    third->AddComponent<UIOutline>()->set_ForEmojiOnly(true);
    EXPECT_TRUE(thirdImage->material() == emoji) << "loaded once, then shared";
    EXPECT_EQ(loader->requests.size(), 2u);
}

TEST_F(MeshEffectsTest, OutlineRepaintsWhenItsElementMovesTurnsOrScales) {
    Outline();
    // Lets the first painting settle, so that only the rotation can cause the next one.
    frames.Step(2);
    EXPECT_FALSE(image->verticesDirty());
    object->transform()->set_localEulerAngles(Vector3(0, 0, 30));
    frames.Step();
    const auto stream = Stream(image);
    ASSERT_FALSE(stream.empty());
    EXPECT_FALSE(image->verticesDirty()) << "repainted within the frame";
}

// The shadow is a copy placed before the original six vertices, since earlier triangles are drawn
// underneath. Untouched defaults give black at half alpha, moved by (1, -1).
TEST_F(MeshEffectsTest, ShadowComesFirstTintedWithTheVertexAlpha) {
    Ref<UIShadow> shadow = object->AddComponent<UIShadow>();
    const auto quad = Quad(-10, -10, 10, 10, 0, 0, 1, 1, Color32(255, 255, 255, 128));
    auto withUv3 = quad;
    // Gives the graphic an outline width, to show that the shadow copy drops it while the original
    // keeps it.
    for (UIVertex& v : withUv3) v.uv3 = Vector4(1, 2, 0, 0);
    const auto stream = Modify(*shadow, withUv3);
    ASSERT_EQ(stream.size(), 12u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(stream[i].color, Color32(0, 0, 0, 64)) << "128 x 0.5";
        EXPECT_EQ(stream[i].position.x, stream[i + 6].position.x + 1.0f);
        EXPECT_EQ(stream[i].position.y, stream[i + 6].position.y - 1.0f);
        EXPECT_EQ(stream[i].uv3, Vector4()) << "no outline around a shadow";
        EXPECT_EQ(stream[i + 6].color, Color32(255, 255, 255, 128)) << "the graphic itself after";
        EXPECT_EQ(stream[i + 6].uv3, Vector4(1, 2, 0, 0));
    }
    shadow->SetColor("ff0000");
    // Text that is not a colour leaves the earlier red in place.
    shadow->SetColor("nope");
    EXPECT_EQ(Color32(shadow->ShadowColor), Color32(255, 0, 0, 255));
}

TEST_F(MeshEffectsTest, BoomBloodPassesItsFillsInUv1AndTakesItsMaterial) {
    Ref<Material> fill = Object::Create<Material>(std::string("UI/BoomBlood"));
    // Registered before the component is added, because the material is expected straight after
    // that, without a frame step.
    loader->assets[BoomBlood::kMaterialPath] = fill;
    Ref<BoomBlood> bar = object->AddComponent<BoomBlood>();
    EXPECT_TRUE(image->material() == fill);
    // Without this channel on the canvas the fills in uv1 would not reach the shader.
    EXPECT_TRUE(HasChannel(canvas->additionalShaderChannels(), AdditionalCanvasShaderChannels::TexCoord1));
    bar->set_RedFill(0.25f);
    bar->set_BlueFill(0.75f);
    // The fills travel in the vertices, so a changed fill needs the mesh built again.
    EXPECT_TRUE(image->verticesDirty());
    for (const UIVertex& v : Modify(*bar, Quad(0, 0, 1, 1))) EXPECT_EQ(v.uv1, Vector4(0.25f, 0.75f, 0, 0));
}

} // namespace

/*
 * Tests two separate things: turning a subtree of UI objects grey and back, and caching sprites
 * made from atlases and textures. Greying goes through UIGray::SetGray, which takes the root, the
 * wanted state and a force flag; GrayRecorder supplies the grey material and colours, and the
 * tests check that the originals return. The sprite cache is a single instance that hands out one
 * sprite per name or texture and drops entries of destroyed objects in a timed sweep. Both keep
 * static state, so each fixture resets it before and after a test.
 */
#include "UIComponentTestSupport.h"

#include "ui/effects/UIShadow.h"
#include "ui/gradient/HorizontalGradient.h"
#include "ui/gradient/UIDynamicColor.h"
#include "ui/gradient/UIGradient.h"
#include "ui/gradient/VerticalGradient.h"
#include "ui/gray/GrayRecorder.h"
#include "ui/gray/UIGray.h"
#include "ui/sprite/XSpriteAtlasCache.h"

#include "foundation/manager/ManagerBuilder.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/SpriteAtlas.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Shadow.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using namespace UITests;
using UC::GrayRecorder;
using UC::UIGray;

namespace {

class GrayTest : public UIComponentTest {
protected:
    // The root hangs under the canvas, so canvas has to stay declared first.
    GrayTest() : canvas(MakeCanvas()), root(MakeRect("Root", Ref<SceneObject>(canvas->Owner()))) {
        GrayRecorder::ResetForTests();
    }
    ~GrayTest() override { GrayRecorder::ResetForTests(); }

    template <class G>
    Ref<G> Graphic(const std::string& name, const Ref<SceneObject>& parent) {
        return MakeRect(name, parent)->AddComponent<G>();
    }

    Ref<Canvas> canvas;
    Ref<SceneObject> root;
};

// Greying does different things by type: texts and effects get grey colours, images get the grey
// material, and running colour cycles are switched off. Going back has to restore the exact
// values, including "no material" and "was already disabled", which is why the set-up has a
// variant for each.
TEST_F(GrayTest, GreyingASubtreeChangesTextsImagesAndEffectsAndRestoresThemExactly) {
    const Color red(1, 0, 0, 0.5f);
    Ref<UI::Text> text = Graphic<UI::Text>("Text", root);
    text->set_color(red);
    // Kept before greying, to show later that the text's material did not change at any point.
    const Ref<Material> textMaterial = text->material();

    Ref<UI::Image> plain = Graphic<UI::Image>("Plain", root);
    Ref<UI::Image> custom = Graphic<UI::Image>("Custom", root);
    const Ref<Material> customMaterial = Object::Create<Material>(std::string("Game/Glow"));
    custom->set_material(customMaterial);
    Ref<UI::Image> outlined = Graphic<UI::Image>("Outlined", root);
    const Ref<Material> outlineMaterial = Object::Create<Material>(std::string("UI/Outline"));
    outlined->set_material(outlineMaterial);

    Ref<SceneObject> inactive = MakeRect("Hidden", root);
    Ref<UI::Image> hidden = inactive->AddComponent<UI::Image>();
    inactive->SetActive(false);

    Ref<SceneObject> effects = MakeRect("Effects", root);
    effects->AddComponent<UI::Image>();
    Ref<UI::Shadow> shadow = effects->AddComponent<UI::Shadow>();
    shadow->set_effectColor({0, 0, 1, 1});
    Ref<UIGradient> gradient = effects->AddComponent<UIGradient>();
    gradient->m_color1 = {1, 0, 0, 1};
    gradient->m_color2 = {0, 1, 0, 0.25f};
    Ref<UC::UI_::UIShadow> uiShadow = effects->AddComponent<UC::UI_::UIShadow>();
    uiShadow->ShadowColor = {0, 1, 0, 1};
    Ref<UIDynamicColor> dynamicOn = effects->AddComponent<UIDynamicColor>();

    Ref<SceneObject> more = MakeRect("More", root);
    more->AddComponent<UI::Image>();
    Ref<UC::Gradient::HorizontalGradient> horizontal = more->AddComponent<UC::Gradient::HorizontalGradient>();
    horizontal->m_LeftColor = {0, 0, 1, 1};
    Ref<UC::Gradient::VerticalGradient> vertical = more->AddComponent<UC::Gradient::VerticalGradient>();
    vertical->m_BottomColor = {0, 1, 0, 1};
    Ref<UIDynamicColor> dynamicOff = more->AddComponent<UIDynamicColor>();
    // Disabled before the greying, so switching grey off must remember the earlier state; enabling
    // the cycles without looking would turn this one on.
    dynamicOff->set_enabled(false);

    UIGray::SetGray(root, true, false);
    const Ref<Material> gray = GrayRecorder::GrayMaterial();
    EXPECT_EQ(gray->shaderName(), "UI/ImageGrayable");
    EXPECT_FLOAT_EQ(gray->GetFloat("_ColorFactor"), 0);

    // Red, green and blue count with 0.299, 0.587 and 0.114, and the sum goes into the three
    // channels. Pure red gives 0.299, pure blue 0.114 and pure green 0.587 in the checks here.
    // Alpha keeps its value, 0.5 for this text.
    EXPECT_EQ(text->color(), Color(0.299f, 0.299f, 0.299f, 0.5f));
    EXPECT_EQ(text->material(), textMaterial) << "texts keep their material";
    EXPECT_EQ(plain->material(), gray);
    EXPECT_EQ(custom->material(), gray);
    EXPECT_EQ(outlined->material(), outlineMaterial) << "outline shaders are kept";
    EXPECT_EQ(hidden->material(), gray) << "inactive graphics are greyed too";
    EXPECT_EQ(shadow->effectColor(), Color(0.114f, 0.114f, 0.114f, 1));
    EXPECT_EQ(gradient->m_color2, GrayRecorder::MakeColorGray({0, 1, 0, 0.25f}));
    EXPECT_EQ(uiShadow->ShadowColor, Color(0.587f, 0.587f, 0.587f, 1));
    EXPECT_EQ(horizontal->m_LeftColor, Color(0.114f, 0.114f, 0.114f, 1));
    EXPECT_EQ(vertical->m_BottomColor, Color(0.587f, 0.587f, 0.587f, 1));
    EXPECT_FALSE(dynamicOn->enabled());
    EXPECT_FALSE(dynamicOff->enabled());

    UIGray::SetGray(root, false, false);
    EXPECT_EQ(text->color(), red);
    EXPECT_EQ(text->material(), textMaterial);
    // Asks for the assigned material, because material() would still give something to draw with
    // when nothing is assigned. Restoring has to leave the slot empty and not put a default into
    // it.
    EXPECT_FALSE(plain->assignedMaterial()) << "no material was assigned before";
    EXPECT_EQ(custom->material(), customMaterial);
    EXPECT_EQ(outlined->material(), outlineMaterial);
    EXPECT_FALSE(hidden->assignedMaterial());
    EXPECT_EQ(shadow->effectColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(gradient->m_color1, Color(1, 0, 0, 1));
    EXPECT_EQ(gradient->m_color2, Color(0, 1, 0, 0.25f));
    EXPECT_EQ(uiShadow->ShadowColor, Color(0, 1, 0, 1));
    EXPECT_EQ(horizontal->m_LeftColor, Color(0, 0, 1, 1));
    EXPECT_EQ(vertical->m_BottomColor, Color(0, 1, 0, 1));
    EXPECT_TRUE(dynamicOn->enabled());
    EXPECT_FALSE(dynamicOff->enabled()) << "a disabled dynamic colour stays disabled";
}

// The late text joins after the subtree is grey. A second call with the same state returns without
// looking at the children, so it keeps its blue until the force flag makes the subtree be gone
// through again.
TEST_F(GrayTest, RepeatedGreyOnDoesNothingUnlessForcedWhichPicksUpNewGraphics) {
    Ref<UI::Text> text = Graphic<UI::Text>("Text", root);
    text->set_color({1, 0, 0, 1});
    UIGray::SetGray(root, true, false);
    Ref<UI::Text> late = Graphic<UI::Text>("Late", root);
    late->set_color({0, 0, 1, 1});
    UIGray::SetGray(root, true, false);
    EXPECT_EQ(late->color(), Color(0, 0, 1, 1)) << "same state: nothing";
    UIGray::SetGray(root, true, true);
    EXPECT_EQ(late->color(), GrayRecorder::MakeColorGray({0, 0, 1, 1}));
    EXPECT_EQ(text->color(), GrayRecorder::MakeColorGray({1, 0, 0, 1})) << "greyed from its own colour, not twice";
    UIGray::SetGray(root, false, false);
    // The forced pass met this text while it was already grey. Its red comes back, so that pass
    // did not store the grey as the original colour.
    EXPECT_EQ(text->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(late->color(), Color(0, 0, 1, 1));

    Ref<SceneObject> bare = MakeRect("Bare", root);
    // The object was not grey before, so there is nothing to undo, and the call must not attach a
    // component just to find that out.
    UIGray::SetGray(bare, false, false);
    EXPECT_FALSE(bare->GetComponent<UIGray>()) << "grey-off adds nothing";
}

// The text and image are under two greyed roots at once. Switching one off must leave them grey,
// and the original comes back with the second, whichever goes first. If each root stored what it
// found, the inner one would take grey for the original.
TEST_F(GrayTest, NestedGreyingComesBackInEitherOrder) {
    for (const bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst ? "parent off first" : "child off first");
        // Made anew in each round, so the second order starts from objects without any grey
        // history; by then both roots of the first round are off.
        Ref<SceneObject> child = MakeRect("Child", root);
        Ref<UI::Text> text = child->AddComponent<UI::Text>();
        text->set_color({1, 0, 0, 1});
        Ref<UI::Image> image = Graphic<UI::Image>("Image", child);

        UIGray::SetGray(root, true, false);
        UIGray::SetGray(child, true, false);
        const Ref<SceneObject> first = parentFirst ? root : child;
        const Ref<SceneObject> second = parentFirst ? child : root;
        UIGray::SetGray(first, false, false);
        EXPECT_EQ(text->color(), GrayRecorder::MakeColorGray({1, 0, 0, 1})) << "still held by the other";
        EXPECT_EQ(image->material(), GrayRecorder::GrayMaterial());
        UIGray::SetGray(second, false, false);
        EXPECT_EQ(text->color(), Color(1, 0, 0, 1));
        EXPECT_FALSE(image->assignedMaterial());
        Object::DestroyImmediate(child);
    }
}

// --- sprite cache ---

class SpriteCacheTest : public UIComponentTest {
protected:
    SpriteCacheTest() {
        ManagerBuilder::ResetForTests();
        UC::XSpriteAtlasCache::ResetForTests();
    }
    // Tears down in the opposite order to the constructor: the cache goes first, while the
    // managers are still there.
    ~SpriteCacheTest() override {
        UC::XSpriteAtlasCache::ResetForTests();
        ManagerBuilder::ResetForTests();
    }
    // The sprites share one texture and one area, as the tests tell them apart by name alone. The
    // names are set before the atlas is made from them.
    static Ref<U2D::SpriteAtlas> Atlas(const std::string& name, const std::vector<std::string>& sprites) {
        Ref<Texture2D> texture = Object::Create<Texture2D>(64, 64);
        std::vector<Ref<Sprite>> made;
        for (const std::string& sprite : sprites) {
            Ref<Sprite> each = Sprite::Create(texture, Rect(0, 0, 16, 16), {0.5f, 0.5f});
            each->set_name(sprite);
            made.push_back(each);
        }
        return Object::Create<U2D::SpriteAtlas>(name, made);
    }
};

TEST_F(SpriteCacheTest, AtlasSpritesAreOnePerNameAndMissingNamesStayNone) {
    UC::XSpriteAtlasCache& cache = UC::XSpriteAtlasCache::Instance();
    const Ref<U2D::SpriteAtlas> atlas = Atlas("icons", {"sword", "shield"});
    const Ref<Sprite> sword = cache.GetSprite(atlas, "sword");
    ASSERT_TRUE(sword);
    // Compares the object itself, not its content, so a fresh copy per call would fail.
    EXPECT_EQ(cache.GetSprite(atlas, "sword"), sword) << "the same object every time";
    EXPECT_FALSE(cache.GetSprite(atlas, "bow"));
    atlas->Add(Sprite::Create(Object::Create<Texture2D>(8, 8), Rect(0, 0, 8, 8), {0.5f, 0.5f}));
    EXPECT_FALSE(cache.GetSprite(atlas, "bow")) << "a missing name is remembered as none";
    // No atlas gives no sprite instead of an error.
    EXPECT_FALSE(cache.GetSprite(nullptr, "sword"));
}

TEST_F(SpriteCacheTest, TheSweepEvery30ScaledSecondsDropsUnloadedAtlasesAndReusesTheirMaps) {
    UC::XSpriteAtlasCache& cache = UC::XSpriteAtlasCache::Instance();
    Ref<U2D::SpriteAtlas> atlas = Atlas("icons", {"sword"});
    cache.GetSprite(atlas, "sword");
    ASSERT_EQ(cache.atlasCount(), 1u);
    // The cache does not notice this by itself; the entry stays counted until the next sweep finds
    // the atlas gone.
    Object::DestroyImmediate(atlas);
    // At double speed 14 seconds count as 28 and the further 1.5 as 3, together 31, which passes
    // the 30 of the sweep. A sweep on real time would not have run after 15.5 seconds.
    Time::set_timeScale(2.0f);
    frames.StepSeconds(14.0);
    EXPECT_EQ(cache.atlasCount(), 1u) << "28 scaled seconds: not yet";
    frames.StepSeconds(1.5);
    EXPECT_EQ(cache.atlasCount(), 0u);
    // The emptied name map is set aside instead of thrown away, and the next new atlas takes it,
    // which brings the count back to 0 below.
    EXPECT_EQ(cache.spareMapCount(), 1u);
    // The time scale is global, so it goes back to normal before the test goes on.
    Time::set_timeScale(1.0f);

    const Ref<U2D::SpriteAtlas> next = Atlas("items", {"potion"});
    EXPECT_TRUE(cache.GetSprite(next, "potion"));
    EXPECT_EQ(cache.spareMapCount(), 0u) << "the spare map is taken again";
}

TEST_F(SpriteCacheTest, TextureSpritesCoverTheTextureAndDeadTexturesLeaveTheCache) {
    UC::XSpriteAtlasCache& cache = UC::XSpriteAtlasCache::Instance();
    Ref<Texture2D> texture = Object::Create<Texture2D>(40, 20);
    texture->set_name("banner");
    const Ref<Sprite> sprite = cache.GetTextureSprite(texture);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "banner(Instance)");
    EXPECT_EQ(sprite->textureRect(), Rect(0, 0, 40, 20));
    // The pivot is given in pixels: half of 40 by 20 is (20, 10).
    EXPECT_EQ(sprite->pivot(), Vector2(20, 10)) << "centred";
    EXPECT_EQ(cache.GetTextureSprite(texture), sprite);
    EXPECT_FALSE(cache.GetTextureSprite(nullptr));

    // A second texture makes the clearing remove two entries in one pass, so removal while going
    // through the cache is covered too.
    Ref<Texture2D> other = Object::Create<Texture2D>(8, 8);
    const Ref<Sprite> otherSprite = cache.GetTextureSprite(other);
    Object::DestroyImmediate(texture);
    Object::DestroyImmediate(other);
    cache.ClearBadTextureSprites();
    EXPECT_EQ(cache.textureSpriteCount(), 0u);
    // The entries are gone at once, but the sprites are destroyed with the frame, so one is
    // stepped before looking. A Ref to a destroyed object then tests as false, although the test
    // still holds it.
    frames.Step();
    EXPECT_FALSE(sprite) << "the sprites the cache made are destroyed with their entry";
    EXPECT_FALSE(otherSprite);

    Ref<Texture2D> third = Object::Create<Texture2D>(8, 8);
    const Ref<Sprite> thirdSprite = cache.GetTextureSprite(third);
    Object::DestroyImmediate(third);
    // No clearing by hand this time: at normal speed 30.5 seconds pass the 30 of the sweep, which
    // must drop the entry and destroy its sprite.
    frames.StepSeconds(30.5);
    EXPECT_EQ(cache.textureSpriteCount(), 0u) << "the sweep drops dead textures too";
    EXPECT_FALSE(thirdSprite);
}

} // namespace

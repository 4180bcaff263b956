/*
 * Checks an Image's own properties without building a mesh: the transform it brings along, the
 * limits of its fill amount, its native size and its override sprite. No frame is stepped, so each
 * setter must take effect by the time it returns.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"

#include <limits>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

using ImageTest = EngineTest;

TEST_F(ImageTest, AnImageWakesWithARectTransform) {
    Ref<SceneObject> object = Make("Icon");
    Ref<UI::Image> image = object->AddComponent<UI::Image>();
    ASSERT_TRUE(image->rectTransform());
    EXPECT_TRUE(object->transform() == image->rectTransform());
}

TEST_F(ImageTest, FillAmountStaysWithinZeroAndOne) {
    Ref<UI::Image> image = Make("Bar")->AddComponent<UI::Image>();
    // Pairs of the amount set and the amount expected. NaN needs its own case because it fails
    // every comparison, so a simple clamp could let it through.
    const float cases[][2] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        image->set_fillAmount(c[0]);
        EXPECT_EQ(image->fillAmount(), c[1]) << c[0];
    }
}

TEST_F(ImageTest, SetNativeSizeUsesTheSpriteAndTheCanvasPixelsPerUnit) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(64, 32);
    Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, 40, 20), Vector2(0.5f, 0.5f), 50.0f);
    Ref<SceneObject> screen = Make("Screen");
    Ref<Canvas> canvas = screen->AddComponent<Canvas>();
    Ref<UI::Image> image = Make("Icon", screen)->AddComponent<UI::Image>();
    Ref<RectTransform> rect = image->rectTransform();
    // The anchors start apart, since sizeDelta equals the size only when they coincide.
    rect->set_anchorMin({0.25f, 0.25f});
    rect->set_anchorMax({0.75f, 0.75f});

    image->SetNativeSize();
    EXPECT_EQ(rect->sizeDelta(), RectTransform::DefaultSize) << "no sprite: nothing changes";
    image->set_sprite(sprite);
    image->SetNativeSize();
    EXPECT_EQ(rect->anchorMax(), Vector2(0.25f, 0.25f)) << "anchors collapse so the size is the size";
    // 40 / 50 * 100 = 80 across and 20 / 50 * 100 = 40 down.
    EXPECT_EQ(rect->rect().size(), Vector2(80, 40)) << "50 sprite pixels per unit against the canvas's 100";
    // With 50 on both sides a sprite pixel is one unit. The size changes only when SetNativeSize
    // is called again.
    canvas->set_referencePixelsPerUnit(50);
    image->SetNativeSize();
    EXPECT_EQ(rect->rect().size(), Vector2(40, 20));

    Ref<Sprite> other = Sprite::Create(texture, Rect(0, 0, 10, 10), Vector2(0.5f, 0.5f), 50.0f);
    // The override is what is shown, while sprite() keeps the assigned one. Once it is cleared,
    // overrideSprite() falls back to that sprite.
    image->set_overrideSprite(other);
    EXPECT_TRUE(image->activeSprite() == other);
    EXPECT_TRUE(image->sprite() == sprite);
    image->set_overrideSprite(nullptr);
    EXPECT_TRUE(image->overrideSprite() == sprite);
}

} // namespace

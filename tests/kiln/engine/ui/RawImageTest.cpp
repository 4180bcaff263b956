/*
 * Checks that a RawImage takes its native size from its texture's pixels, scaled by the share that
 * the uv rect shows, and keeps its size while it has no texture.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

using RawImageTest = EngineTest;

TEST_F(RawImageTest, SetNativeSizeIsThePartOfTheTextureShown) {
    Ref<UI::RawImage> logo = Make("Logo")->AddComponent<UI::RawImage>();
    Ref<RectTransform> rect = logo->rectTransform();
    logo->SetNativeSize();
    EXPECT_EQ(rect->sizeDelta(), RectTransform::DefaultSize) << "no texture: nothing changes";

    logo->set_texture(Object::Create<Texture2D>(301, 100));
    logo->SetNativeSize();
    EXPECT_EQ(rect->sizeDelta(), Vector2(301, 100));
    // Half of 301 is 150.5 and a quarter of 100 is 25.
    logo->set_uvRect(Rect(0, 0, 0.5f, 0.25f));
    logo->SetNativeSize();
    EXPECT_EQ(rect->sizeDelta(), Vector2(150, 25)) << "150.5 rounds to even";
}

} // namespace

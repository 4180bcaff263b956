/*
 * Drives two kinds of UI clipping through real scene objects and checks what reaches the graphics.
 * The first test sends a clip rectangle and a cull flag through a proxy and reads them back from
 * the canvas renderers; the others hang graphics under sprite masks and read the materials and
 * shader values that result. The fixtures build the scene, and a frame step lets the work of a
 * frame happen. Where an expectation follows a change without a step in between, the effect has to
 * be immediate.
 */
#include "UIComponentTestSupport.h"

#include "ui/mask/ClipProxy.h"
#include "ui/mask/EasyMask.h"
#include "ui/mask/EasyMaskable.h"

#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace KilnEngine;
using namespace UITests;
using UC::EasyMask::EasyMask;
using UC::EasyMask::EasyMaskable;
using UC::UI_::ClipProxy;

namespace {

class MaskTest : public UIComponentTest {
protected:
    MaskTest() : canvas(MakeCanvas()), canvasObject(canvas->Owner()) {}

    // Declared before canvasObject because members initialise in this order and canvasObject is
    // read from canvas.
    Ref<Canvas> canvas;
    Ref<SceneObject> canvasObject;
};

TEST_F(MaskTest, ClipProxyPassesClippingToItsLiveGraphicsOnceEachThenRaisesItsEvents) {
    Ref<SceneObject> proxyObject = MakeRect("Proxy", canvasObject);
    Ref<UI::Image> a = MakeRect("A", proxyObject)->AddComponent<UI::Image>();
    Ref<SceneObject> hiddenObject = MakeRect("B", proxyObject);
    Ref<UI::Image> b = hiddenObject->AddComponent<UI::Image>();
    // Switched off before the proxy is added, so the gathering itself has to include inactive
    // children.
    hiddenObject->SetActive(false);
    Ref<UI::Image> dead = MakeRect("Dead", proxyObject)->AddComponent<UI::Image>();
    Ref<ClipProxy> proxy = proxyObject->AddComponent<ClipProxy>();
    ASSERT_EQ(proxy->MaskableList.size(), 4u) << "itself and every maskable graphic, inactive included";
    // Destroyed only after the list was gathered, so the clip and cull calls below run with one of
    // the gathered graphics already gone.
    Object::DestroyImmediate(Ref<SceneObject>(dead->Owner()));

    std::vector<std::pair<std::string, bool>> heard;
    proxy->onCull()->AddListener([&heard](Rect, bool valid) { heard.emplace_back("cull", valid); });
    proxy->onSetClipRect()->AddListener([&heard](Rect, bool valid) { heard.emplace_back("clip", valid); });

    const Rect clip(-10, -10, 20, 20);
    proxy->SetClipRect(clip, true);
    EXPECT_TRUE(a->canvasRenderer()->hasRectClipping());
    EXPECT_EQ(a->canvasRenderer()->clipRect(), clip);
    EXPECT_EQ(b->canvasRenderer()->clipRect(), clip);
    EXPECT_EQ(proxy->canvasRenderer()->clipRect(), clip);

    // False marks the rectangle as not valid, which culls the graphics whatever its size; the
    // later call with true and the same rectangle shows them again.
    proxy->Cull(clip, false);
    EXPECT_TRUE(a->canvasRenderer()->cull());
    EXPECT_TRUE(proxy->canvasRenderer()->cull());
    ASSERT_EQ(heard.size(), 2u);
    // The cull listener was added first, yet clip is heard first: the order follows the calls,
    // with one event for each.
    EXPECT_EQ(heard[0], std::make_pair(std::string("clip"), true));
    EXPECT_EQ(heard[1], std::make_pair(std::string("cull"), false));
    proxy->Cull(clip, true);
    EXPECT_FALSE(a->canvasRenderer()->cull());

    frames.Step();
    EXPECT_EQ(proxy->canvasRenderer()->mesh().vertexCount(), 0u) << "the proxy draws nothing";
}

class EasyMaskTest : public MaskTest {
protected:
    // The sprite covers only part of its 64 x 32 texture, so a mask range wrongly taken from the
    // whole texture would not match.
    Ref<EasyMask> Mask(const std::string& name, const Ref<SceneObject>& parent) {
        Ref<SceneObject> object = MakeRect(name, parent, {200, 100});
        Ref<EasyMask> mask = object->AddComponent<EasyMask>();
        Ref<Texture2D> texture = Object::Create<Texture2D>(64, 32);
        mask->set_maskSprite(Sprite::Create(texture, Rect(16, 8, 32, 16), {0.5f, 0.5f}));
        return mask;
    }
};

TEST_F(EasyMaskTest, MaskablesFollowTheNearestMaskAndLeaveItsMaterialsBehindThem) {
    Ref<EasyMask> maskA = Mask("A", canvasObject);
    Ref<EasyMask> maskB = Mask("B", canvasObject);
    Ref<SceneObject> item = MakeRect("Item", Ref<SceneObject>(maskA->Owner()));
    Ref<UI::Image> plain = item->AddComponent<UI::Image>();
    Ref<UI::Image> split = MakeRect("Split", item)->AddComponent<UI::Image>();
    Ref<Sprite> splitSprite = Sprite::Create(Object::Create<Texture2D>(8, 8), Rect(0, 0, 8, 8), {0.5f, 0.5f});
    // The separate alpha texture is what sends this image to the ETC1 material while its parent's
    // image gets the ordinary one.
    splitSprite->set_associatedAlphaSplitTexture(Object::Create<Texture2D>(8, 8));
    split->set_sprite(splitSprite);
    Ref<UI::Image> own = MakeRect("Own", item)->AddComponent<UI::Image>();
    const Ref<Material> ownMaterial = Object::Create<Material>(std::string("Game/Own"));
    own->set_material(ownMaterial);
    // One component on Item serves Item's own image and those of its children; it is added once
    // all three images exist.
    Ref<EasyMaskable> maskable = item->AddComponent<EasyMaskable>();
    frames.Step();

    EXPECT_EQ(maskable->attachedMask(), maskA);
    EXPECT_EQ(plain->material(), maskA->maskMaterial());
    EXPECT_EQ(plain->material()->shaderName(), "UI/EasyMask");
    EXPECT_EQ(split->material(), maskA->maskMaterialETC1());
    EXPECT_EQ(split->material()->shaderName(), "UI/EasyMaskForETC1");
    EXPECT_EQ(own->material(), ownMaterial) << "a custom material is kept";
    // Sprite rectangle over texture size: 16/64, 8/32, 32/64, 16/32. The last two are a size, not
    // the far corner, which would be 0.75 and 0.75.
    const Vector4 uv = maskA->maskMaterial()->GetVector("_MaskUVRange");
    EXPECT_EQ(uv, Vector4(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_TRUE(maskA->maskMaterial()->GetTexture("_MaskTex"));
    EXPECT_EQ(maskA->maskMaterial()->GetVector("_MaskLeftBottom"), Vector4(-100, -50, 0, 0));
    EXPECT_EQ(maskA->maskMaterial()->GetVector("_MaskTopRight"), Vector4(100, 50, 0, 0));

    // No frame step follows, so the new mask must be found during the reparenting itself.
    item->transform()->SetParent(maskB->transform(), false);
    EXPECT_EQ(maskable->attachedMask(), maskB);
    EXPECT_EQ(plain->material(), maskB->maskMaterial()) << "A's material went, B's came";
    EXPECT_EQ(split->material(), maskB->maskMaterialETC1());

    item->transform()->SetParent(canvasObject->transform(), false);
    EXPECT_FALSE(maskable->attachedMask());
    // Asks for the assigned material, which is null when a graphic falls back to the default.
    EXPECT_FALSE(plain->assignedMaterial()) << "out of every mask: back to the default";
    EXPECT_FALSE(split->assignedMaterial());
    EXPECT_EQ(own->material(), ownMaterial);
}

TEST_F(EasyMaskTest, MovingTheMaskUpdatesItsCornersAndDisablingItUnmasks) {
    Ref<EasyMask> mask = Mask("Mask", canvasObject);
    Ref<SceneObject> item = MakeRect("Item", Ref<SceneObject>(mask->Owner()));
    Ref<UI::Image> image = item->AddComponent<UI::Image>();
    item->AddComponent<EasyMaskable>();
    frames.Step();
    mask->transform()->set_localPosition({30, 0, 0});
    frames.Step();
    // The left edge was -100 and the mask moved 30 to the right, so -70; y is unchanged.
    EXPECT_EQ(mask->maskMaterial()->GetVector("_MaskLeftBottom"), Vector4(-70, -50, 0, 0));
    mask->set_enabled(false);
    EXPECT_FALSE(image->assignedMaterial());
    // The mask is already disabled here, and clearing the sprite must still reset the range and
    // the texture.
    mask->set_maskSprite(nullptr);
    EXPECT_EQ(mask->maskMaterial()->GetVector("_MaskUVRange"), Vector4(0, 0, 0, 0));
    EXPECT_FALSE(mask->maskMaterial()->GetTexture("_MaskTex"));
}

} // namespace

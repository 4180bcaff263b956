// The component extension operations as methods through a real Lua state:
// out placeholders, forms told apart by count, colours from bytes and hex,
// the parent resets, the forced cross-fade's optional arguments, and the
// errors a script sees for a missing object or a hidden operation.

#include "BindingTestSupport.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/effects/RuntimeAnimatorController.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Shadow.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

namespace {

// Tests build engine objects in C++, publish them as Lua globals, drive them with short script
// chunks, then check the outcome from C++ or from the text a chunk returns. An empty string from
// Run means the chunk raised no error, while Result gives the returned value as text, or the error
// message when the chunk fails. Chunks within a test work on the same objects, so many expected
// values depend on what earlier calls left behind and the order of statements matters.
class ComponentExtensionBindingTest : public BindingTests::BindingTest {
protected:
    // LuaPush puts the value on top of the stack and lua_setglobal pops it, so the stack ends at
    // the height it started.
    template <class T>
    void SetGlobal(const char* name, const Ref<T>& value) {
        LuaInterface::LuaPush(L, value);
        lua_setglobal(L, name);
    }
    Ref<RectTransform> MakeRect(const std::string& name) {
        Ref<SceneObject> object = SceneObject::Create(name);
        return object->AddComponent<RectTransform>();
    }
};

TEST_F(ComponentExtensionBindingTest, PositionsComeBackAsNumbersByPlaceholderCount) {
    Ref<Transform> t = SceneObject::Create("Node")->transform();
    t->set_position({1, 2, 3});
    SetGlobal("t", t);
    // Trailing nils still count as arguments in Lua, which is how three placeholders select the
    // three-number form. The expected text relies on whole numbers printing without a decimal
    // part.
    EXPECT_EQ(Result("local x, y, z = t:GetPosition(nil, nil, nil) return x .. ',' .. y .. ',' .. z"), "1,2,3");
    EXPECT_EQ(Result("return select('#', t:GetPosition(nil, nil))"), "2");
    // The two-coordinate setter keeps the world z.
    ASSERT_EQ(Run("t:SetPosition(7, 8)"), "");
    EXPECT_EQ(t->position(), Vector3(7, 8, 3));
    ASSERT_EQ(Run("t:SetLocalPosition(4, 5, 6); t:SetLocalPositionZ(9)"), "");
    // Zeros serve as placeholders as well as nil does: their values are ignored and 4,5,9 comes
    // back.
    EXPECT_EQ(Result("local x, y, z = t:GetLocalPosition(0, 0, 0) return x .. ',' .. y .. ',' .. z"), "4,5,9");
    EXPECT_EQ(Result("return t:GetLocalPositionX() + t:GetLocalPositionY() + t:GetLocalPositionZ()"), "18");
    // The first call sets z to 4, so the two-argument call has a non-default z to preserve.
    ASSERT_EQ(Run("t:SetLocalScale(2, 3, 4); t:SetLocalScale(5, 6)"), "");
    EXPECT_EQ(t->localScale(), Vector3(5, 6, 4));
    EXPECT_EQ(Result("return t:GetLocalScaleX() .. ',' .. t:GetLocalScaleY()"), "5,6");
    ASSERT_EQ(Run("t:SetLocalEulerAnglesZ(30)"), "");
    EXPECT_NEAR(t->localEulerAngles().z, 30.0f, 1e-3f);
    // Adding 0.5 before floor rounds to the nearest whole number, so an angle read back as 29.9999
    // still gives 30.
    EXPECT_EQ(Result("return math.floor(t:GetLocalEulerAnglesZ() + 0.5)"), "30");
}

TEST_F(ComponentExtensionBindingTest, WrongCountsAndMissingObjectsAreScriptErrors) {
    Ref<Transform> t = SceneObject::Create("Node")->transform();
    SetGlobal("t", t);
    // The message is searched for, not compared whole, so any text around it does not matter.
    EXPECT_NE(Result("t:GetPosition(nil)").find("invalid arguments to method: KilnEngine.Transform.GetPosition"),
              std::string::npos);
    // The reported count includes the receiver: t plus the stray 1 makes 2.
    EXPECT_NE(Result("t:GetLocalPositionX(1)").find("no overload for method takes '2' arguments"), std::string::npos);
    // Dot syntax lets nil be passed as the receiver. With a colon call on nil, Lua itself would
    // fail before the binding ran.
    EXPECT_NE(Result("KilnEngine.Transform.SetLocalPositionZ(nil, 1)").find("no object"), std::string::npos);
    // Built for C++ only.
    EXPECT_EQ(Result("return tostring(t.SetLocalEulerAngles)"), "nil");
}

TEST_F(ComponentExtensionBindingTest, RectangleNodesReachTransformAndOwnMembers) {
    Ref<RectTransform> rt = MakeRect("Rect");
    rt->transform()->set_localPosition({5, 6, 7});
    SetGlobal("rt", rt);
    // Each single-axis setter follows a full one to show that the other axis is kept: (100, 50)
    // becomes (100, 60), and (1, 2) becomes (3, 2).
    ASSERT_EQ(Run("rt:SetSizeDelta(100, 50); rt:SetSizeDeltaY(60); rt:SetAnchoredPosition(1, 2); "
                  "rt:SetAnchoredPositionX(3); rt:SetAnchorMin(0.25, 0.5); rt:SetAnchorMax(0.75, 1)"),
              "");
    EXPECT_EQ(rt->sizeDelta(), Vector2(100, 60));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(3, 2));
    EXPECT_EQ(rt->anchorMin(), Vector2(0.25f, 0.5f));
    EXPECT_EQ(rt->anchorMax(), Vector2(0.75f, 1));
    EXPECT_EQ(Result("local w, h = rt:GetSizeDelta(nil, nil) return w .. 'x' .. h"), "100x60");
    // The sum is 3 + 2 + 2, with y counted once from each getter.
    EXPECT_EQ(Result("local x, y = rt:GetAnchoredPosition(nil, nil) return x + y + rt:GetAnchoredPositionY()"), "7");
    // SetParentWithTS on a rectangle node: only the given z survives.
    Ref<RectTransform> parent = MakeRect("Parent");
    SetGlobal("p", parent);
    // The final 2 is one scale applied to all three axes, while the 5 and 6 are dropped in favour
    // of a zero anchored position.
    ASSERT_EQ(Run("rt:SetParentWithTS(p, 5, 6, 7, 2)"), "");
    EXPECT_EQ(rt->parent(), parent.Cast<Transform>());
    EXPECT_EQ(rt->anchoredPosition(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(rt->localPosition().z, 7.0f);
    EXPECT_EQ(rt->localScale(), Vector3(2, 2, 2));
    // A nil parent is accepted here, unlike a nil receiver. The scale of 2 and the z of 7 left by
    // the previous call make the reset visible.
    ASSERT_EQ(Run("rt:SetParentDefaultTRS(nil)"), "");
    EXPECT_EQ(rt->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(rt->localScale(), Vector3(1, 1, 1));
}

TEST_F(ComponentExtensionBindingTest, ColoursFromFloatsBytesAndHex) {
    Ref<SceneObject> canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Ref<RectTransform> rect = MakeRect("Img");
    rect->SetParent(canvas->transform(), false);
    Ref<UI::Image> image = rect->gameObject()->AddComponent<UI::Image>();
    Ref<UI::Outline> outline = rect->gameObject()->AddComponent<UI::Outline>();
    Ref<SpriteRenderer> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    SetGlobal("img", image);
    SetGlobal("outline", outline);
    SetGlobal("sr", sprite);

    // Bytes are divided by 255, so 128 becomes about 0.502 and not exactly one half.
    ASSERT_EQ(Run("img:SetColor32(255, 128, 0, 255)"), "");
    EXPECT_EQ(image->color(), Color(1, 128 / 255.0f, 0, 1));
    ASSERT_EQ(Run("img:SetColorHex('FF0000')"), "");
    EXPECT_EQ(image->color(), Color(1, 0, 0, 1));
    // Bad text is not a script error either, so Run still returns an empty string.
    ASSERT_EQ(Run("img:SetColorHex('not a colour')"), "");
    EXPECT_EQ(image->color(), Color(1, 0, 0, 1)) << "an unparsable text changes nothing";
    // 51 / 255 is 0.2, and the red set earlier stays.
    ASSERT_EQ(Run("img:SetAlpha32(51)"), "");
    EXPECT_EQ(image->color(), Color(1, 0, 0, 0.2f));
    // In the short form each digit is doubled, so 0F08 reads as 00 FF 00 88, and hex 88 is 136.
    // The fourth digit replaces the alpha of 0.2.
    ASSERT_EQ(Run("img:SetColorHex('#0F08')"), "");
    EXPECT_EQ(image->color(), Color(0, 1, 0, 136 / 255.0f));

    ASSERT_EQ(Run("outline:SetColor(0.5, 0.25, 0, 1)"), "");
    EXPECT_EQ(outline->effectColor(), Color(0.5f, 0.25f, 0, 1));

    ASSERT_EQ(Run("sr:SetColor32(0, 0, 255, 0); sr:SetSize(3, 4); sr:SetSizeX(5)"), "");
    EXPECT_EQ(sprite->color(), Color(0, 0, 1, 0));
    EXPECT_EQ(Result("local x, y = sr:GetSize(nil, nil) return x .. ',' .. y"), "5,4");
    // The block is created by the script, so it is stored in a global for the C++ side to fetch.
    // Six hex digits give full alpha.
    ASSERT_EQ(Run("local block = KilnEngine.MaterialPropertyBlock.New(); block:SetColorHex('_Tint', '00FF00'); "
                  "__block = block"),
              "");
    auto block = Global<std::shared_ptr<MaterialPropertyBlock>>("__block");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetColor("_Tint"), Color(0, 1, 0, 1));
}

TEST_F(ComponentExtensionBindingTest, ForceCrossFadeLeavesARunningTransitionFirst) {
    auto controller = Object::Create<RuntimeAnimatorController>("hero");
    controller->AddState("run", Object::Create<AnimationClip>("run", 1.0f, true));
    controller->AddState("jump", Object::Create<AnimationClip>("jump", 1.0f, false));
    controller->AddState("die", Object::Create<AnimationClip>("die", 2.0f, false));
    Ref<Animator> animator = SceneObject::Create("Hero")->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(controller);
    SetGlobal("anim", animator);

    animator->CrossFade("jump", 0.5f);
    // Advancing 0.1 into a fade of 0.5 leaves it unfinished. The assertion after this guards that
    // precondition, since without a running transition the forced fade would have nothing to
    // leave.
    animator->Update(0.1f);
    ASSERT_TRUE(animator->IsInTransition(0));
    // Two arguments after the animator: layer 0, the animator's own start.
    ASSERT_EQ(Run("anim:ForceCrossFade('die', 0.25)"), "");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("jump")) << "the pending state became current";
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("die"));

    // These calls cover the three- and four-argument forms, adding the layer and then an explicit
    // start of 0.5. Only their acceptance is checked.
    ASSERT_EQ(Run("anim:ForceCrossFade('run', 0.1, 0); anim:ForceCrossFade('run', 0.1, 0, 0.5)"), "");
    // A state name without a duration is below the two-argument minimum, so no form matches.
    EXPECT_NE(Result("anim:ForceCrossFade('run')").find("invalid arguments to method: KilnEngine.Animator.ForceCrossFade"),
              std::string::npos);
}

} // namespace

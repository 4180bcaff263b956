// LuaFramework.CSToLua through a real Lua state: numbers and text as tables
// of cases (base 36 at the edges of 64 bits, channel ids, prices, colours,
// the character counts, the emoji filter by UTF-16 unit, the substitution
// tokens), the stopwatch on a fake clock, the clipboard, and files on a
// scratch folder (creation order, nested emptiness, line ends, BOM and
// invalid bytes, a sparse file past 2 GiB, atomic writes).

#include "BindingTestSupport.h"

#include "startup/lua/framework/CSToLua.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Clipboard.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/effects/ParticleSystem.h"
#include "kiln/engine/effects/RuntimeAnimatorController.h"
#include "kiln/engine/render/LayerMask.h"
#include "kiln/engine/render/LineRenderer.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Toggle.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/render/AdditionalCameraData.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/RenderPipelineAsset.h"
#include "kiln/engine/render/Volume.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace KilnEngine;
using LuaFramework::CSToLua;

namespace {

// The base fixture has already bound the classes when this constructor runs, and its Lua state
// still lives while this destructor runs. The statics are reset on both sides, so neither an
// earlier test nor a later one sees this one's stopwatch, clipboard or clock.
class CSToLuaBindingTest : public BindingTests::BindingTest {
protected:
    CSToLuaBindingTest() {
        CSToLua::ResetForTests();
        Clipboard::ResetForTests();
        System::Clock::Set(clock);
    }
    // This stands in SetUp because a fatal assertion returns from its function, which a
    // constructor does not allow. Every chunk below relies on the global C set here.
    void SetUp() override { ASSERT_EQ(Run("C = LuaFramework.CSToLua"), ""); }
    ~CSToLuaBindingTest() override {
        CSToLua::ResetForTests();
        Clipboard::ResetForTests();
        System::Clock::Reset();
        Rendering::GraphicsSettings::ResetForTests();
    }
    // Passes the length along, so zero bytes and invalid UTF-8 reach Lua unchanged and need no
    // escaping inside a chunk.
    void SetString(const char* name, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    // The test and System::Clock share this clock: advancing it here moves the time the stopwatch
    // reads.
    std::shared_ptr<System::FakeClock> clock = std::make_shared<System::FakeClock>();
    KilnTests::ScratchFolder scratch{"cstolua"};
};

// `call` is a Lua expression to be put behind "return ", and `expected` is its value as tostring
// writes it.
struct Case {
    const char* call;
    const char* expected;
};

TEST_F(CSToLuaBindingTest, NumbersAndIdentifiers) {
    // 35 is the last single digit, z, and 36 the first with two, 10. 9223372036854775807 is the
    // largest signed 64-bit number: one more gives an empty text on the way out and nil on the way
    // back. A capital Z is no digit. For channel ids the part marked with # goes last whichever
    // argument holds it, and loses every #.
    for (const Case& c : std::initializer_list<Case>{
             {"C.ConvertToBase36('35')", "z"},
             {"C.ConvertToBase36('36')", "10"},
             {"C.ConvertToBase36('0')", "0"},
             {"C.ConvertToBase36('x')", ""},
             {"C.ConvertToBase36('9223372036854775807')", "1y2p0ij32e8e7"},
             {"C.ConvertToBase36('9223372036854775808')", ""},
             {"C.ConvertFromBase36('10')", "36"},
             {"tostring(C.ConvertFromBase36('Z'))", "nil"},
             {"C.ConvertFromBase36('')", "0"},
             {"C.ConvertFromBase36('1y2p0ij32e8e7')", "9223372036854775807"},
             {"tostring(C.ConvertFromBase36('1y2p0ij32e8e8'))", "nil"},
             {"tostring(C.ConvertFromBase36('zzzzzzzzzzzzzzzz'))", "nil"},
             {"C.GetChannelId('#123', '45')", "player45_123"},
             {"C.GetChannelId('45', '#1#23')", "player45_123"},
             {"C.ConverPriceWithDiscount('100', 80)", "80"},
             {"C.ConverPriceWithDiscount('\\194\\165100', 80)", "\xC2\xA5" "80"},
             {"C.ConverPriceWithDiscount('\\226\\130\\17299.99', 85)", "\xE2\x82\xAC" "84.99149"},
             {"C.ConverPriceWithDiscount('$abc', 50)", "$0"},
         })
        EXPECT_EQ(Result(std::string("return ") + c.call), c.expected) << c.call;
    // A text that is no number gives an empty result above, but a negative number is raised as an
    // error. The next line makes sure of that by looking for the "error" that Result puts in
    // front.
    EXPECT_NE(Result("return C.ConvertToBase36('-1')"), "") << "a negative number is an error";
    EXPECT_NE(Result("return C.ConvertToBase36('-1')").find("error"), std::string::npos);
    EXPECT_NE(Result("return C.GetChannelId('abc', '1')").find("error"), std::string::npos);
    // 36 characters are the usual form of 32 hexadecimal digits with four hyphens.
    EXPECT_EQ(Result("return #C.GenNewGUID()"), "36");
}

TEST_F(CSToLuaBindingTest, ColoursAndOutPlaceholders) {
    // The four zeros only hold the places of the out parameters; the colour comes back as return
    // values. Each digit of the short form is doubled, so F00 is FF, 00, 00, and the missing alpha
    // becomes 255.
    EXPECT_EQ(Result("return table.concat({C.ParseColor32('F00', 0, 0, 0, 0)}, ',')"), "255,0,0,255");
    // With eight digits the last two are the alpha: hexadecimal 80 is 128. Nil does as well as a
    // number for a placeholder.
    EXPECT_EQ(Result("return table.concat({C.ParseColor32('#00000080', nil, nil, nil, nil)}, ',')"), "0,0,0,128");
    // A text that is no colour gives four zeros, alpha included, and no error.
    EXPECT_EQ(Result("return table.concat({C.ParseColor32('nothex', nil, nil, nil, nil)}, ',')"), "0,0,0,0");
    EXPECT_EQ(Result("return table.concat({C.ParseColor32('', nil, nil, nil, nil)}, ',')"), "0,0,0,0");
    // The form is chosen by the number of arguments, so leaving the placeholders out is a script
    // error.
    EXPECT_NE(Result("return C.ParseColor32('F00')").find("no overload for method takes '1' arguments"),
              std::string::npos);
}

TEST_F(CSToLuaBindingTest, CharacterCountsAndTheEmojiFilterWorkOnUtf16Units) {
    // Built as UTF-8 in C++, handed over as Lua strings.
    struct TextCase {
        std::string text;
        std::string filtered;
    };
    const std::string ideograph = "\xE4\xB8\x80";   // U+4E00
    const std::string last = "\xE9\xBE\xBB";        // U+9FBB
    const std::string past = "\xE9\xBE\xBC";        // U+9FBC
    const std::string extA = "\xE3\x90\x80";        // U+3400
    // The first two characters are the ends of the counted range and the third lies just past it.
    // U+3400 is an ideograph too but outside the range, so the count is 2.
    SetString("counted", ideograph + last + past + extA + "a");
    EXPECT_EQ(Result("return C.GetChineseCharCount(counted)"), "2");

    // U+2702 and U+27B0 both go and U+27B1 stays, which fixes the upper end of that range. A
    // character above U+FFFF is two surrogates in UTF-16 and both are dropped, so the
    // supplementary ideograph vanishes like the emoji. The literals are split before "b" because b
    // is a hexadecimal digit and would be read as part of the escape.
    for (const TextCase& c : std::initializer_list<TextCase>{
             {"a\xF0\x9F\x98\x80" "b", "ab"},                  // U+1F600, outside the BMP
             {"a\xEE\x80\x80" "b", "ab"},                      // U+E000, private use
             {"a\xCD\xB8" "b", "ab"},                          // U+0378, unassigned
             {"a\xE2\x9C\x82" "b", "ab"},                      // U+2702
             {"a\xE2\x9E\xB0" "b", "ab"},                      // U+27B0
             {"a\xE2\x9E\xB1" "b", "a\xE2\x9E\xB1" "b"},       // U+27B1 kept
             {"a" + ideograph + "b", "a" + ideograph + "b"},   // kept
             {"\xF0\xA0\x80\x80", ""},                         // a supplementary ideograph goes too
             {"", ""},
         }) {
        SetString("input", c.text);
        EXPECT_EQ(Result("return C.FilterEmoji(input)"), c.filtered) << c.text;
    }
}

TEST_F(CSToLuaBindingTest, FullSpacesAndSubstitutionTokens) {
    const std::string space = "\xE3\x80\x80";
    SetString("spaced", "a" + space + "b");
    EXPECT_EQ(Result("return tostring(C.ContainFullSpace(spaced))"), "true");
    // An ordinary ASCII space is not a full space.
    EXPECT_EQ(Result("return tostring(C.ContainFullSpace('a b'))"), "false");
    // The replacement is a pattern: $$ stands for one dollar sign and $0 for the matched space.
    EXPECT_EQ(Result("return C.ReplaceFullSpace(spaced, '$$')"), "a$b");
    EXPECT_EQ(Result("return C.ReplaceFullSpace(spaced, '[$0]')"), "a[" + space + "]b");
    // $` is the text before the match and $' the text after it, here a and b, so the space becomes
    // <a|b> between the a and b that remain.
    EXPECT_EQ(Result("return C.ReplaceFullSpace(spaced, \"<$`|$'>\")"), "a<a|b>b");
    EXPECT_EQ(Result("return C.ReplaceFullSpace(spaced, '$1')"), "a$1b") << "no such group: kept as written";
    EXPECT_EQ(Result("return C.ReplaceFullSpace('', 'x')"), "");
}

TEST_F(CSToLuaBindingTest, StopWatchOnAFakeClock) {
    // -1 tells a script that no watch was started, which a reading of 0 could not.
    EXPECT_EQ(Result("return C.StopWatch()"), "-1") << "before any StartWatch";
    ASSERT_EQ(Run("C.StartWatch()"), "");
    clock->AdvanceMillis(1234);
    EXPECT_EQ(Result("return C.StopWatch()"), "1234");
    // Time goes on after the stop, but a second StopWatch gives the first reading again instead of
    // 1734.
    clock->AdvanceMillis(500);
    EXPECT_EQ(Result("return C.StopWatch()"), "1234") << "a stopped watch keeps its reading";
    // Starting again begins at zero and does not add to the 1234.
    ASSERT_EQ(Run("C.StartWatch()"), "");
    EXPECT_EQ(Result("return C.StopWatch()"), "0");
}

TEST_F(CSToLuaBindingTest, ClipboardDeviceAndNeutralAnswers) {
    EXPECT_EQ(Result("return tostring(C.SetCopyContent('copied'))"), "true");
    EXPECT_EQ(Clipboard::text(), "copied");
    // Nil is refused with false, not with a script error.
    EXPECT_EQ(Result("return tostring(C.SetCopyContent(nil))"), "false");
    ASSERT_EQ(Run("C.SetMultiTouchEnable(false)"), "");
    EXPECT_FALSE(Input::multiTouchEnabled());
    // Being online is not enough for IsWifi: the carrier network answers false and only the local
    // network true.
    Application::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Result("return tostring(C.IsWifi())"), "false");
    Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Result("return tostring(C.IsWifi())"), "true");
    EXPECT_EQ(Result("return tostring(C.OpenFileChooser('t', 'd', 'a', 's', 'k'))"), "nil");
    // These calls are checked only for raising no error.
    ASSERT_EQ(Run("C.Error('ignored') C.SetCursorVisible(false) C.SaveFileChooser('t', 'd', 'f', 's', 'c', 'k')"), "");
    ASSERT_EQ(Run("C.ClearMemory()"), "");
}

TEST_F(CSToLuaBindingTest, WebPlayerThermalGraphicsSwitchesTheHeavyFeaturesOff) {
    auto pipeline = Object::Create<Rendering::RenderPipelineAsset>("pipeline");
    Rendering::GraphicsSettings::set_renderPipelineAsset(pipeline);
    Ref<Camera> camera = SceneObject::Create("Main")->AddComponent<Camera>();
    // Both flags are switched on first, so that finding them off later proves a change.
    auto data = camera->gameObject()->AddComponent<Rendering::AdditionalCameraData>();
    data->set_renderPostProcessing(true);
    data->set_requiresDepthTexture(true);
    Ref<SceneObject> volumeObject = SceneObject::Create("Volume");
    Ref<Rendering::Volume> volume = volumeObject->AddComponent<Rendering::Volume>();
    volume->profile = Object::Create<Rendering::VolumeProfile>("profile");
    auto bloom = volume->profile->Add<Rendering::Bloom>();
    // An inactive object is left out by a plain search of the scene; the volume is hidden so that
    // the test covers the wider one.
    volumeObject->SetActive(false);

    // The control run: before the platform changes, the quality call must leave HDR on at both the
    // pipeline and the camera.
    ASSERT_EQ(Run("C.SetQuality(0)"), "");
    EXPECT_TRUE(pipeline->supportsHDR()) << "outside the web player nothing changes";
    EXPECT_TRUE(camera->allowHDR());

    // The same process now counts as the web player, and the heavy features are expected to go off
    // at the pipeline, the camera, its additional data and the volume.
    Application::SetPlatform(RuntimePlatform::WebGLPlayer);
    ASSERT_EQ(Run("C.ApplyWebGLThermalGraphics()"), "");
    EXPECT_FALSE(pipeline->supportsHDR());
    EXPECT_FALSE(camera->allowHDR());
    EXPECT_FALSE(camera->allowMSAA());
    EXPECT_FALSE(camera->forceIntoRenderTexture());
    EXPECT_FALSE(data->renderPostProcessing());
    EXPECT_FALSE(data->requiresDepthTexture());
    EXPECT_FALSE(bloom->active) << "the inactive volume is found too";
    EXPECT_FALSE(volume->enabled());
}

// ---- layers and UI events ----

TEST_F(CSToLuaBindingTest, TreeWalksReachInactiveMembers) {
    Ref<SceneObject> root = SceneObject::Create("Root");
    // Each child is hung under the root and then switched off, so every walk below must go through
    // inactive objects to reach its component.
    auto child = [&](const char* name) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->transform()->SetParent(root->transform(), false);
        object->SetActive(false);
        return object;
    };
    Ref<UI::Button> button = child("Button")->AddComponent<UI::Button>();
    Ref<UI::Toggle> toggle = child("Toggle")->AddComponent<UI::Toggle>();
    Ref<UI::InputField> field = child("Field")->AddComponent<UI::InputField>();
    Ref<UI::Slider> slider = child("Slider")->AddComponent<UI::Slider>();
    // Each event gets one listener first; without it the zero counts below would hold even if
    // nothing were removed.
    button->onClick().AddListener(System::Action<>([] {}));
    toggle->onValueChanged().AddListener(System::Action<bool>([](bool) {}));
    field->onValueChanged().AddListener(System::Action<std::string>([](std::string) {}));
    field->onEndEdit().AddListener(System::Action<std::string>([](std::string) {}));
    // The validator is a single delegate and not an event with a list, so it is checked below for
    // being empty instead of by a count.
    field->set_onValidateInput(UI::InputField::OnValidateInput([](std::string, int, char16_t c) { return c; }));
    slider->onValueChanged().AddListener(System::Action<float>([](float) {}));
    LuaInterface::LuaPush(L, root);
    lua_setglobal(L, "root");
    // The root is handed over twice, as an object and as a transform, because ChangeLayer has a
    // form for each.
    LuaInterface::LuaPush(L, root->transform());
    lua_setglobal(L, "rootNode");

    // The nil call must pass quietly, as a script may hold an object that is gone.
    ASSERT_EQ(Run("C.RemoveAllUIEvents(root) C.RemoveAllUIEvents(nil)"), "");
    EXPECT_EQ(button->onClick().listenerCount(), 0u);
    EXPECT_EQ(toggle->onValueChanged().listenerCount(), 0u);
    EXPECT_EQ(field->onValueChanged().listenerCount(), 0u);
    EXPECT_EQ(field->onEndEdit().listenerCount(), 0u);
    EXPECT_FALSE(field->onValidateInput());
    EXPECT_EQ(slider->onValueChanged().listenerCount(), 0u);

    ASSERT_EQ(Run("C.ChangeLayer(root, 3)"), "");
    EXPECT_EQ(button->gameObject()->layer(), 3) << "inactive descendants too";
    // Layer 3 comes from the step before, so an unknown name is seen to leave it alone and not to
    // put it back to 0.
    ASSERT_EQ(Run("C.ChangeLayer(rootNode, 'NoSuchLayer')"), "");
    EXPECT_EQ(root->layer(), 3) << "an unknown layer name changes nothing";
    ASSERT_EQ(Run("C.ChangeLayer(rootNode, 'UI')"), "");
    EXPECT_EQ(slider->gameObject()->layer(), LayerMask::NameToLayer("UI"));
    // A number goes with an object and a name with a transform; a number with a transform fits no
    // form. The body returns nothing and would make tostring fail even after a success, so the
    // message itself is searched for.
    EXPECT_NE(Result("C.ChangeLayer(rootNode, 5)").find("invalid arguments to method: LuaFramework.CSToLua.ChangeLayer"),
              std::string::npos);
    EXPECT_EQ(Result("return tostring(C.GetComponentValidity(rootNode))"), "true");
}

// ---- sprites, lines and animation ----

TEST_F(CSToLuaBindingTest, ChangeSpriteFansAPolygonFromTheTextureCentre) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(64, 64);
    Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, 64, 64), {0.5f, 0.5f}, 32.0f);
    LuaInterface::LuaPush(L, sprite);
    lua_setglobal(L, "sprite");
    // Kept to compare with, since a polygon of fewer than three points must leave the sprite's
    // mesh as it was.
    const std::vector<uint16_t> before = sprite->triangles();
    ASSERT_EQ(Run("C.ChangeSprite(sprite, {0, 1}, {0, 1})"), "");
    EXPECT_EQ(sprite->triangles(), before) << "two points change nothing";
    ASSERT_EQ(Run("C.ChangeSprite(sprite, {-0.5, 0.5, 0.5, -0.5}, {-0.5, -0.5, 0.5, 0.5})"), "");
    // A fan starts every triangle at point 0, so four points give two triangles: 0, 1, 2 and 0, 2,
    // 3.
    EXPECT_EQ(sprite->triangles(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Three x values with two y values: the lengths must be compared before the points are read.
    EXPECT_NE(Result("C.ChangeSprite(sprite, {0, 1, 1}, {0, 1})").find("fewer entries"), std::string::npos)
        << "a short y is a script error, never a read past its end";

    Ref<LineRenderer> line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
    line->set_positionCount(2);
    LuaInterface::LuaPush(L, line);
    lua_setglobal(L, "line");
    // Index 1 is the last of the line's two points, and z is set to 0. The nil line is ignored
    // even with index 9, so the line is looked at before the index.
    ASSERT_EQ(Run("C.SetLineRenderer(line, 1, 3, 4) C.SetLineRenderer(nil, 9, 0, 0)"), "");
    EXPECT_EQ(line->GetPosition(1), Vector3(3, 4, 0));
    // Index 2 is one past the end and is an error, not a reason to lengthen the line.
    EXPECT_NE(Result("C.SetLineRenderer(line, 2, 0, 0)").find("outside"), std::string::npos);
}

TEST_F(CSToLuaBindingTest, AnimatorQueries) {
    // The state added first is the one the animator starts in, so "idle" plays until something
    // changes it.
    auto controller = Object::Create<RuntimeAnimatorController>("hero");
    controller->AddState("idle", Object::Create<AnimationClip>("idle", 1.5f, true));
    controller->AddState("run", Object::Create<AnimationClip>("run", 0.5f, true));
    Ref<Animator> animator = SceneObject::Create("Hero")->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(controller);
    LuaInterface::LuaPush(L, animator);
    lua_setglobal(L, "anim");
    // An unknown clip and a missing animator both give length 0, so a script can use the result
    // without checking it.
    EXPECT_EQ(Result("return C.GetAnimationClipLength(anim, 'idle') .. ',' .. C.GetAnimationClipLength(anim, 'x') "
                     ".. ',' .. C.GetAnimationClipLength(nil, 'idle')"),
              "1.5,0,0");
    EXPECT_EQ(Result("return C.GetAnimatorStateName(anim)"), "idle");
    // 0.75 seconds of a clip of 1.5 seconds is a normalized time of 0.5.
    animator->Update(0.75f);
    // Reaching the given time is enough: 0.5 answers true at exactly 0.5, and 0.6 is still ahead.
    EXPECT_EQ(Result("return tostring(C.isAnimatorNormalizedTime(anim, 0.5))"), "true");
    EXPECT_EQ(Result("return tostring(C.isAnimatorNormalizedTime(anim, 0.6))"), "false");
    EXPECT_EQ(Result("return C.TryGetCurrentAnimNormalizedTime(anim, 'idle', 0)"), "0.5");
    // A state that is not playing gives -1, which cannot be mistaken for its beginning at 0.
    EXPECT_EQ(Result("return C.TryGetCurrentAnimNormalizedTime(anim, 'run', 0)"), "-1");
}

// ---- particles ----

TEST_F(CSToLuaBindingTest, ParticleDurationSkipsDisabledEmissionAndCountsInactiveSystems) {
    Ref<SceneObject> root = SceneObject::Create("Effect");
    Ref<ParticleSystem> first = root->AddComponent<ParticleSystem>();
    first->main().duration = 1.0f;
    first->main().startLifetime = 2.0f;
    first->main().startDelay = 0.5f;
    Ref<SceneObject> hidden = SceneObject::Create("Hidden");
    hidden->transform()->SetParent(root->transform(), false);
    hidden->SetActive(false);
    // Its duration of 3 is the longest among the systems that count.
    Ref<ParticleSystem> inactive = hidden->AddComponent<ParticleSystem>();
    inactive->main().duration = 3.0f;
    inactive->main().startLifetime = 1.0f;
    Ref<SceneObject> off = SceneObject::Create("Off");
    off->transform()->SetParent(root->transform(), false);
    // Were this system counted, its 10 would be the answer; the disabled emission must keep it
    // out.
    Ref<ParticleSystem> silent = off->AddComponent<ParticleSystem>();
    silent->main().duration = 10.0f;
    silent->emission().enabled = false;
    LuaInterface::LuaPush(L, root);
    lua_setglobal(L, "root");
    LuaInterface::LuaPush(L, first);
    lua_setglobal(L, "ps");
    LuaInterface::LuaPush(L, root->transform());
    lua_setglobal(L, "rootNode");
    EXPECT_EQ(Result("return C.GetParticleSystemDuration(root)"), "3") << "the disabled emission is skipped";
    // The form taking a particle system also looks through its children, so it gives the same 3.
    EXPECT_EQ(Result("return C.GetParticleSystemDuration(ps)"), "3");
    // SetChildrenSpeed treats inactive systems differently from the duration query above: the
    // hidden one keeps speed 1 while the active one goes to 2.
    ASSERT_EQ(Run("C.SetChildrenSpeed(rootNode, 2) C.SetStartLifetime(ps, 4) C.SetRateOverTime(ps, 7)"), "");
    EXPECT_FLOAT_EQ(first->main().simulationSpeed, 2.0f);
    EXPECT_FLOAT_EQ(inactive->main().simulationSpeed, 1.0f) << "inactive systems keep their speed";
    EXPECT_EQ(Result("return C.GetStartLifetime(ps) .. ',' .. C.GetStartLifetime(nil)"), "4,0");
    EXPECT_FLOAT_EQ(first->emission().rateOverTime.constant(), 7.0f);

    // The lengths are compared first: this call passes quietly although the colour is no gradient
    // yet, while the next one has matching lists and fails for that reason.
    ASSERT_EQ(Run("C.SetGradient(ps, {1, 0}, {0})"), "") << "different lengths: nothing";
    EXPECT_NE(Result("C.SetGradient(ps, {1, 0}, {0, 1})").find("not a gradient"), std::string::npos);
    // With a gradient in place the same call succeeds. It pairs alphas with times, (1 at 0) and (0
    // at 1), and switches the module on.
    first->colorOverLifetime().color = MinMaxGradient(Gradient());
    ASSERT_EQ(Run("C.SetGradient(ps, {1, 0}, {0, 1})"), "");
    EXPECT_TRUE(first->colorOverLifetime().enabled);
    ASSERT_EQ(first->colorOverLifetime().color.gradient.alphaKeys().size(), 2u);
    EXPECT_FLOAT_EQ(first->colorOverLifetime().color.gradient.alphaKeys()[1].time, 1.0f);
}

// ---- tweens ----

TEST_F(CSToLuaBindingTest, NumberTweensDriveLabelsAndCallbacksAndKillAllCounts) {
    Ref<SceneObject> canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Ref<SceneObject> labelObject = SceneObject::Create("Label");
    labelObject->AddComponent<RectTransform>()->SetParent(canvasObject->transform(), false);
    Ref<UI::Text> label = labelObject->AddComponent<UI::Text>();
    LuaInterface::LuaPush(L, label);
    lua_setglobal(L, "label");
    Ref<SpriteRenderer> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    sprite->set_size({2, 1});
    LuaInterface::LuaPush(L, sprite);
    lua_setglobal(L, "sr");
    // Three tweens of one second each: a number in front of a text, a Lua callback that records
    // every value, and the height of a sprite.
    ASSERT_EQ(Run("values = {} t1 = C.DOText(label, ' gold', 0, 100, 1) "
                  "t2 = C.DOValue(0, 1, 1, function(v) values[#values + 1] = v end) "
                  "t3 = C.DOSpriteRendererSizeY(sr, 5, 9, 1)"),
              "");
    // Two seconds take all three past their end, so the checks see final values and no step
    // between.
    frames.StepSeconds(2.0);
    EXPECT_EQ(label->text(), "100 gold");
    EXPECT_EQ(Result("return values[#values]"), "1");
    EXPECT_EQ(sprite->size(), Vector2(2, 9)) << "the width is kept";
    ASSERT_EQ(Run("C.DOTextEx(label, 'x', 3, 7.9, 1) C.DOIntegerValue(1, 5, 1, function(v) last = v end)"), "");
    // The three tweens above have finished and are not counted, so 2 means the pair just started.
    // The argument true brings them to their end values first: the label shows 7.9 rounded down
    // and the callback sees 5.
    EXPECT_EQ(Result("return C.GlissaKillAll(true)"), "2");
    EXPECT_EQ(label->text(), "x7") << "completed first: the end value rounded down after the text";
    EXPECT_EQ(Result("return last"), "5");
}

TEST_F(CSToLuaBindingTest, EllipsisCutsWholeCodePointsBelowTheLimit) {
    Ref<SceneObject> canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Ref<SceneObject> labelObject = SceneObject::Create("Label");
    labelObject->AddComponent<RectTransform>()->SetParent(canvasObject->transform(), false);
    Ref<UI::Text> label = labelObject->AddComponent<UI::Text>();
    LuaInterface::LuaPush(L, label);
    lua_setglobal(L, "label");
    // The emoji in the middle takes four bytes in UTF-8 and two units in UTF-16, so a cut by
    // either could fall inside it.
    SetString("content", "abc\xF0\x9F\x98\x80" "def");
    EXPECT_EQ(Result("local ok, cut = C.TryFormatEllipsis(label, content, 100000, nil) "
                     "return tostring(ok) .. '[' .. cut .. ']'"),
              "false[]")
        << "a text that fits: false and no text";
    const float whole = CSToLua::GetPreferredWidth(label, "abc\xF0\x9F\x98\x80" "def");
    // A width of zero would make the limit 0, and no text could be narrower than that.
    ASSERT_GT(whole, 0.0f);
    // Half of the full width forces a cut whatever the font measures.
    const int limit = static_cast<int>(whole / 2);
    lua_pushinteger(L, limit);
    lua_setglobal(L, "limit");
    EXPECT_EQ(Result("local ok, cut = C.TryFormatEllipsis(label, content, limit, nil) return tostring(ok)"), "true");
    // Result hands back one value only, so the call is repeated to get the second.
    const std::string cut = Result("local ok, cut = C.TryFormatEllipsis(label, content, limit, nil) return cut");
    EXPECT_TRUE(System::Text::IsValidUtf8(cut)) << "no surrogate pair is split";
    // Being a prefix also means that no dots are appended: the cut text comes back bare.
    EXPECT_EQ(std::string("abc\xF0\x9F\x98\x80" "def").rfind(cut, 0), 0u) << "a prefix of the content";
    EXPECT_LT(CSToLua::GetPreferredWidth(label, cut), static_cast<float>(limit));
    EXPECT_EQ(Result("return C.GetPreferredWidth(nil, 'abc')"), "0");
}

// ---- canvas and screen geometry ----

TEST_F(CSToLuaBindingTest, CanvasSizeForTheDesignResolution) {
    struct SizeCase {
        int width, height;
        const char* expected;
    };
    // The canvas keeps at least 750 by 1334 and grows on one side to the screen's shape. 1080x1920
    // is slightly wider than the design: 1334 * 1080 / 1920 = 750.375. 1080x2400 is narrower, so
    // the width stays and the height becomes 750 * 2400 / 1080 = 1666.667. 1536x2048 gives 1334 *
    // 0.75 = 1000.5.
    for (const SizeCase& c : {SizeCase{750, 1334, "750x1334"}, SizeCase{1080, 1920, "750.375x1334"},
                              SizeCase{1080, 2400, "750x1666.667"}, SizeCase{1536, 2048, "1000.5x1334"}}) {
        Screen::SetResolution(c.width, c.height, true);
        // %g writes six significant digits and would cut the height to 1666.67, so the height asks
        // for seven.
        EXPECT_EQ(Result("local w, h = C.GetCanvasSize(nil, nil) "
                         "return string.format('%g', w) .. 'x' .. string.format('%.7g', h)"),
                  c.expected)
            << c.width << "x" << c.height;
    }
    Screen::ResetForTests();
}

TEST_F(CSToLuaBindingTest, CanvasPlacementAndNodeResets) {
    Screen::SetResolution(1080, 2400, true);
    Ref<SceneObject> object = SceneObject::Create("Canvas");
    Ref<RectTransform> rect = object->AddComponent<RectTransform>();
    Ref<Canvas> canvas = object->AddComponent<Canvas>();
    LuaInterface::LuaPush(L, canvas);
    lua_setglobal(L, "canvas");
    ASSERT_EQ(Run("C.UpdateCanvas(canvas)"), "");
    EXPECT_EQ(canvas->renderMode(), RenderMode::WorldSpace);
    // Size times scale is the height in the world. It is checked as a product, so the test does
    // not fix how the two share it.
    EXPECT_NEAR(rect->sizeDelta().y * rect->localScale().y, 13.34f, 1e-3f) << "13.34 world units tall";
    ASSERT_EQ(Run("C.SetCanvasCamera(nil, nil, 3, 1)"), "") << "an empty canvas: nothing";

    Ref<RectTransform> node = SceneObject::Create("Node")->AddComponent<RectTransform>();
    // Position and scale start away from the values of a reset, so each check below sees a real
    // change.
    node->set_anchoredPosition3D({3, 4, 5});
    node->set_localScale({2, 2, 2});
    LuaInterface::LuaPush(L, node);
    lua_setglobal(L, "node");
    // An object made without a RectTransform has an ordinary transform, which the rectangle calls
    // must refuse with an error.
    LuaInterface::LuaPush(L, SceneObject::Create("Plain")->transform());
    lua_setglobal(L, "plain");
    ASSERT_EQ(Run("C.ResetRectTransformCenter(node)"), "");
    EXPECT_EQ(node->anchoredPosition3D(), Vector3(0, 0, 0));
    EXPECT_EQ(node->anchorMin(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(node->localScale(), Vector3(1, 1, 1));
    EXPECT_NE(Result("C.ResetRectTransformCorner(plain)").find("not a rectangle node"), std::string::npos);
    EXPECT_EQ(Result("local a, b, c, d = C.GetInsets(nil, 0, 0, 0, 0) return a + b + c + d"), "0");
    Screen::ResetForTests();
}

TEST_F(CSToLuaBindingTest, TransformPointFormsByCount) {
    Ref<Transform> t = SceneObject::Create("Node")->transform();
    t->set_position({10, 20, 30});
    LuaInterface::LuaPush(L, t);
    lua_setglobal(L, "t");
    // Nil placeholders count as arguments. Five mean x and y with two results, six add z but still
    // give two results, and seven give three. The node at 10, 20, 30 is neither turned nor scaled,
    // so the point 1, 2, 3 becomes 11, 22, 33.
    EXPECT_EQ(Result("return table.concat({C.TransformPoint(t, 1, 2, nil, nil)}, ',')"), "11,22");
    EXPECT_EQ(Result("return table.concat({C.TransformPoint(t, 1, 2, 3, nil, nil)}, ',')"), "11,22");
    EXPECT_EQ(Result("return table.concat({C.TransformPoint(t, 1, 2, 3, nil, nil, nil)}, ',')"), "11,22,33");
    EXPECT_EQ(Result("return table.concat({C.TransformPoint(nil, 1, 2, 3, nil, nil, nil)}, ',')"), "0,0,0");
    // Without a camera the world point's x and y pass through as screen coordinates, but the way
    // back in the last check gives zeros and not the input.
    EXPECT_EQ(Result("return table.concat({C.WorldToScreenPoint(nil, 5, 6, 7, nil, nil)}, ',')"), "5,6")
        << "no camera: overlay";
    EXPECT_EQ(Result("return table.concat({C.ScreenToWorldPoint(nil, 5, 6, nil, nil)}, ',')"), "0,0");
}

// ---- files ----

TEST_F(CSToLuaBindingTest, FolderListingsAndEmptiness) {
    scratch.Write("list/older.txt", "1");
    // The pause gives the two files different times. By name "newer.txt" would come first, so the
    // expected order can only come from the times.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    scratch.Write("list/newer.txt", "2");
    std::filesystem::create_directories(scratch.File("list/sub"));
    SetString("dir", scratch.File("list"));
    // The folder "sub" is missing from the expected list: only files are given.
    EXPECT_EQ(Result("return table.concat(C.GetAllSubFilePath(dir):ToTable(), '|')"),
              scratch.File("list/older.txt") + "|" + scratch.File("list/newer.txt"));
    EXPECT_EQ(Result("return tostring(C.GetAllSubFilePath(dir .. '/missing'))"), "nil");

    scratch.Write("deep/a/b/only.txt", "x");
    // Folders alone do not fill a folder, however deep they are nested.
    std::filesystem::create_directories(scratch.File("hollow/a/b"));
    SetString("deep", scratch.File("deep"));
    SetString("hollow", scratch.File("hollow"));
    EXPECT_EQ(Result("return tostring(C.IsDirEmpty(deep, false))"), "false") << "a file two levels down counts";
    EXPECT_EQ(Result("return tostring(C.IsDirEmpty(hollow, true))"), "true");
    // A folder that does not exist counts as empty.
    EXPECT_EQ(Result("return tostring(C.IsDirEmpty(deep .. '/none', false))"), "true");
}

TEST_F(CSToLuaBindingTest, TextReadsDropTheMarkSplitEveryLineEndAndMendBadBytes) {
    // The file holds every kind of line end, a byte order mark and one byte, FF, that UTF-8 never
    // uses.
    scratch.Write("lines.txt", "\xEF\xBB\xBF" "one\r\ntwo\nthree\rfour\xFF" "\n");
    SetString("lines", scratch.File("lines.txt"));
    // \r\n is one line end and not two, and the final \n opens no empty fifth line. The bad byte
    // becomes U+FFFD, which is three bytes long.
    EXPECT_EQ(Result("return table.concat(C.FileReadAllLines(lines):ToTable(), '|')"),
              "one|two|three|four\xEF\xBF\xBD");
    // Read as one text, the line ends stay as they are; only the mark is dropped and the bad byte
    // replaced.
    EXPECT_EQ(Result("return C.FileReadAllText(lines)"), "one\r\ntwo\nthree\rfour\xEF\xBF\xBD\n");
    EXPECT_EQ(Result("return C.FileReadAllText('')"), "");
    EXPECT_EQ(Result("return C.FileReadAllLines(lines .. '.missing').Length"), "0");
    // The size is that of the file and not of the mended text: 3 bytes of mark, then 5, 4, 6, 5
    // and 1 make 24.
    EXPECT_EQ(Result("return tostring(C.FileExists(lines)) .. C.FileSize(lines)"), "true24");
}

TEST_F(CSToLuaBindingTest, WritesReadsAndDeletes) {
    SetString("path", scratch.File("out/nested/data.bin"));
    // The zero byte in the middle shows that the content travels by length; as a C string it would
    // end after one byte.
    ASSERT_EQ(Run("C.FileStreamWrite(path, 'a\\0b')"), "") << "the parent folder is made";
    EXPECT_EQ(Result("return #C.FileStreamRead(path)"), "3");
    EXPECT_EQ(Result("return C.BytesToLuaString(C.FileStreamRead(path)) == 'a\\0b'"), "true");
    SetString("text", scratch.File("out/text.txt"));
    ASSERT_EQ(Run("C.FileWriteAllText(text, 'hello')"), "");
    EXPECT_EQ(Result("return C.FileReadAllText(text)"), "hello");
    EXPECT_EQ(Result("return tostring(C.TryFileWriteAllText('', 'x'))"), "false");
    // `text` is a file, so no folder can be made below it. The Try form answers false, and the
    // plain form in the next check raises an error for the same path.
    EXPECT_EQ(Result("return tostring(C.TryFileWriteAllText(text .. '/under/a/file', 'x'))"), "false");
    EXPECT_NE(Result("C.FileWriteAllText(text .. '/under/a/file', 'x')").find("error"), std::string::npos);
    ASSERT_EQ(Run("C.FileDelete(text) C.FileDelete('')"), "");
    EXPECT_FALSE(std::filesystem::exists(scratch.File("out/text.txt")));
    // A write that fails is logged and swallowed.
    scratch.Write("blocker", "file");
    SetString("blocked", scratch.File("blocker/x.bin"));
    // The stream form differs from FileWriteAllText: the script hears nothing of the failure, and
    // the single logged error is the only sign.
    ASSERT_EQ(Run("C.FileStreamWrite(blocked, 'x')"), "");
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
    capture.Clear();
    EXPECT_EQ(Result("return tostring(C.TryFileWriteAllBytes(path, nil))"), "false");
}

TEST_F(CSToLuaBindingTest, FileSizeOfASparseFilePastTwoGiBSaturates) {
    const std::string path = scratch.File("sparse.bin");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Lengthening an empty file writes no data, so 3 GiB cost next to no disk space on a file
    // system with sparse files. The LL makes the product 64 bits wide; as an int it would
    // overflow.
    ASSERT_EQ(::ftruncate(fd, 3LL * 1024 * 1024 * 1024), 0);
    ::close(fd);
    SetString("sparse", path);
    // 3221225472 bytes do not fit a signed 32-bit number, so the answer stops at its largest value
    // instead of turning negative.
    EXPECT_EQ(Result("return C.FileSize(sparse)"), "2147483647");
}

} // namespace

// The UI components through a real Lua state: the language-keyed text and
// image against the game's registry globals, and a script that fills the
// emoji table, shows a link and an emoji text and hears a scripted click.

#include "BindingTestSupport.h"

#include "ui/effects/UIOutline.h"
#include "ui/effects/UIShadow.h"
#include "ui/emoji/EmojiManager.h"
#include "ui/emoji/EmojiOutputText.h"
#include "ui/hyperlink/TextHyperlink.h"
#include "ui/multilang/LRawImage.h"
#include "ui/multilang/LText.h"
#include "ui/multilang/LuaGlobals.h"
#include "ui/text/regex/Regex16.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using UC::MultiLang::LRawImage;
using UC::MultiLang::LText;

namespace {

// Clears the static registries of the components under test and lets them find Lua globals through
// this test's state. The components look up their registry functions by name, so a test decides
// which globals exist by running a script.
class UIComponentsBindingTest : public BindingTests::BindingTest {
protected:
    UIComponentsBindingTest() : frames(0.1f) {
        UI::CanvasUpdateRegistry::ResetForTests();
        LText::ResetForTests();
        LRawImage::ResetForTests();
        UC::TextRegex::Regex16::ResetForTests();
        Emoji::EmojiManager::ResetForTests();
        // The function captures this and uses the state, so it must not stay installed once the
        // fixture is gone.
        UC::MultiLang::LuaGlobalSource::Set([this](const char* name) { return state->GetFunction(name); });
        canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    }
    ~UIComponentsBindingTest() override {
        // Taken out first, while the state it refers to still exists: a derived destructor's body
        // runs before the base class is torn down.
        UC::MultiLang::LuaGlobalSource::Reset();
        LText::ResetForTests();
        LRawImage::ResetForTests();
        Emoji::EmojiManager::ResetForTests();
        UI::CanvasUpdateRegistry::ResetForTests();
    }
    // Makes a rectangle directly under the canvas; the tests add the component they examine to it.
    Ref<SceneObject> Rect(const std::string& name, Vector2 size = {400, 100}) {
        Ref<SceneObject> object = SceneObject::Create(name);
        Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        rect->SetParent(canvas->transform(), false);
        rect->set_sizeDelta(size);
        return object;
    }

    FrameDriver frames;
    Ref<Canvas> canvas;
};

// Stands in for the game's text registry. The counters show how often a text registers and leaves,
// and the value function builds its answer from the key so that the shown text proves which key
// was asked for.
constexpr const char* kTextRegistry = R"(
    registered, removed = 0, 0
    function __RegisterUILanguageText(t) registered = registered + 1 end
    function __GetUILanguageValue(key) return "text of " .. key end
    function __RemoveLangText(t) removed = removed + 1 end
)";

TEST_F(UIComponentsBindingTest, LanguageTextRegistersRefreshesAndLeaves) {
    // The globals must exist before the component is added, because it registers at once, without
    // a frame having to pass.
    ASSERT_EQ(Run(kTextRegistry), "");
    Ref<LText> text = Rect("Label")->AddComponent<LText>();
    EXPECT_EQ(Result("return registered"), "1");
    SetGlobal("label", text);
    ASSERT_EQ(Run("label.LangKey = 'hello'"), "");
    EXPECT_EQ(text->text(), "text of hello");
    // The function gets the looked-up value and its return value is what is shown, so "text of
    // hello" becomes "text of hello!" at the refresh.
    ASSERT_EQ(Run("label.OnLangRefreshLua = function(v) return v .. '!' end; label:RefreshLanguage()"), "");
    EXPECT_EQ(text->text(), "text of hello!");
    // Destroying the owning object takes the component with it, and that calls the removal global.
    Object::DestroyImmediate(Ref<Object>(text->Owner()));
    EXPECT_EQ(Result("return removed"), "1");
}

TEST_F(UIComponentsBindingTest, LanguageTextWithoutGlobalsShowsNothingAndAThrowingRemovalStillReleases) {
    Ref<LText> text = Rect("Label")->AddComponent<LText>();
    // Starts with some text so that the empty result is seen to replace it, and not just to be a
    // label that was never filled.
    text->set_text("kept");
    text->set_LangKey("hello");
    EXPECT_EQ(text->text(), "") << "no global yet: null shows empty";
    ASSERT_EQ(Run("function __RemoveLangText(t) error('boom') end"), "");
    ASSERT_EQ(Run("function refresh(v) return v end"), "");
    text->OnLangRefreshLua = state->GetFunction("refresh");
    // This second pointer keeps the wrapper itself in existence after the component has gone.
    // IsAlive can then be false only because the Lua reference was released explicitly, not
    // because the last owner went away.
    const std::shared_ptr<LuaInterface::LuaFunction> held = text->OnLangRefreshLua;
    Object::DestroyImmediate(Ref<Object>(text->Owner()));
    EXPECT_FALSE(held->IsAlive()) << "released although the removal threw";
}

// The image function gives no answer but stores the image in pending, so the test decides when the
// texture arrives. The removal function reads LangKey at the moment it is called, which shows the
// key the image still had then.
constexpr const char* kImageRegistry = R"(
    registered, removed, asked = 0, 0, {}
    function __RegisterUILanguageImage(i) registered = registered + 1 end
    function __RemoveLangImage(i) removed = removed + 1; removedKey = i.LangKey end
    function __GetUILanguageImage(key, i) asked[#asked + 1] = key; pending = i end
)";

TEST_F(UIComponentsBindingTest, LanguageImageHidesUntilItsTextureArrives) {
    ASSERT_EQ(Run(kImageRegistry), "");
    Ref<LRawImage> image = Rect("Picture")->AddComponent<LRawImage>();
    EXPECT_EQ(Result("return registered"), "1");
    // Half transparent on purpose: hiding must bring this to 0, and the 0.25 seen later differs
    // from both.
    image->set_color(Color(1, 1, 1, 0.5f));
    image->set_LangKey("flag");
    EXPECT_EQ(Result("return registered .. ',' .. removed"), "1,0") << "a first key registers nothing again";
    EXPECT_EQ(image->color().a, 0.0f);
    EXPECT_EQ(image->LoadTimes, 1);
    // A refresh with the same key asks for the texture again, so LoadTimes counts requests and not
    // arrivals.
    image->RefreshLanguage(false);
    EXPECT_EQ(image->LoadTimes, 2);

    UC::MultiLang::LRawImageStats ja;
    // Without the native size, the record's 30 by 40 must win over the texture's 8 by 8. The
    // texture's name, x_ja, ends in this record's code.
    ja.LangCode = "ja";
    ja.SizeDelta = Vector2(30, 40);
    ja.AutoNativeSize = false;
    ja.Color = Color(1, 0, 0, 0.25f);
    image->m_stats = {ja};
    Ref<Texture2D> texture = Object::Create<Texture2D>(8, 8);
    texture->set_name("x_ja");
    SetGlobal("picture", texture);
    // The function is set while the image is still waiting, so it must not run until TextureReady.
    // A count of 1 rules out an extra call at the assignment.
    ASSERT_EQ(Run("calls = 0; pending.OnLangRefreshLua = function() calls = calls + 1 end; "
                  "pending:TextureReady(picture)"),
              "");
    EXPECT_EQ(Result("return calls"), "1");
    EXPECT_TRUE(image->isReady());
    EXPECT_EQ(image->rectTransform()->sizeDelta(), Vector2(30, 40)) << "the ja record, not the native size";
    EXPECT_EQ(image->color().a, 0.25f) << "the record's colour replaces the restored alpha";
    EXPECT_EQ(image->transform()->localScale().z, 0.0f);

    // Adding 10 instead of 1 tells this function from the first: 1 + 10 = 11 means that the new
    // one ran once and the old one not again.
    ASSERT_EQ(Run("pending.OnLangRefreshLua = function() calls = calls + 10 end"), "");
    EXPECT_EQ(Result("return calls"), "11") << "set on a ready image: called at once";

    image->set_LangKey("other");
    // Changing a key that was already set leaves the registry and joins it again. The removal
    // still saw "flag", so it happens before the new key is stored.
    EXPECT_EQ(Result("return removed .. ',' .. registered .. ',' .. removedKey"), "1,2,flag");
    EXPECT_EQ(Result("return asked[#asked]"), "other");
}

TEST_F(UIComponentsBindingTest, AScriptShowsALinkAndAnEmojiTextAndHearsAClick) {
    Ref<Font> font = Font::CreateBoxFont();
    Ref<Hyperlink::TextHyperlink> link = Rect("Link")->AddComponent<Hyperlink::TextHyperlink>();
    Ref<Emoji::EmojiOutputText> emoji = Rect("Emoji")->AddComponent<Emoji::EmojiOutputText>();
    link->set_font(font);
    emoji->set_font(font);
    link->set_fontSize(20);
    emoji->set_fontSize(20);
    frames.Step();
    SetGlobal("link", link);
    SetGlobal("emoji", emoji);
    // The emoji table is filled before the text is set, since the text is matched against the
    // table's keys. The key %001 is taken out of a%001b.
    ASSERT_EQ(Run(R"(
        Emoji.EmojiManager.SetEmojiData({{key = "%001", x = 0, y = 0.5, size = 64}})
        link.text = "Go <a href=shop>here</a>"
        got = nil
        link.onClickLink:AddListener(function(target, markup) got = target .. "|" .. markup end)
        emoji.text = "a%001b"
    )"),
              "");
    // The text set by the script needs a frame before the link has boxes that can be clicked.
    frames.Step();
    // Two percent signs hold the place of the four-character key, and one entry in the dictionary
    // remembers the emoji.
    EXPECT_EQ(Result("return emoji.EmojiText"), "a%%b");
    ASSERT_EQ(Emoji::EmojiOutputText::s_helpDict().size(), 1u);
    ASSERT_EQ(link->links().size(), 1u);
    // The boxes are in the link's local space, while a click carries a screen position, so the
    // centre is transformed first. Aiming at the centre keeps the click clear of the box's edges.
    const Vector2 centre = link->links()[0]->Boxes[0].center();
    const Vector3 screen = link->transform()->TransformPoint(Vector3(centre.x, centre.y, 0));
    KilnEngine::EventSystems::PointerEventData click(nullptr);
    click.position = Vector2(screen.x, screen.y);
    link->OnPointerClick(click);
    // The listener gets the href's value first and then the whole markup, tags included.
    EXPECT_EQ(Result("return got"), "shop|<a href=shop>here</a>");

    EXPECT_NE(Run("Emoji.EmojiManager.SetEmojiData({{key = '%002', x = 'no', y = 0, size = 1}})"), "")
        << "a bad record is a Lua error";
    EXPECT_EQ(Result("return UC.UI_.UIOutline.Quality.Hight ~= nil"), "true");
}

TEST_F(UIComponentsBindingTest, GradientOnFirstUseMeshHooksAndTheEmojiMaterial) {
    // The lookup uses rawget so that a metatable on the globals cannot load the class in the
    // course of checking that it is absent.
    EXPECT_EQ(Result("return rawget(_G, 'UIGradient') == nil and package.preload['UIGradient'] ~= nil"), "true")
        << "a preload entry, not registered at start";
    ASSERT_EQ(Run("require 'UIGradient'"), "");
    EXPECT_EQ(Result("return type(UIGradient.SetColor1)"), "function");

    // ModifyMesh over a helper the script made: the shadow doubles its vertices.
    Ref<SceneObject> graphic = Rect("Shadowed");
    graphic->AddComponent<UI::RawImage>();
    Ref<UC::UI_::UIShadow> shadow = graphic->AddComponent<UC::UI_::UIShadow>();
    Ref<UC::UI_::UIOutline> outline = graphic->AddComponent<UC::UI_::UIOutline>();
    SetGlobal("shadow", shadow);
    SetGlobal("outline", outline);
    // Shared ownership lets the script and the test work on the same helper, so changes made
    // through Lua can be read here directly.
    auto helper = std::make_shared<UI::VertexHelper>();
    helper->AddVert(Vector3(0, 0, 0), Color32(255, 255, 255, 255), Vector4());
    helper->AddVert(Vector3(1, 0, 0), Color32(255, 255, 255, 255), Vector4());
    helper->AddVert(Vector3(1, 1, 0), Color32(255, 255, 255, 255), Vector4());
    helper->AddTriangle(0, 1, 2);
    LuaInterface::LuaPush(L, helper);
    lua_setglobal(L, "helper");
    ASSERT_EQ(Run("shadow:ModifyMesh(helper); outline:ModifyMesh(helper)"), "");
    // The triangle starts with three indexes and the shadow's copy adds three more. The outline,
    // run after it, leaves the count at six.
    EXPECT_EQ(helper->currentIndexCount(), 6);
    // A helper made by the script starts empty, and a mesh with no vertices stays that way.
    EXPECT_EQ(Result("local made = KilnEngine.UI.VertexHelper.New(); shadow:ModifyMesh(made); "
                     "return made.currentVertCount"),
              "0");
    EXPECT_NE(Run("shadow:ModifyMesh(42)"), "") << "anything but a helper is a Lua error";

    Ref<Emoji::EmojiOutputText> emoji = Rect("Emoji")->AddComponent<Emoji::EmojiOutputText>();
    SetGlobal("emoji", emoji);
    Ref<Material> material = Object::Create<Material>(std::string("UI/Emoji"));
    SetGlobal("emojiMaterial", material);
    ASSERT_EQ(Run("emoji.material = emojiMaterial"), "");
    // The pointers are compared, not the contents, so the text must hold the very material the
    // script assigned. The Lua comparison below checks the same for the value read back.
    EXPECT_EQ(emoji->material().Get(), material.Get());
    EXPECT_EQ(Result("return emoji.material == emojiMaterial"), "true");
}

} // namespace

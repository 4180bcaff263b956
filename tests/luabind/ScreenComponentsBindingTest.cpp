// The screen components through a real Lua state: a script hears the screen
// watcher, orders canvases and hears a child's order change, greys and
// restores a subtree, fetches a bound node, gets a guide callback and sees
// animation events; the Lua functions they hold are released with them.

#include "BindingTestSupport.h"

#include "ui/adaptable/SafeAreaAdaptable.h"
#include "ui/adaptable/ScreenSizeChangeListener.h"
#include "ui/gray/GrayRecorder.h"
#include "ui/nodes/NewbieGuideFindNode.h"
#include "ui/nodes/PrefabDesigner.h"
#include "ui/playback/AnimationEventDispatcher.h"
#include "ui/sorting/UICanvas.h"

#include "foundation/ui/SceneRoot.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

namespace {

// Drives the screen components from Lua chunks and checks the results through script globals and
// the C++ objects. The statics cleared by Reset outlive a single test, so they are cleared in the
// constructor and again in the destructor. Objects are built with Rect, handed to scripts with
// SetGlobal, and brought up to date by stepping frames.
class ScreenComponentsBindingTest : public BindingTests::BindingTest {
protected:
    ScreenComponentsBindingTest() : frames(0.1f) { Reset(); }
    // The derived destructor runs before the base's, so statics that hold Lua functions, such as
    // the safe-area backup function, are cleared while the inherited Lua state still exists.
    ~ScreenComponentsBindingTest() override { Reset(); }
    static void Reset() {
        UC::Adaptable::ScreenSizeChangeListener::ResetForTests();
        UC::Adaptable::SafeAreaAdaptable::ResetForTests();
        UC::GrayRecorder::ResetForTests();
        SceneRoot::ResetForTests();
        Screen::ResetForTests();
    }
    Ref<SceneObject> Rect(const std::string& name, const Ref<SceneObject>& parent) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->AddComponent<RectTransform>();
        // A null parent leaves the object at the top level, as the tests use for "Panel" and
        // "Guide".
        if (parent) object->transform()->SetParent(parent->transform(), false);
        return object;
    }
    template <class T>
    void SetGlobal(const char* name, const Ref<T>& value) {
        // lua_setglobal pops the value pushed here, so the helper leaves the Lua stack as it found
        // it.
        LuaInterface::LuaPush(L, value);
        lua_setglobal(L, name);
    }

    FrameDriver frames;
};

TEST_F(ScreenComponentsBindingTest, AScriptDrivesTheScreenComponents) {
    Ref<SceneObject> panel = Rect("Panel", nullptr);
    panel->AddComponent<Canvas>();
    panel->AddComponent<UC::Adaptable::ScreenSizeChangeListener>();
    ASSERT_EQ(Run("require 'UC.Adaptable.ScreenSizeChangeListener'\n"
                  "local W = UC.Adaptable.ScreenSizeChangeListener\n"
                  "resized = nil\n"
                  "W.OnScreenResized = function(w, h) resized = w .. 'x' .. h end"),
              "");
    // One frame runs with the starting size and one after the change. The handler is checked only
    // after the second, where 1080 and 1920 are joined into "1080x1920".
    frames.Step();
    Screen::SetSize(1080, 1920);
    frames.Step();
    EXPECT_EQ(Result("return resized"), "1080x1920");
    // Nothing in the test assigns CanvasRoot. The components on the panel and the frames stepped
    // so far have to make it the panel's RectTransform.
    SetGlobal("panelRect", panel->GetComponent<RectTransform>());
    EXPECT_EQ(Result("return SceneRoot.CanvasRoot == panelRect"), "true");

    Ref<SceneObject> rootObject = Rect("Root", panel);
    Ref<GameKits::UICanvas> root = rootObject->AddComponent<GameKits::UICanvas>();
    Ref<GameKits::UICanvas> child = Rect("Child", rootObject)->AddComponent<GameKits::UICanvas>();
    // Both fields are set before the next frame, so the child goes through that frame as a
    // non-root canvas with offset 3.
    child->mIsRoot = false;
    child->mSortOrderOffset = 3;
    frames.Step();
    SetGlobal("root", root);
    SetGlobal("child", child);
    // The handler is on the child while the script writes to the root: 40 plus the child's offset
    // of 3 gives 43. Writing 40 a second time changes nothing, so the handler must run once, and
    // the list holds a single entry.
    ASSERT_EQ(Run("heard = {}\n"
                  "child.OnSortingOrderChanged = function(node) heard[#heard + 1] = node.SortingOrder end\n"
                  "root.SortingOrder = 40\n"
                  "root.SortingOrder = 40"),
              "");
    EXPECT_EQ(Result("return #heard .. ':' .. heard[1]"), "1:43");
    // The engine canvas must carry the same 43 that the Lua property reported.
    EXPECT_EQ(child->canvas()->sortingOrder(), 43);

    Ref<UI::Text> text = Rect("Label", rootObject)->AddComponent<UI::Text>();
    text->set_color({1, 0, 0, 1});
    SetGlobal("subtree", rootObject);
    // The label is a child of the object being greyed, so this checks that the call reaches
    // descendants. The expected grey comes from the recorder's own formula, not from a number
    // written here.
    ASSERT_EQ(Run("subtree:SetGray(true, false)"), "");
    EXPECT_EQ(text->color(), UC::GrayRecorder::MakeColorGray({1, 0, 0, 1}));
    // Restoring must bring back the exact red set above, which cannot be worked out from the grey
    // value alone and so has to have been kept.
    ASSERT_EQ(Run("subtree:SetGray(false, false); subtree:SetLayerAll(8)"), "");
    EXPECT_EQ(text->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(text->Owner()->layer(), 8);

    Ref<PrefabDesigner> designer = rootObject->AddComponent<PrefabDesigner>();
    // "_Title" is added after the designer component, and the script calls RebuildRuntime before
    // it looks the node up by name.
    SetGlobal("title", Rect("_Title", rootObject));
    SetGlobal("designer", designer);
    EXPECT_EQ(Result("designer:RebuildRuntime(); return designer:GetGameObject('_Title') == title"), "true");

    Ref<Newbie::NewbieGuideFindNode> finder = Rect("Guide", nullptr)->AddComponent<Newbie::NewbieGuideFindNode>();
    frames.Step();
    SetGlobal("finder", finder);
    // Root exists at this point but Later/Button does not, so the request has to wait. After one
    // more frame "found" is still nil.
    ASSERT_EQ(Run("require 'Newbie.NewbieGuideFindNode'\n"
                  "found = nil\n"
                  "finder:TryFindNode(7, 'Root', 'Later/Button', function(path, node) found = path; foundNode = node end)"),
              "");
    frames.Step();
    EXPECT_EQ(Result("return found"), "nil");
    // The inner call runs first and puts Later under Root, then Button goes under Later, which
    // completes the awaited path. The global holds the transform, because that is what the
    // callback receives as its node.
    SetGlobal("button", Rect("Button", Rect("Later", rootObject))->transform());
    frames.Step();
    EXPECT_EQ(Result("return found .. ':' .. tostring(foundNode == button)"), "Later/Button:true");
    // An answered request leaves the pending list, so it cannot be answered again on a later
    // frame.
    EXPECT_EQ(finder->pendingCount(), 0u);
}

TEST_F(ScreenComponentsBindingTest, TheEventRelayCallsLuaWithOneOrTwoArgumentsAndReleasesItsFunction) {
    Ref<AnimationEventDispatcher> dispatcher = SceneObject::Create("Anim")->AddComponent<AnimationEventDispatcher>();
    SetGlobal("relay", dispatcher);
    // The handler takes one or two arguments: with b nil it adds nothing, otherwise it adds a
    // colon and b. So 'hit' stays "hit", PlaySound sends its own name plus 'boom' to give
    // "PlaySound:boom", and the enum value arrives as the text "Pause".
    ASSERT_EQ(Run("got = {}\n"
                  "relay.OnRecvedEvent = function(a, b) got[#got + 1] = a .. (b and (':' .. b) or '') end\n"
                  "relay:AFireEvent('hit')\n"
                  "relay:PlaySound('boom')\n"
                  "relay:AFireEventBuiltin(AnimationEventDispatcher.BuiltinEventType.Pause)"),
              "");
    EXPECT_EQ(Result("return table.concat(got, ',')"), "hit,PlaySound:boom,Pause");
    // This extra reference keeps the C++ wrapper around after the component has gone, so IsAlive
    // can still be asked. It also means the release cannot come merely from the last shared_ptr
    // being dropped.
    const std::shared_ptr<LuaInterface::LuaFunction> held = dispatcher->OnRecvedEvent();
    ASSERT_TRUE(held && held->IsAlive());
    Object::DestroyImmediate(Ref<Object>(dispatcher->Owner()));
    EXPECT_FALSE(held->IsAlive()) << "released with the component";
}

TEST_F(ScreenComponentsBindingTest, TheNotchQueryAndBackupFunctionReachScripts) {
    // The backup function returns 12 while the query answers 60, so its result is not passed on
    // unchanged. Assigning nil removes the function, and the same query then answers 0.
    ASSERT_EQ(Run("UC.Adaptable.SafeAreaAdaptable.BackupSafeAreaFunc = function() return 12 end"), "");
    EXPECT_EQ(Result("return UC.Adaptable.SafeAreaAdaptable.GetNotchHeight()"), "60");
    ASSERT_EQ(Run("UC.Adaptable.SafeAreaAdaptable.BackupSafeAreaFunc = nil"), "");
    EXPECT_EQ(Result("return UC.Adaptable.SafeAreaAdaptable.GetNotchHeight()"), "0");
}

} // namespace

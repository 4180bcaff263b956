// The script behaviours, the pointer-event relay and the asset holders
// through a real Lua state: life-cycle calls and their release on destroy
// (by the state's count of live references), repaint rules, callbacks that
// replace themselves, a raising OnDestroyed, and clicks delivered by the
// event system from a scripted pointer.

#include "BindingTestSupport.h"

#include "kiln/engine/ui/UITestSupport.h"

#include "startup/lua/framework/ConfSerialization.h"
#include "startup/lua/framework/EventTriggerListener.h"
#include "startup/lua/framework/LuaBehaviour.h"
#include "startup/lua/framework/RefConf.h"
#include "startup/lua/framework/ShaderVariantConf.h"
#include "startup/lua/framework/TorvelConf.h"
#include "ui/framework/GraphicAddtiveClip.h"
#include "ui/framework/GroupClip.h"
#include "ui/framework/RendererAdditiveClip.h"
#include "ui/framework/SortingGroupsOrder.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/render/MeshRenderer.h"
#include "kiln/engine/render/SortingGroup.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/StandaloneInputModule.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"

#include "support/ScriptedPointer.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using LuaFramework::EventTriggerListener;
using LuaFramework::LuaBehaviour;

namespace {

class LuaFrameworkBindingTest : public BindingTests::BindingTest {
protected:
    // The UI state is reset here and again in the destructor, so nothing passes from one test to
    // the next. As a base constructor it also runs before EventRelayBindingTest builds its canvas.
    LuaFrameworkBindingTest() {
        KilnTests::ResetUIState();
    }
    void SetUp() override {
        // note appends to calls and joined returns them separated by spaces, which is the form the
        // expectations are written in. They exist from SetUp on, so a fixture constructor cannot
        // use them yet.
        ASSERT_EQ(Run("calls = {} function note(s) calls[#calls + 1] = s end "
                      "function joined() return table.concat(calls, ' ') end"),
                  "");
    }
    ~LuaFrameworkBindingTest() override { KilnTests::ResetUIState(); }

    template <class T>
    void SetGlobal(const char* name, const Ref<T>& value) {
        // LuaPush leaves the value on the stack and lua_setglobal pops it, so the stack ends as it
        // began.
        LuaInterface::LuaPush(L, value);
        lua_setglobal(L, name);
    }
    // A behaviour on an inactive object, so scripts can set it up before it wakes.
    Ref<LuaBehaviour> SleepingBehaviour() {
        Ref<SceneObject> object = SceneObject::Create("Scripted");
        // The object is switched off before the component is added; otherwise the behaviour would
        // wake before a script could set OnAwake. The globals b and go are set anew on each call,
        // so they name the latest behaviour.
        object->SetActive(false);
        Ref<LuaBehaviour> behaviour = object->AddComponent<LuaBehaviour>();
        SetGlobal("b", behaviour);
        SetGlobal("go", object);
        return behaviour;
    }
    std::string Calls() { return Result("return joined()"); }
    // Live references after a full collection (the looper's step).
    size_t LiveRefs() {
        // Lua's collection runs first and the state's own Collect after it, so values that merely
        // wait to be collected do not raise the count.
        Run("collectgarbage('collect')");
        state->Collect();
        return state->LiveReferenceCount();
    }
};

// A plain C function registered with Lua carries no C++ context, so the object to destroy is
// passed through this variable. It has to be set before the script calls destroyDoomed.
Ref<SceneObject> s_Doomed;
int DestroyDoomed(lua_State*) {
    Object::DestroyImmediate(s_Doomed);
    return 0;
}

// Six callbacks are set here, the number the life-cycle test adds to its reference count.
// OnRepaint also notes its index.
constexpr const char* kLifeCycle = R"(
    b.OnAwake = function() note('awake') end
    b.OnEnabled = function() note('enabled') end
    b.OnStart = function() note('start') end
    b.OnDisabled = function() note('disabled') end
    b.OnDestroyed = function() note('destroyed') end
    b.OnRepaint = function(i) note('repaint' .. i) end
)";

TEST_F(LuaFrameworkBindingTest, LifeCycleReachesLuaAndDestroyReleasesEveryFunction) {
    const size_t before = LiveRefs();
    Ref<LuaBehaviour> behaviour = SleepingBehaviour();
    ASSERT_EQ(Run(kLifeCycle), "");
    // Setting the globals b and go does not add to the count, so the difference is exactly the six
    // functions.
    EXPECT_EQ(LiveRefs(), before + 6);
    behaviour->gameObject()->SetActive(true);
    // Activation brings awake and enabled; the frame is stepped so that start has run as well.
    frames.Step();
    EXPECT_EQ(Calls(), "awake enabled start");
    // Of the four calls two reach the script. The second repeats index 3 without force and is
    // skipped, the third repeats it with force and runs, and the fourth is negative and is dropped
    // even though forced.
    ASSERT_EQ(Run("b:Repaint(3, false) b:Repaint(3, false) b:Repaint(3, true) b:Repaint(-1, true)"), "");
    EXPECT_EQ(Calls(), "awake enabled start repaint3 repaint3");
    EXPECT_EQ(behaviour->index(), 3) << "a negative index leaves the last one";

    Object::DestroyImmediate(behaviour->gameObject());
    EXPECT_EQ(Calls(), "awake enabled start repaint3 repaint3 disabled destroyed");
    // The Lua global b still names the destroyed behaviour, so it is the destruction that lets the
    // functions go, not a collection of the wrapper.
    EXPECT_EQ(LiveRefs(), before) << "no Lua function outlives the behaviour";
}

TEST_F(LuaFrameworkBindingTest, WritingAPropertyReleasesTheOldFunctionAndNilClears) {
    const size_t before = LiveRefs();
    Ref<LuaBehaviour> behaviour = SleepingBehaviour();
    ASSERT_EQ(Run("b.OnStart = function() end; b.OnStart = function() end"), "");
    // Two functions were assigned but one reference is left, so the first was let go when the
    // second was written.
    EXPECT_EQ(LiveRefs(), before + 1);
    EXPECT_EQ(Result("return type(b.OnStart)"), "function");
    ASSERT_EQ(Run("b.OnStart = nil"), "");
    EXPECT_EQ(Result("return tostring(b.OnStart)"), "nil");
    EXPECT_EQ(LiveRefs(), before);
    // One function set on two behaviours: letting go on one keeps the other's.
    ASSERT_EQ(Run("local f = function() note('shared') end; b.OnRepaint = f; __f = f"), "");
    Ref<LuaBehaviour> other = SceneObject::Create("Other")->AddComponent<LuaBehaviour>();
    SetGlobal("b2", other);
    // The behaviours hold separate references to the same function. Disposing b drops its own, and
    // b2 must still be able to call it.
    ASSERT_EQ(Run("b2.OnRepaint = __f; b:Dispose(); b2:Repaint(1, false)"), "");
    EXPECT_EQ(Calls(), "shared");
}

TEST_F(LuaFrameworkBindingTest, ARaisingOnDestroyedStillDisposesAndIsLogged) {
    const size_t before = LiveRefs();
    Ref<LuaBehaviour> behaviour = SleepingBehaviour();
    // OnAwake is set as well, so there is another function left to release after OnDestroyed has
    // raised.
    ASSERT_EQ(Run("b.OnDestroyed = function() error('boom in destroyed') end; b.OnAwake = function() end"), "");
    behaviour->gameObject()->SetActive(true);
    Object::DestroyImmediate(behaviour->gameObject());
    EXPECT_TRUE(capture.Contains("boom in destroyed"));
    EXPECT_EQ(LiveRefs(), before);
    capture.Clear();
}

TEST_F(LuaFrameworkBindingTest, CallbacksMayReplaceThemselvesOrDestroyTheirObject) {
    Ref<LuaBehaviour> behaviour = SleepingBehaviour();
    // The first OnRepaint replaces itself while it is running. It must finish its own call, and
    // the replacement takes over from the next one.
    ASSERT_EQ(Run(R"(
        b.OnRepaint = function(i)
            note('first' .. i)
            b.OnRepaint = function(j) note('second' .. j) end
        end
        b.OnDisabled = function() error('disabled fails') end)"),
              "");
    // The two indices differ, so both calls run without force: 1 reaches the first function and 2
    // the second.
    ASSERT_EQ(Run("b:Repaint(1, false) b:Repaint(2, false)"), "");
    EXPECT_EQ(Calls(), "first1 second2");
    // Disabling swallows its error after logging it.
    behaviour->gameObject()->SetActive(true);
    behaviour->set_enabled(false);
    EXPECT_TRUE(capture.Contains("disabled fails"));
    capture.Clear();
    s_Doomed = behaviour->gameObject();
    lua_pushcfunction(L, &DestroyDoomed);
    lua_setglobal(L, "destroyDoomed");
    // Enabling the behaviour below calls this function, which destroys the object while the
    // behaviour's own code is still running.
    ASSERT_EQ(Run("b.OnEnabled = function() destroyDoomed() end"), "");
    behaviour->set_enabled(true);
    frames.Step();
    // A Ref to a destroyed object tests as false, even though this variable still holds it.
    EXPECT_FALSE(behaviour) << "destroyed from its own callback: at the end of the frame";
    capture.Clear();
}

TEST_F(LuaFrameworkBindingTest, ApplicationQuitReleasesTheFunctions) {
    const size_t before = LiveRefs();
    Ref<LuaBehaviour> behaviour = SleepingBehaviour();
    ASSERT_EQ(Run(kLifeCycle), "");
    behaviour->gameObject()->SetActive(true);
    // Called directly, with the object still alive, so the release can be put down to the quit
    // alone. The properties then read as nil.
    behaviour->OnApplicationQuit();
    EXPECT_EQ(LiveRefs(), before);
    EXPECT_EQ(Result("return tostring(b.OnAwake)"), "nil");
}

class EventRelayBindingTest : public LuaFrameworkBindingTest {
protected:
    // Builds the smallest scene a click can pass through: an event system with its input module, a
    // canvas with a raycaster, and a button. The base constructor has already reset the UI state,
    // so nothing else is there to be hit.
    EventRelayBindingTest() : pointer(frames) {
        Ref<SceneObject> system = SceneObject::Create("EventSystem");
        system->AddComponent<EventSystems::EventSystem>();
        system->AddComponent<EventSystems::StandaloneInputModule>();
        Ref<SceneObject> canvasObject = SceneObject::Create("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<UI::GraphicRaycaster>();
        button = SceneObject::Create("Button");
        Ref<RectTransform> rect = button->AddComponent<RectTransform>();
        rect->SetParent(canvasObject->transform(), false);
        rect->set_sizeDelta({100, 100});
        // The 100 by 100 button is centred on (200, 200), the point the tests click. It takes its
        // z from the canvas so that it lies in the same plane.
        rect->set_position({200, 200, canvasObject->transform()->position().z});
        // The raycaster hits graphics, so without an image the button could not be clicked.
        button->AddComponent<UI::Image>();
        SetGlobal("button", button);
        SetGlobal("rect", rect);
        // An object without a RectTransform, handed over as its plain transform, for the lookup
        // that starts from a transform.
        SetGlobal("plain", SceneObject::Create("Plain")->transform());
        frames.Step();
    }
    Ref<SceneObject> button;
    KilnTests::ScriptedPointer pointer;
};

TEST_F(EventRelayBindingTest, AClickDeliversPointerClickBeforeClickThroughTheEventSystem) {
    ASSERT_EQ(Run(R"(
        l = LuaFramework.EventTriggerListener.Get(button)
        l.onPointerDown = function(e) note('down') end
        l.onPointerUp = function(e) note('up') end
        l.onPointerClick = function(e) note('click' .. e.clickCount) end
        l.onClick = function() note('onClick') end)"),
              "");
    pointer.Click({200, 200});
    EXPECT_EQ(Calls(), "down up click1 onClick");
    // Only onClick set: the click still reaches it.
    ASSERT_EQ(Run("calls = {} l.onPointerClick = nil l.onPointerDown = nil l.onPointerUp = nil"), "");
    frames.Step(10);
    pointer.Click({200, 200});
    EXPECT_EQ(Calls(), "onClick");
}

TEST_F(EventRelayBindingTest, GetReturnsOneListenerPerObjectByEveryForm) {
    // The three calls start from the object, its RectTransform and the listener itself, and must
    // find the same component.
    EXPECT_EQ(Result("local a = LuaFramework.EventTriggerListener.Get(button) "
                     "local b = LuaFramework.EventTriggerListener.Get(rect) "
                     "local c = LuaFramework.EventTriggerListener.Get(a) "
                     "return tostring(a == b and b == c)"),
              "true");
    // The first Get has to add a listener to the plain object and the second has to find it again;
    // it must also differ from the button's.
    EXPECT_EQ(Result("local p = LuaFramework.EventTriggerListener.Get(plain) "
                     "return tostring(p == LuaFramework.EventTriggerListener.Get(plain) and p ~= "
                     "LuaFramework.EventTriggerListener.Get(button))"),
              "true");
    // Counted in C++ as well, since equal values in Lua would not show a second component left on
    // the object.
    EXPECT_EQ(button->GetComponents<EventTriggerListener>().size(), 1u);
}

TEST_F(EventRelayBindingTest, ReplacingOrDestroyingReleasesTheLuaFunctions) {
    const size_t before = LiveRefs();
    ASSERT_EQ(Run("l = LuaFramework.EventTriggerListener.Get(button) "
                  "l.onClick = function() note('old') end "
                  "l.onDrag = function(e) end"),
              "");
    const size_t withTwo = LiveRefs();
    EXPECT_GT(withTwo, before);
    ASSERT_EQ(Run("l.onClick = function() note('new') end"), "");
    // One function out and one in leaves the count unchanged; a leaked old function would make it
    // one higher.
    EXPECT_EQ(LiveRefs(), withTwo) << "the old function went before the new one came";
    Object::DestroyImmediate(button);
    // Destroying the button releases both the onClick and the onDrag function, although the global
    // l still refers to the listener.
    EXPECT_EQ(LiveRefs(), before);
}

TEST_F(EventRelayBindingTest, AHandlerMayReplaceItselfMidCall) {
    // The assignment drops the property's hold on the function that is running, which must still
    // complete; the new function waits for the next click.
    ASSERT_EQ(Run(R"(
        l = LuaFramework.EventTriggerListener.Get(button)
        l.onClick = function()
            note('first')
            l.onClick = function() note('second') end
        end)"),
              "");
    pointer.Click({200, 200});
    frames.Step(10);
    pointer.Click({200, 200});
    EXPECT_EQ(Calls(), "first second");
}

TEST(AssetHolderSerializationTest, TheHoldersArePrefabComponentsWithTheirFields) {
    // Find looks the types up in the registry, so the registration has to come first. This test
    // needs no Lua state and therefore no fixture.
    LuaFramework::RegisterConfSerialization();
    const auto ref = ComponentSerialization::Find(LuaFramework::RefConf::TypeName);
    ASSERT_TRUE(ref);
    for (const char* field : {"audio_clip", "font", "sprite", "texture", "x", "y"})
        EXPECT_TRUE(ref->FindField(field)) << field;
    ASSERT_TRUE(ComponentSerialization::Find(LuaFramework::ShaderVariantConf::TypeName));
    EXPECT_TRUE(ComponentSerialization::Find(LuaFramework::ShaderVariantConf::TypeName)->FindField("variant"));
    ASSERT_TRUE(ComponentSerialization::Find(LuaFramework::TorvelConf::TypeName));
    EXPECT_TRUE(ComponentSerialization::Find(LuaFramework::TorvelConf::TypeName)->FindField("data"));
}

TEST_F(LuaFrameworkBindingTest, TheHoldersFieldsAreProperties) {
    Ref<LuaFramework::RefConf> conf = SceneObject::Create("Conf")->AddComponent<LuaFramework::RefConf>();
    SetGlobal("conf", conf);
    // The sum reads x back through the binding before y is written: 3 + 4 = 7, which C++ then sees
    // in the field.
    ASSERT_EQ(Run("conf.x = 3; conf.y = conf.x + 4"), "");
    EXPECT_EQ(conf->y, 7);
    EXPECT_EQ(Result("return tostring(conf.sprite)"), "nil");
}

TEST_F(LuaFrameworkBindingTest, ScriptsOrderSortingGroupsAndAddTheEmojiFilter) {
    std::vector<Ref<Rendering::SortingGroup>> groups;
    // The heights are out of order on purpose, so that neither the order of insertion nor its
    // reverse gives the right result.
    for (float y : {3.0f, 1.0f, 2.0f}) {
        Ref<SceneObject> object = SceneObject::Create("Group");
        object->transform()->set_position({0, y, 0});
        groups.push_back(object->AddComponent<Rendering::SortingGroup>());
    }
    Ref<LuaFramework::SortingGroupsOrder> orderer =
        SceneObject::Create("Orderer")->AddComponent<LuaFramework::SortingGroupsOrder>();
    SetGlobal("orderer", orderer);
    for (size_t i = 0; i < groups.size(); ++i) {
        LuaInterface::LuaPush(L, groups[i]);
        lua_setglobal(L, ("g" + std::to_string(i)).c_str());
    }
    // The Lua table arrives as a list of groups and 100 is the lowest order given out. Numbering
    // goes from the highest y down: y 3 gets 100, y 2 gets 101 and y 1 gets 102.
    ASSERT_EQ(Run("orderer:AddSortingGroups(100, {g0, g1, g2}) orderer:UpdateByYAxis()"), "");
    EXPECT_EQ(groups[0]->sortingOrder(), 100);
    EXPECT_EQ(groups[1]->sortingOrder(), 102);
    EXPECT_EQ(groups[2]->sortingOrder(), 101);
    // The class can be named by scripts but has no New, so it cannot be constructed from Lua.
    EXPECT_EQ(Result("return tostring(LuaFramework.EmojiFilter ~= nil and LuaFramework.EmojiFilter.New == nil)"),
              "true");
}

TEST_F(LuaFrameworkBindingTest, ScriptsSeeTheClipComponentsExportTableOnly) {
    // A name that is not exported reads as nil. The test for Assets being nil comes first because
    // indexing a nil global would raise an error.
    EXPECT_EQ(Result("local f = LuaFramework return tostring(f.ViewRectClipWatcher) .. tostring(f.SortingOrderBase) "
                     ".. tostring(f.CanvasSortingOrderForNewbie) .. tostring(f.GroupSortingOrder) "
                     ".. tostring(Assets == nil or Assets.Scripts == nil)"),
              "nilnilnilniltrue");
    EXPECT_EQ(Result("local f = LuaFramework return tostring(f.AdditiveClipBase ~= nil and f.GraphicAddtiveClip ~= nil "
                     "and f.RendererAdditiveClip ~= nil and f.GroupClip ~= nil)"),
              "true");

    Ref<SceneObject> container = SceneObject::Create("Container");
    Ref<RectTransform> rect = container->AddComponent<RectTransform>();
    // Centred on the origin, 60 by 40 gives the bounds -30, -20, 30, 20 expected below.
    rect->set_sizeDelta({60, 40});
    Ref<SceneObject> item = SceneObject::Create("Item");
    item->AddComponent<UI::Image>();
    Ref<LuaFramework::GraphicAddtiveClip> clip = item->AddComponent<LuaFramework::GraphicAddtiveClip>();
    SetGlobal("clip", clip);
    SetGlobal("container", container);
    SetGlobal("rect", rect);
    // The snippet fetches CloneMaterial anew on each run, so it reads the material in use after
    // the change before it.
    const std::string read = "local m = clip.CloneMaterial return m:GetFloat('_MinX') .. ' ' .. m:GetFloat('_MinY') .. "
                             "' ' .. m:GetFloat('_MaxX') .. ' ' .. m:GetFloat('_MaxY')";
    // Until a container is set the bounds are wide open, at 100000 each way.
    EXPECT_EQ(Result(read), "-100000 -100000 100000 100000");
    ASSERT_EQ(Run("clip:SetTargetClipRect(container)"), "");
    EXPECT_EQ(Result(read), "-30 -20 30 20");
    // The nil drops the container given as an object, so the same bounds afterwards must come from
    // the transform.
    ASSERT_EQ(Run("clip:SetTargetClipRect(nil) clip:SetTargetClipRect(rect)"), "") << "a transform names its object";
    EXPECT_EQ(Result(read), "-30 -20 30 20");
    // The item has no parent, so the reset finds no mask to clip by and the bounds return to the
    // open values.
    ASSERT_EQ(Run("clip.PreferScrollRect = false clip.enableRectMaskPadding = false clip:ResetClipRect()"), "");
    // In C++ one setting is read through a method and the other is a plain field; scripts write
    // both as properties.
    EXPECT_FALSE(clip->PreferScrollRect());
    EXPECT_FALSE(clip->enableRectMaskPadding);
    EXPECT_EQ(Result(read), "-100000 -100000 100000 100000") << "no mask above: no container";
    // The arguments are min x, min y, max x and max y, in the order the snippet reads them.
    ASSERT_EQ(Run("clip:SetClip(1, 2, 3, 4)"), "");
    EXPECT_EQ(Result(read), "1 2 3 4");

    Ref<SceneObject> effect = SceneObject::Create("Effect");
    Ref<MeshRenderer> mesh = effect->AddComponent<MeshRenderer>();
    mesh->set_sharedMaterial(Object::Create<Material>(std::string("Custom/Effect")));
    Ref<LuaFramework::RendererAdditiveClip> rendererClip = effect->AddComponent<LuaFramework::RendererAdditiveClip>();
    Ref<LuaFramework::GroupClip> group = SceneObject::Create("Group")->AddComponent<LuaFramework::GroupClip>();
    Ref<MeshRenderer> member = SceneObject::Create("Member")->AddComponent<MeshRenderer>();
    // The member sits below the group in the hierarchy, which is how the group comes to reach its
    // renderer.
    member->transform()->SetParent(group->transform(), false);
    member->set_sharedMaterial(Object::Create<Material>(std::string("Custom/Member")));
    SetGlobal("rclip", rendererClip);
    SetGlobal("group", group);
    // The renderer has one material, so there is one clone, at index 0 of a host array. _MaxY is
    // the fourth argument, 8.
    EXPECT_EQ(Result("rclip:SetClip(5, 6, 7, 8) return tostring(rclip.Renderer ~= nil) .. ' ' .. "
                     "rclip.CloneMaterials.Length .. ' ' .. rclip.CloneMaterials[0]:GetFloat('_MaxY')"),
              "true 1 8");
    ASSERT_EQ(Run("group:SetClip(1, 2, 3, 4) group:UpdateRenderers()"), "");
    // The member's shared material now carries the group's bounds; _MaxX is the third argument, 3.
    EXPECT_EQ(member->sharedMaterial()->GetFloat("_MaxX"), 3);
    ASSERT_EQ(Run("group:ResetAll()"), "");
    // The open bound is 10000 for a group, not the 100000 seen on the graphic clip above.
    EXPECT_EQ(member->sharedMaterial()->GetFloat("_MaxX"), 10000);
    EXPECT_NE(Run("clip:SetClip(1, 2)"), "") << "a wrong count is a Lua error";
}

} // namespace

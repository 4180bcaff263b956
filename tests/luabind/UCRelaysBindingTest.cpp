// The relays through a real Lua state: a script wires drag, click,
// long-press, card and collision callbacks; scripted pointer input and
// physics steps drive them and the script's log shows each event once, in
// order. Also the casts' results and out values, and Collider2Dable's
// functions, direct calls and their release, in order, on destruction.

#include "BindingTestSupport.h"

#include "kiln/engine/ui/UITestSupport.h"
#include "support/ScriptedPointer.h"

#include "ui/button/LongPressButton.h"
#include "ui/clickable/ClickHandler.h"
#include "ui/clickable/MouseClickable.h"
#include "ui/collisionable/Collider2Dable.h"
#include "ui/collisionable/LayerCollisionable.h"
#include "ui/collisionable/LayerTriggerable.h"
#include "ui/dragable/Dragable.h"
#include "ui/dragable/Ray2DDragable.h"
#include "ui/hero/CardDragable.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/StandaloneInputModule.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

namespace {

// Gives each test a fresh scene with an event system and a raycasting canvas, so that scripted
// pointer input reaches UI components by the normal route. The collision maps and UI state are
// static and outlive a test, hence the clearing both before set-up and after the test.
class UCRelaysBindingTest : public BindingTests::BindingTest {
protected:
    UCRelaysBindingTest() : frames(0.1f), pointer(frames) {
        // The clearing comes before any object is made, so what an earlier test left behind cannot
        // mix with the event system and canvas created below.
        KilnTests::ResetUIState();
        UC::Collisionable::LayerCollisionable::Map().Clear();
        UC::Collisionable::LayerTriggerable::ResetForTests();
        Ref<SceneObject> system = SceneObject::Create("EventSystem");
        system->AddComponent<EventSystems::EventSystem>();
        system->AddComponent<EventSystems::StandaloneInputModule>();
        canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        canvas->gameObject()->AddComponent<UI::GraphicRaycaster>();
    }
    ~UCRelaysBindingTest() override {
        UC::Collisionable::LayerCollisionable::Map().Clear();
        UC::Collisionable::LayerTriggerable::ResetForTests();
        KilnTests::ResetUIState();
    }
    // Makes a rectangle the pointer can hit: the UI::Image is the graphic that the canvas's
    // raycaster finds. Without a parent it goes directly under the canvas. The world position is
    // set after parenting, so at means the same point whatever the parent is, and matches the
    // coordinates given to the pointer.
    Ref<SceneObject> Image(const std::string& name, Vector2 at, Vector2 size, Ref<SceneObject> parent = nullptr) {
        Ref<SceneObject> object = SceneObject::Create(name);
        Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        rect->SetParent((parent ? parent : canvas->gameObject())->transform(), false);
        rect->set_sizeDelta(size);
        rect->set_position(Vector3(at.x, at.y, 0));
        object->AddComponent<UI::Image>();
        return object;
    }
    // Makes a circle of radius 0.5 that keeps its velocity, since gravity is switched off. That
    // lets the tests work out the moment of contact from distance and speed alone.
    Ref<Rigidbody2D> Ball(const std::string& name, Vector2 at, Vector2 velocity) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->transform()->set_position(Vector3(at.x, at.y, 0));
        object->AddComponent<CircleCollider2D>()->set_radius(0.5f);
        Ref<Rigidbody2D> body = object->AddComponent<Rigidbody2D>();
        body->set_gravityScale(0.0f);
        body->set_velocity(velocity);
        return body;
    }

    // Declared before pointer, because members are built in declaration order and pointer's
    // constructor is given frames.
    FrameDriver frames;
    KilnTests::ScriptedPointer pointer;
    Ref<Canvas> canvas;
};

// Needs the globals pad, mouse, long and card to be set before it runs. The helper add is local to
// this chunk, so scripts run later append to the global log themselves.
constexpr const char* kScript = R"(
    log = {}
    local function add(text) log[#log + 1] = text end
    pad.OnBegin:AddListener(function(x, y) add(string.format("drag.begin %d,%d", x, y)) end)
    pad.OnEnd:AddListener(function(x, y) add(string.format("drag.end %d,%d", x, y)) end)
    mouse.OnMouseDown:AddListener(function(x, y, hit) add("mouse.down " .. tostring(hit ~= nil)) end)
    long.LongPressDuration = 0.5
    long.onLongPress:AddListener(function() add("long") end)
    card.onClicked = function() add("card.tap") end
    card.onDragBegin = function(p) add(string.format("card.lift %d,%d", p.x, p.y)) end
)";

TEST_F(UCRelaysBindingTest, AScriptHearsEachEventOnceInOrder) {
    SetGlobal("pad", Image("Pad", {200, 300}, {200, 200})->AddComponent<UC::Dragable::Dragable>());
    SetGlobal("mouse", SceneObject::Create("Poller")->AddComponent<UC::Clickable::MouseClickable>());
    SetGlobal("long", Image("Long", {550, 300}, {150, 80})->AddComponent<UC::LongPressButton>());
    // The card sits inside a scroll view's content, so a press on it has to be told apart as a tap
    // or a lift within a scrolling parent.
    Ref<SceneObject> view = Image("View", {375, 1000}, {600, 200});
    Ref<SceneObject> content = SceneObject::Create("Content");
    content->AddComponent<RectTransform>()->SetParent(view->transform(), false);
    view->AddComponent<UI::ScrollRect>()->set_content(content->GetComponent<RectTransform>());
    SetGlobal("card", Image("Card", {375, 1000}, {100, 150}, content)->AddComponent<Hero::CardDragable>());
    frames.Step();
    ASSERT_EQ(Run(kScript), "");

    // The 60 units are covered in three moves of 20, so the drag begins at the first move, x =
    // 220, and not at the press point, x = 200.
    pointer.Drag({200, 300}, {260, 300}, 3);
    // Five frames of 0.1 s make up the 0.5 s that the script set as LongPressDuration, so the
    // callback comes while the pointer is still down.
    pointer.Press({550, 300});
    frames.Step(5);
    pointer.Release();
    // A quick click gives card.tap. The second press is held for six frames, 0.6 s, without
    // moving, and gives card.lift at the press point with no tap after the release.
    pointer.Click({375, 1000});
    pointer.Press({375, 1000});
    frames.Step(6);
    pointer.Release();

    // The balls are made after the pointer steps so that those frames do not move them. Their
    // centres are 4 apart and their radii take up 1, which leaves a gap of 3 closing at 10 per
    // second: they touch after about 0.3 s, well within the second stepped below.
    Ref<Rigidbody2D> a = Ball("a", {-2, 0}, {5, 0});
    Ref<Rigidbody2D> b = Ball("b", {2, 0}, {-5, 0});
    SetGlobal("a", a->gameObject()->AddComponent<UC::Collisionable::LayerCollisionable>());
    SetGlobal("b", b->gameObject()->AddComponent<UC::Collisionable::LayerCollisionable>());
    // Only a has a listener, so one contact gives one entry. The 7 set on b shows that the
    // listener receives the other ball's relay and not its own.
    ASSERT_EQ(Run("a.OnCollisionEnter:AddListener(function(other) log[#log + 1] = 'hit ' .. other.Param1 end) "
                  "b.Param1 = 7"),
              "");
    frames.StepSeconds(1.0);

    // The four mouse.down entries match the four presses: the drag, the long press, the click and
    // the held press. Each comes before whatever its press led to.
    EXPECT_EQ(Result("return table.concat(log, ' | ')"),
              "mouse.down true | drag.begin 220,300 | drag.end 260,300 | mouse.down true | long | "
              "mouse.down true | card.tap | mouse.down true | card.lift 375,1000 | hit 7");
}

// Each nil in the calls fills the place of an out parameter, whose value comes back after the
// boolean result. The wall is centred on x = 5 and is 1 wide, so its near face lies at 4.5, and
// that is where the casts must land.
TEST_F(UCRelaysBindingTest, CastsReturnTheResultThenTheOutValues) {
    Ref<SceneObject> self = SceneObject::Create("self");
    self->AddComponent<CircleCollider2D>()->set_radius(0.5f);
    SetGlobal("relay", self->AddComponent<UC::Collisionable::LayerTriggerable>());
    Ref<SceneObject> wall = SceneObject::Create("wall");
    wall->transform()->set_position(Vector3(5, 0, 0));
    wall->AddComponent<BoxCollider2D>()->set_size({1, 10});
    // The 3 marks the wall's relay, so reading it through info.Target proves which object the cast
    // reported.
    wall->AddComponent<UC::Collisionable::LayerTriggerable>()->Param1 = 3;
    // The face looks back towards the relay, so a cast along (1, 0) gives -1 for ReflectX.
    EXPECT_EQ(Result("local ok, info = relay:TryCast(1, 0, nil) "
                     "return tostring(ok) .. ' ' .. info.Target.Param1 .. ' ' .. info.ReflectX"),
              "true 3 -1");
    // A second nil picks the overload that returns a count and an array. The array is indexed from
    // 0, as in C++, and not from 1 as a Lua table would be.
    EXPECT_EQ(Result("local ok, n, infos = relay:TryCast(1, 0, nil, nil) "
                     "return tostring(ok) .. ' ' .. n .. ' ' .. infos[0].PointX"),
              "true 1 4.5");
    // With nothing found, the count is 0 and the array comes back as nil, so a script must test
    // the result before indexing it.
    EXPECT_EQ(Result("local ok, n, infos = relay:TryCastAll(0, 0, -1, 0, nil, nil) "
                     "return tostring(ok) .. ' ' .. n .. ' ' .. tostring(infos)"),
              "false 0 nil");
    // Called with a dot on the class table, this form needs no relay. Writing 2 to a CastInfo made
    // by the script leaves the returned record at 4.5, so the two are separate objects.
    EXPECT_EQ(Result("local ok, info = UC.Collisionable.LayerTriggerable.TryCircleCast(1.5, 0, 1, 0, 0.5, -1, nil) "
                     "local mine = UC.Collisionable.LayerTriggerable.CastInfo.New() mine.PointX = 2 "
                     "return tostring(ok) .. ' ' .. info.PointX .. ' ' .. mine.PointX"),
              "true 4.5 2");
}

TEST_F(UCRelaysBindingTest, Collider2DableCallsItsFunctionsAndTakesDirectCalls) {
    // The class is required by name before the relay is handed to the script, which then assigns
    // and calls its members.
    ASSERT_EQ(Run("require 'UC.Collisionable.Collider2Dable'"), "");
    Ref<Rigidbody2D> mover = Ball("mover", {0, 0}, {5, 0});
    Ref<UC::Collisionable::Collider2Dable> relay = mover->gameObject()->AddComponent<UC::Collisionable::Collider2Dable>();
    Ref<SceneObject> wall = SceneObject::Create("wall");
    wall->transform()->set_position(Vector3(3, 0, 0));
    wall->AddComponent<BoxCollider2D>()->set_size({1, 10});
    SetGlobal("relay", relay);
    SetGlobal("wallCollider", wall->GetComponent<BoxCollider2D>());
    // These are plain function fields set by assignment, unlike the listener lists that the layer
    // relays use.
    ASSERT_EQ(Run("seen = {} "
                  "relay.OnCollisionEnter = function(c) seen[#seen + 1] = 'enter ' .. c.contactCount end "
                  "relay.OnTriggerEnter = function(other) seen[#seen + 1] = 'trigger ' .. tostring(other ~= nil) end"),
              "");
    // The circle's edge starts at 0.5 and the wall's face is at 2.5, so at 5 per second they meet
    // after 0.4 s, inside this second.
    frames.StepSeconds(1.0);
    // The same handlers can be called by a script. A Collision2D made with New has no contacts, so
    // this call logs "enter 0" where the physics step logged "enter 1".
    ASSERT_EQ(Run("relay:OnTriggerEnter2D(wallCollider) "
                  "relay:OnCollisionEnter2D(KilnEngine.Collision2D.New())"),
              "");
    EXPECT_EQ(Result("return table.concat(seen, ' | ')"), "enter 1 | trigger true | enter 0");
}

TEST_F(UCRelaysBindingTest, Collider2DableLetsGoOfEveryFunctionWhenDestroyed) {
    ASSERT_EQ(Run("require 'UC.Collisionable.Collider2Dable'"), "");
    Ref<SceneObject> object = SceneObject::Create("relay");
    Ref<UC::Collisionable::Collider2Dable> relay = object->AddComponent<UC::Collisionable::Collider2Dable>();
    Ref<SceneObject> wall = SceneObject::Create("wall");
    wall->AddComponent<BoxCollider2D>();
    SetGlobal("relay", relay);
    SetGlobal("wallCollider", wall->GetComponent<BoxCollider2D>());
    ASSERT_EQ(Run("calls = 0"), "");
    // Counted after the globals are set, so that the growth measured next comes from assigning the
    // functions and not from the set-up.
    const size_t before = state->LiveReferenceCount();
    ASSERT_EQ(Run("for _, name in ipairs({'OnCollisionEnter', 'OnCollisionExit', 'OnCollisionStay', "
                  "'OnTriggerEnter', 'OnTriggerStay', 'OnTriggerExit'}) do "
                  "relay[name] = function() calls = calls + 1 end end"),
              "");
    ASSERT_GE(state->LiveReferenceCount(), before + 6) << "each function is held";
    // Calling one handler shows that the held functions really run; exactly one of the six is
    // bound to it, so calls becomes 1.
    ASSERT_EQ(Run("relay:OnTriggerEnter2D(wallCollider)"), "");
    ASSERT_EQ(Result("return calls"), "1");

    // The registry hands freed references out again last-freed first, which
    // shows the order they were let go of.
    std::vector<int> held;
    // The reference numbers have to be read while the component still lives. They are listed in
    // the order the release is expected to follow.
    for (const UC::Collisionable::Collider2Dable::Function* function :
         {&relay->OnCollisionEnter, &relay->OnCollisionExit, &relay->OnCollisionStay, &relay->OnTriggerEnter,
          &relay->OnTriggerStay, &relay->OnTriggerExit})
        held.push_back((*function)->GetReference());

    Object::DestroyImmediate(object);

    EXPECT_EQ(state->LiveReferenceCount(), before) << "all six functions are let go of";
    std::vector<std::shared_ptr<LuaInterface::LuaFunction>> fresh;
    std::vector<int> reused;
    // Each new function is kept in fresh, so its reference stays taken and the next turn has to
    // receive another one. If 1, 2 and 3 were freed in that order, the new functions would get 3,
    // 2 and 1.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(Run("probe = function() end"), "");
        lua_getglobal(L, "probe");
        fresh.push_back(state->ToLuaFunction(-1));
        lua_pop(L, 1);
        reused.push_back(fresh.back()->GetReference());
    }
    // Hence the comparison with held read backwards: the reference let go of last is the first to
    // be used again. A release in any other order would change the sequence.
    EXPECT_EQ(reused, std::vector<int>(held.rbegin(), held.rend()))
        << "collision enter, exit, stay, then trigger enter, stay, exit";
}

TEST_F(UCRelaysBindingTest, AScriptHearsThePointerRecordOfClicksAndRayDrags) {
    // Sets up an orthographic camera tagged as the main one, ten units in front of the z = 0 plane
    // on which the objects lie.
    Ref<SceneObject> eye = SceneObject::Create("Eye");
    eye->set_tag(Camera::MainCameraTag);
    eye->transform()->set_position(Vector3(0, 0, -10));
    eye->AddComponent<Camera>()->set_orthographic(true);
    SetGlobal("button", Image("Button", {200, 300}, {120, 80})->AddComponent<UC::Click::ClickHandler>());
    SetGlobal("ray", Image("Ray", {500, 300}, {200, 200})->AddComponent<UC::Dragable::Ray2DDragable>());
    frames.Step();
    // The click script stores its record in kept, so that it can be read again once the callback
    // has returned. Testing e.dragging against nil checks that the member can be reached, whatever
    // its value.
    ASSERT_EQ(Run(R"(
        log = {}
        button.onClick = function(e) log[#log + 1] = 'click ' .. e.clickCount; kept = e end
        button.onClickUp = function(e) log[#log + 1] = 'up' end
        ray.OnBegin:AddListener(function(x, y, e) log[#log + 1] = 'begin ' .. tostring(e ~= nil) end)
        ray.OnEnd:AddListener(function(x, y, e) log[#log + 1] = 'end ' .. tostring(e.dragging ~= nil) end)
    )"),
              "");
    pointer.Click({200, 300});
    pointer.Drag({500, 300}, {560, 300}, 3);
    // The log puts "up" before "click 1" because the release is reported before the click it
    // completes.
    EXPECT_EQ(Result("return table.concat(log, ' | ')"), "up | click 1 | begin true | end true");
    EXPECT_EQ(Result("return kept.clickCount"), "1") << "the script's copy outlives the event";
}

} // namespace

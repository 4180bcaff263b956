/*
 * Plays mouse and touch gestures on logging targets and compares the handler calls, joined into
 * one string, with the expected order. The pointer helper runs the event system frame by frame,
 * the loggers add an entry for each call, and Take() returns what was logged since the last Take()
 * and empties the log. A test therefore has to call Take() after its set-up moves, or their enters
 * and exits show up in the next comparison. The last test calls ExecuteEvents directly, without a
 * pointer.
 */
#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/Object.h"

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using namespace KilnTests;

namespace {

constexpr Vector2 kCentre{375.0f, 667.0f};

// One gesture and the log expected from each of its three phases. An empty phase string means that
// no handler may run.
struct SequenceCase {
    const char* name;
    int threshold;
    std::vector<Vector2> moves; // offsets from the press, one frame each
    std::string pressPhase;
    std::string movePhase;
    std::string releasePhase;
};

class PointerSequenceTest : public EventTest {};

TEST_F(PointerSequenceTest, PressMoveReleaseSendsTheHandlersInOrder) {
    // The jitter case ends at (6, 5), about 7.8 px from the press and so under 10. In the next
    // case 5 px is too little, 12 px sends begin and drag in the same frame, and 20 px sends a
    // second drag. A drag released over its own target still clicks, and the target also receives
    // the drop; released outside, it gets neither.
    const std::vector<SequenceCase> cases = {
        {"tap in place", 10, {}, "t.down t.init", "", "t.up t.click"},
        {"jitter under the threshold", 10, {{4, 0}, {6, 5}}, "t.down t.init", "", "t.up t.click"},
        {"drag within the target", 10, {{5, 0}, {12, 0}, {20, 0}}, "t.down t.init", "t.begin t.drag t.drag",
         "t.up t.click t.drop t.end"},
        {"no threshold drags at once", 0, {{1, 0}}, "t.down t.init", "t.begin t.drag",
         "t.up t.click t.drop t.end"},
        {"drag out and release outside", 10, {{30, 0}, {200, 0}}, "t.down t.init", "t.begin t.drag t.exit t.drag",
         "t.up t.end"},
    };
    Ref<SceneObject> target = Target("t", kCentre);
    Log(target, "t");
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        eventSystem->set_pixelDragThreshold(c.threshold);
        // Hovering first keeps the enter out of the press phase.
        pointer.MoveTo(kCentre);
        EXPECT_EQ(Take(), "t.enter");
        pointer.Press(kCentre);
        EXPECT_EQ(Take(), c.pressPhase);
        for (const Vector2& move : c.moves) pointer.MoveTo(kCentre + move);
        EXPECT_EQ(Take(), c.movePhase);
        pointer.Release();
        EXPECT_EQ(Take(), c.releasePhase);
        // Leaves the target so that the next case starts with a fresh enter; the exit this may log
        // is thrown away.
        pointer.MoveTo({10, 10});
        Take();
    }
}

TEST_F(PointerSequenceTest, ADragBeginningOnAnotherObjectReleasesThePressAndCancelsTheClick) {
    Ref<SceneObject> list = Target("list", kCentre, {400, 400});
    Ref<SceneObject> item = Target("item", kCentre, {100, 100}, list);
    Ref<PointerLog> listLog = Log(list, "list");
    Ref<PointerLog> itemLog = Log(item, "item");
    // The item takes presses and clicks only; drags go to the list.
    Object::Destroy(itemLog);
    // Destroy needs a frame to take effect. Without it the item's logger could still answer the
    // press and the drag itself.
    frames.Step();
    class PressOnly : public MonoBehaviour, public IPointerDownHandler, public IPointerUpHandler,
                      public IPointerClickHandler {
    public:
        // The log is borrowed from the fixture, so these calls land in order among those of the
        // list's logger.
        explicit PressOnly(HookLog* log) : m_Log(log) {}
        void OnPointerDown(PointerEventData&) override { m_Log->Add("item.down"); }
        void OnPointerUp(PointerEventData&) override { m_Log->Add("item.up"); }
        void OnPointerClick(PointerEventData&) override { m_Log->Add("item.click"); }

    private:
        HookLog* m_Log;
    };
    item->AddComponent<PressOnly>(&log);
    pointer.MoveTo(kCentre);
    Take();
    pointer.Press(kCentre);
    // Press and drag handlers are looked up separately, each from the item upwards. The item takes
    // the down, while the list is the nearest drag handler and gets the init.
    EXPECT_EQ(Take(), "item.down list.init");
    // At 15 px the pointer is still over the item, which reaches 50 px from the centre, so the
    // early up comes from the drag and not from leaving the item.
    pointer.MoveTo(kCentre + Vector2(0, 15));
    EXPECT_EQ(Take(), "list.begin item.up list.drag") << "the press is released as the drag starts";
    pointer.Release();
    EXPECT_EQ(Take(), "list.drop list.end") << "no second pointer-up and no click after the drag";
}

// L covers x 225 to 325 and R 425 to 525, so the centre at 375 is over the bare panel between
// them. Enters run from the child up to the parent.
TEST_F(PointerSequenceTest, EnterAndExitStopAtTheCommonParent) {
    Ref<SceneObject> panel = Target("P", kCentre, {400, 200});
    Ref<SceneObject> left = Target("L", kCentre - Vector2(100, 0), {100, 100}, panel);
    Ref<SceneObject> right = Target("R", kCentre + Vector2(100, 0), {100, 100}, panel);
    Log(panel, "P");
    Log(left, "L");
    Log(right, "R");
    pointer.MoveTo(kCentre - Vector2(100, 0));
    EXPECT_EQ(Take(), "L.enter P.enter");
    pointer.MoveTo(kCentre + Vector2(100, 0));
    EXPECT_EQ(Take(), "L.exit R.enter") << "the panel stays entered";
    pointer.MoveTo(kCentre);
    EXPECT_EQ(Take(), "R.exit");
    pointer.MoveTo({10, 10});
    EXPECT_EQ(Take(), "P.exit");
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
    pointer.MoveTo(kCentre);
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());
}

TEST_F(PointerSequenceTest, ClicksInQuickSuccessionCountUp) {
    Ref<PointerLog> target = Log(Target("t", kCentre), "t");
    pointer.Click(kCentre);
    EXPECT_EQ(target->lastClickCount, 1);
    pointer.Click(kCentre); // 0.2 s after the first press
    EXPECT_EQ(target->lastClickCount, 2);
    // Five idle frames of 0.1 s stretch the gap between presses from 0.2 s to about 0.7 s.
    frames.Step(5);
    pointer.Click(kCentre);
    EXPECT_EQ(target->lastClickCount, 1) << "a pause starts the count again";
}

TEST_F(PointerSequenceTest, OtherMouseButtonsArePointersOfTheirOwn) {
    Ref<PointerLog> target = Log(Target("t", kCentre), "t");
    std::vector<int> ids;
    // The log doesn't tell buttons apart, so the ids are collected from the event data.
    target->on = [&](PointerLog&, const std::string& event, PointerEventData& data) {
        if (event == "click") ids.push_back(data.pointerId);
    };
    pointer.MoveTo(kCentre);
    Take();
    pointer.set_button(1);
    // Only the press and click handlers run: hovering was already reported by the move, and the
    // right button sends no enter of its own.
    pointer.Click(kCentre);
    EXPECT_EQ(Take(), "t.down t.init t.up t.click");
    pointer.set_button(2);
    pointer.Click(kCentre);
    EXPECT_EQ(ids, (std::vector<int>{StandaloneInputModule::kMouseRightId, StandaloneInputModule::kMouseMiddleId}));
}

// Covers both ways to destroy an object inside its own handler: Destroy, which leaves it in place
// until later, and DestroyImmediate, which removes it while the event is still being sent.
TEST_F(PointerSequenceTest, AHandlerThatDestroysItsObjectEndsTheSequenceForIt) {
    Ref<SceneObject> target = Target("t", kCentre);
    Ref<PointerLog> logger = Log(target, "t");
    logger->on = [](PointerLog& self, const std::string& event, PointerEventData&) {
        if (event == "up") Object::Destroy(self.gameObject());
    };
    pointer.MoveTo(kCentre);
    pointer.Press(kCentre);
    Take();
    pointer.Release();
    EXPECT_EQ(Take(), "t.up") << "no click to an object on its way out";

    Ref<SceneObject> dragged = Target("d", kCentre);
    Ref<PointerLog> draggedLog = Log(dragged, "d");
    draggedLog->on = [](PointerLog& self, const std::string& event, PointerEventData&) {
        // The object goes in the middle of the drag, so the release finds a drag and a press whose
        // target no longer exists.
        if (event == "drag") Object::DestroyImmediate(self.gameObject());
    };
    pointer.MoveTo(kCentre);
    pointer.Press(kCentre);
    pointer.MoveTo(kCentre + Vector2(0, 30));
    pointer.Release();
    const std::string seen = Take();
    // Looks just for the two calls that must not come; what was logged before the object went is
    // not fixed here.
    EXPECT_EQ(seen.find("d.end"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("d.click"), std::string::npos) << seen;
    // A Ref to a destroyed object tests false, although the variable was never reset.
    EXPECT_FALSE(dragged);
}

// The ids 0 and 3 leave a gap, so a touch can't be mistaken for its index. Down, Up and Move take
// effect at the next Frame(), which is how two presses share one frame.
TEST_F(PointerSequenceTest, TouchesArePointersOfTheirOwnAndExitOnRelease) {
    Ref<SceneObject> a = Target("a", kCentre - Vector2(150, 0));
    Ref<SceneObject> b = Target("b", kCentre + Vector2(150, 0));
    Log(a, "a");
    Log(b, "b");
    pointer.Down(0, kCentre - Vector2(150, 0));
    pointer.Down(3, kCentre + Vector2(150, 0));
    pointer.Frame();
    // For a touch the enter comes before the down, since a finger arrives and presses at once.
    EXPECT_EQ(Take(), "a.enter a.down a.init b.enter b.down b.init");
    pointer.Up(3);
    pointer.Frame();
    EXPECT_EQ(Take(), "b.up b.click b.exit");
    // Moves 40 px down, enough to start a drag but still over the target, so the release sends
    // click and drop as well as end.
    pointer.Move(0, kCentre - Vector2(150, 40));
    pointer.Frame();
    EXPECT_EQ(Take(), "a.begin a.drag");
    pointer.Up(0);
    pointer.Frame();
    EXPECT_EQ(Take(), "a.up a.click a.drop a.end a.exit");
}

TEST_F(PointerSequenceTest, ExecuteHierarchyStopsAtTheFirstHandlerAndSkipsDisabledOnes) {
    Ref<SceneObject> parent = Make("parent");
    Ref<SceneObject> child = Make("child", parent);
    Ref<PointerLog> parentLog = Log(parent, "parent");
    Ref<PointerLog> childLog = Log(child, "child");
    PointerEventData data(eventSystem.Get());
    EXPECT_TRUE(ExecuteEvents::ExecuteHierarchy(child, data, ExecuteEvents::pointerClickHandler) == child);
    // A disabled component doesn't count as a handler, so the search goes on to the parent.
    childLog->set_enabled(false);
    EXPECT_TRUE(ExecuteEvents::ExecuteHierarchy(child, data, ExecuteEvents::pointerClickHandler) == parent);
    // Looks the handler up without calling it, so the log below holds two clicks and not three.
    EXPECT_TRUE(ExecuteEvents::GetEventHandler<IPointerClickHandler>(child) == parent);
    EXPECT_EQ(Take(), "child.click parent.click");

    BaseEventData plain(eventSystem.Get());
    // A click handler needs PointerEventData. The plain data is reported as an error in the
    // captured log, and the return value still says that a handler was found.
    EXPECT_TRUE(ExecuteEvents::Execute(parent, plain, ExecuteEvents::pointerClickHandler))
        << "the handler was there, though its call failed";
    EXPECT_TRUE(capture.Contains("Invalid type of event data"));
}

} // namespace

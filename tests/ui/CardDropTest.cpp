/*
 * Drives a card with a simulated pointer and checks which callbacks arrive and in what order. The
 * fixture places the card inside a scrolling view, and both the card's callbacks and the view's
 * overrides write to one shared log, so a joined string shows who received which part of a
 * gesture. Tests press, let time pass, move and release, often clearing the log between phases so
 * that a comparison covers just the latest one. The last test leaves the card alone and checks
 * plain drag and drop.
 */
#include "RelayTestSupport.h"

#include "ui/dragable/Dragable.h"
#include "ui/dropable/Drop.h"
#include "ui/dropable/Dropable.h"
#include "ui/hero/CardDragable.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

namespace RelayTests {
namespace {

using Hero::CardDragable;
using UC::Dropable::Drop;

// A scroll view that logs the drags it is handed.
class SpyScrollRect : public UI::ScrollRect {
public:
    explicit SpyScrollRect(KilnTests::HookLog* log) : m_Log(log) {}
    // Logs before calling the base, so the entry stands ahead of anything the base handler causes.
    // The base still runs, which keeps the view's normal behaviour.
    void OnBeginDrag(PointerEventData& d) override {
        m_Log->Add("view.begin");
        ScrollRect::OnBeginDrag(d);
    }
    void OnDrag(PointerEventData& d) override {
        m_Log->Add("view.drag");
        ScrollRect::OnDrag(d);
    }
    void OnEndDrag(PointerEventData& d) override {
        m_Log->Add("view.end");
        ScrollRect::OnEndDrag(d);
    }

private:
    KilnTests::HookLog* m_Log;
};

class CardDropTest : public RelayTest {
protected:
    CardDropTest() {
        Ref<SceneObject> view = Target("View", {375, 667}, {700, 300});
        // The content is twice as wide as its view, 1400 against 700, which leaves room for a
        // horizontal swipe.
        Ref<SceneObject> content = MakeRect("Content", view, {1400, 300});
        Ref<SpyScrollRect> scroll = view->AddComponent<SpyScrollRect>(&log);
        scroll->set_content(content->GetComponent<RectTransform>());
        Ref<SceneObject> cardObject = Target("Card", {375, 667}, {100, 150}, content);
        card = cardObject->AddComponent<CardDragable>();
        card->onClicked = System::Action<>([this] { log.Add("clicked"); });
        card->onDragBegin = System::Action<Vector2>([this](Vector2 p) { log.Add("lift" + Text(p)); });
        card->onDragging = CardDragable::DropCallback([this](Vector2 p, Ref<Drop> drop) {
            log.Add("dragging" + Text(p) + Name(drop));
        });
        card->onDragEnd = CardDragable::DropCallback([this](Vector2 p, Ref<Drop> drop) {
            log.Add("end" + Text(p) + Name(drop));
        });
        // One frame passes and the log is emptied, so nothing from setup shows up in the exact
        // comparisons.
        frames.Step();
        log.Clear();
    }
    static std::string Text(Vector2 p) {
        return "(" + std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y))) + ")";
    }
    // The leading colon lets the name follow the point directly, as in "end(375,1000):Upper"; a
    // null drop becomes ":nil".
    static std::string Name(const Ref<Drop>& drop) { return drop ? ":" + drop->name() : ":nil"; }
    Ref<SceneObject> DropTarget(const std::string& name, Vector2 at) {
        Ref<SceneObject> target = Target(name, at, {120, 120});
        target->AddComponent<Drop>();
        return target;
    }
    Ref<CardDragable> card;
};

TEST_F(CardDropTest, AHeldPressLiftsBeforeAnyMovementAndReportsDraggingThen) {
    EXPECT_EQ(card->scrollRect->name(), "View") << "found among the parents";
    pointer.Press({375, 667});
    // Time alone causes the lift: nothing yet at 0.35 s, lifted by 0.55 s, so the hold time lies
    // between the two.
    frames.StepSeconds(0.35);
    EXPECT_EQ(log.Joined(), "");
    frames.StepSeconds(0.2);
    EXPECT_EQ(log.Joined(), "lift(375,667)");
    log.Clear();
    pointer.MoveTo({375, 700});
    EXPECT_EQ(log.Joined(), "view.begin dragging(375,700):nil") << "the view gets the begin, none of the drags";
    log.Clear();
    pointer.Release();
    // The card's end comes first. The view had a begin, so it also gets its matching end.
    EXPECT_EQ(log.Joined(), "end(375,700):nil view.end");
}

TEST_F(CardDropTest, ASwipeScrollsAndNeverLiftsThatPress) {
    pointer.Press({375, 667});
    pointer.MoveTo({400, 667});
    // A full second is well past the hold time, so only the earlier movement can have prevented
    // the lift.
    frames.StepSeconds(1.0);
    pointer.Release();
    // A lift entry carries its point, so both the press point and the point swiped to are ruled
    // out.
    EXPECT_EQ(log.Count("lift(375,667)") + log.Count("lift(400,667)"), 0u);
    EXPECT_EQ(log.Count("view.begin"), 1u);
    EXPECT_GE(log.Count("view.drag"), 1u);
    EXPECT_EQ(log.Count("clicked"), 0u);
    EXPECT_EQ(log.Count("view.end"), 1u);
}

TEST_F(CardDropTest, ASmallRecognisedDragStillTaps) {
    pointer.Press({375, 667});
    pointer.MoveTo({387, 667}, 3); // the drag begins at 12 px, 4 px after it
    pointer.Release();
    EXPECT_EQ(log.Joined(), "view.begin view.drag clicked view.end");
}

TEST_F(CardDropTest, ALiftedReleaseOverStackedTargetsReportsTheTopOneOnce) {
    DropTarget("Lower", {375, 1000});
    // Created last at the same spot, so it lies over Lower.
    DropTarget("Upper", {375, 1000});
    pointer.Press({375, 667});
    frames.StepSeconds(0.6);
    pointer.MoveTo({375, 1000}, 2);
    log.Clear();
    pointer.Release();
    EXPECT_EQ(log.Joined(), "end(375,1000):Upper view.end");
}

TEST_F(CardDropTest, FocusLossEndsALiftedCardWithoutTarget) {
    DropTarget("Under", {375, 1000});
    pointer.Press({375, 667});
    frames.StepSeconds(0.6);
    pointer.MoveTo({375, 1000});
    log.Clear();
    Application::RaiseFocus(false);
    // Under lies right below the pointer, yet the end names no target: losing focus cancels the
    // drag instead of dropping.
    EXPECT_EQ(log.Joined(), "end(375,1000):nil");
    EXPECT_FALSE(card->isInDragState());
    log.Clear();
    Application::RaiseFocus(true);
    pointer.Release();
    // The release after focus returns must not end the card again, with or without a target.
    // Counting leaves other entries, such as the view's, out of the check.
    EXPECT_EQ(log.Count("end(375,1000):nil"), 0u);
    EXPECT_EQ(log.Count("end(375,1000):Under"), 0u);
}

TEST_F(CardDropTest, DropableRaisesOncePerTargetInRaycastOrder) {
    Ref<SceneObject> source = Target("Source", {100, 200}, {100, 100});
    source->AddComponent<UC::Dragable::Dragable>();
    DropTarget("First", {600, 200});
    DropTarget("Second", {600, 200});
    Ref<SceneObject> top = DropTarget("Third", {600, 200});
    // Only the top target has a Dropable, yet its event is raised for all three stacked targets,
    // topmost first.
    Ref<UC::Dropable::Dropable> dropable = top->AddComponent<UC::Dropable::Dropable>();
    dropable->Drop()->AddListener(UC::Dropable::Dropable::DropEvent::Listener(
        [this](Ref<SceneObject> target) { log.Add("drop:" + target->name()); }));
    pointer.Drag({100, 200}, {600, 200}, 4);
    EXPECT_EQ(log.Joined(), "drop:Third drop:Second drop:First");
}

} // namespace
} // namespace RelayTests

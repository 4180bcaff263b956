/*
 * Checks how a horizontal strip lays out, recycles and refreshes its items, and how it tells a
 * scroll from a lift when a drag begins. The base fixture builds the strip and an inactive
 * template; Init supplies the refresh callback, and an item count given afterwards fills the
 * content. Tests then move the content directly and step a frame so that the strip reacts to the
 * changed scroll position. A derived fixture drives the same strip with simulated pointer input
 * and reads the order of callbacks from the shared log.
 */
#include "RelayTestSupport.h"

#include "ui/dropable/Drop.h"
#include "ui/scrollrectdrag/UIScrollRectDrag.h"

#include "kiln/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace RelayTests {
namespace {

using UC::ScrollRectDrag::UIScrollRectDrag;

// A 700 x 200 strip at the screen's centre; the content is pinned to the
// view's top-left corner, the item template (100 x 150) waits inactive.
class ScrollRectDragTest : public RelayTest {
protected:
    // With anchors and pivot at the upper-left corner, the content's anchored x is 0 at the start
    // of the strip and negative once scrolled. Unrestricted movement without inertia leaves the
    // content exactly where a test puts it, even past its ends. The closing frame and log clear
    // keep setup activity out of the expectations.
    ScrollRectDragTest() {
        view = Target("Strip", {375, 667}, {700, 200});
        Ref<SceneObject> box = MakeRect("Content", view, {700, 200});
        content = box->GetComponent<RectTransform>();
        content->set_anchorMin({0, 1});
        content->set_anchorMax({0, 1});
        content->set_pivot({0, 1});
        content->set_anchoredPosition({0, 0});
        strip = view->AddComponent<UIScrollRectDrag>();
        strip->set_content(content);
        strip->set_vertical(false);
        strip->set_movementType(UI::ScrollRect::MovementType::Unrestricted);
        strip->set_inertia(false);
        item = MakeRect("Item", view, {100, 150});
        item->SetActive(false);
        frames.Step();
        log.Clear();
    }
    // With the default gap, one item takes 100 + 10 = 110 units, the step behind the positions
    // expected below. The callback records the index in the log and the object in refreshed, where
    // a later refresh of the same index replaces the earlier object.
    void Init(float gap = 10, int padding = 0) {
        strip->InitScrollRect(item, gap, padding, UIScrollRectDrag::RefreshFunc([this](Ref<SceneObject> o, int32_t i) {
            if (logRefresh) log.Add("refresh" + std::to_string(i));
            refreshed[i] = o;
        }));
    }
    void ScrollContentTo(float x) {
        content->set_anchoredPosition({x, 0});
        frames.Step();
    }
    // Every index with an active item under the content, with its x.
    std::map<int, float> Shown() const {
        // Each index is looked up before it is stored, because the map would otherwise silently
        // merge two items placed for one index.
        std::map<int, float> shown;
        for (const auto& info : strip->usingItems()) {
            EXPECT_TRUE(info.obj->activeSelf());
            EXPECT_FALSE(shown.count(info.DataIndex)) << "index " << info.DataIndex << " twice";
            shown[info.DataIndex] = info.rect->anchoredPosition().x;
        }
        return shown;
    }
    // Counts from the hierarchy instead of the strip's own list, so an item that left the list but
    // stayed active is still noticed.
    int ActiveChildren() const {
        int active = 0;
        for (int i = 0; i < content->childCount(); ++i) active += content->GetChild(i)->gameObject()->activeSelf();
        return active;
    }

    Ref<SceneObject> view;
    Ref<RectTransform> content;
    Ref<UIScrollRectDrag> strip;
    Ref<SceneObject> item;
    std::map<int, Ref<SceneObject>> refreshed;
    bool logRefresh = true;
};

// The strip is made vertical before Init, which then has to leave the grid count at 0 and ignore
// later movement of the content.
TEST_F(ScrollRectDragTest, AVerticalViewIgnoresInitialisation) {
    strip->set_vertical(true);
    Init();
    EXPECT_EQ(strip->viewGridNum(), 0);
    content->set_anchoredPosition({-50, 0});
    frames.Step(2);
    EXPECT_EQ(log.Joined(), "") << "not subscribed to the scroll";
    EXPECT_TRUE(strip->usingItems().empty());
}

// Five steps of 110 make 550, less than the 700 of the view, so the content keeps the view's width
// and the row starts at 350 - 275 = 75. The gap after the last item counts too: item 4 ends at
// 615, leaving 85 on the right against 75 on the left.
TEST_F(ScrollRectDragTest, AShortRowIsCentredInTheView) {
    Init();
    EXPECT_EQ(strip->viewGridNum(), 6) << "(700 + 10) / 110";
    strip->SetScrollRectByGridNum(5, false);
    EXPECT_FALSE(strip->isOutRangeRect());
    EXPECT_FLOAT_EQ(content->rect().width, 700);
    const std::map<int, float> expected = {{0, 75}, {1, 185}, {2, 295}, {3, 405}, {4, 515}};
    EXPECT_EQ(Shown(), expected) << "350 - 110 x 5 / 2 = 75";
    EXPECT_EQ(log.Joined(), "refresh0 refresh1 refresh2 refresh3 refresh4");
    const RectTransform& first = *refreshed[0]->GetComponent<RectTransform>();
    EXPECT_EQ(first.pivot(), Vector2(0, 1));
    EXPECT_EQ(first.anchorMin(), Vector2(0, 1));
    EXPECT_EQ(first.parent(), Ref<Transform>(content));
}

// Twenty steps make 2200, wider than the view, so items start at 0 and only part of them have
// objects. At -550, item 5 stands at the view's left edge and item 11 at 660, while item 12 would
// start at 770. The template is a child of the view, so the content's child count covers clones
// only, and a steady 7 proves reuse.
TEST_F(ScrollRectDragTest, ScrollingRecyclesItemsAndPlacesEachShownIndexOnce) {
    Init();
    strip->SetScrollRectByGridNum(20, false);
    EXPECT_TRUE(strip->isOutRangeRect());
    EXPECT_FLOAT_EQ(content->rect().width, 2200);
    EXPECT_EQ(Shown().size(), 7u) << "0 .. 6: item 7 starts at 770";
    log.Clear();

    ScrollContentTo(-550);
    std::map<int, float> expected;
    for (int i = 5; i <= 11; ++i) expected[i] = 110.0f * static_cast<float>(i);
    EXPECT_EQ(Shown(), expected) << "item 4 ends at -10 + padding 0 ... but starts at -110, below -100";
    EXPECT_EQ(content->childCount(), 7) << "no clone while the cache had items";
    EXPECT_EQ(ActiveChildren(), 7);
    EXPECT_EQ(strip->cachedItemCount(), 0u);

    ScrollContentTo(0);
    EXPECT_EQ(Shown().size(), 7u);
    EXPECT_EQ(Shown().begin()->first, 0);
    EXPECT_EQ(content->childCount(), 7);

    strip->SetScrollRectByGridNum(0, true);
    EXPECT_TRUE(strip->usingItems().empty());
    EXPECT_EQ(ActiveChildren(), 0);
    EXPECT_EQ(strip->cachedItemCount(), 7u);
}

// Index 99990 stands at 10998900, still below 2^24, so a float holds it exactly and the expected
// first index does not depend on rounding. The last shown item, 99996, starts 660 into the view.
TEST_F(ScrollRectDragTest, TheFirstShownItemIsFoundAtTheEndOfAVeryLongStrip) {
    Init();
    strip->SetScrollRectByGridNum(100000, false);
    ScrollContentTo(-110.0f * 99990.0f);
    std::map<int, float> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.begin()->first, 99990);
    EXPECT_EQ(shown.rbegin()->first, 99996);
    ScrollContentTo(-110.0f * 200000.0f);
    shown = Shown();
    ASSERT_EQ(shown.size(), 1u) << "past the end: the last item only";
    EXPECT_EQ(shown.begin()->first, 99999);
}

// After scrolling by -110, item 0 starts at -110 and is dropped, while item 7 comes in at 660.
// Items 1 to 6 stay but are refreshed again, so a doubled subscription would show as repeated
// indexes in the log.
TEST_F(ScrollRectDragTest, ASecondInitialisationKeepsItsItemsAndSubscribesOnce) {
    Init();
    strip->SetScrollRectByGridNum(20, false);
    Init();
    EXPECT_EQ(ActiveChildren(), 0) << "items on screen went back to the cache";
    strip->SetScrollRectByGridNum(20, true);
    EXPECT_EQ(content->childCount(), 7);
    log.Clear();
    ScrollContentTo(-110);
    EXPECT_EQ(log.Joined(), "refresh1 refresh2 refresh3 refresh4 refresh5 refresh6 refresh7") << "one update per change";
}

// Items 1 and 3 both raise; only the first error reaches the caller, and only after all five items
// are placed. ADD_FAILURE, unlike FAIL, does not leave the test, so the checks after the catch
// still run.
TEST_F(ScrollRectDragTest, ARaisingRefreshFinishesTheUpdateThenPassesTheFirstErrorOn) {
    int calls = 0;
    strip->InitScrollRect(item, 10, 0, UIScrollRectDrag::RefreshFunc([&](Ref<SceneObject>, int32_t i) {
        ++calls;
        if (i == 1 || i == 3) throw std::runtime_error("refresh " + std::to_string(i));
    }));
    try {
        strip->SetScrollRectByGridNum(5, false);
        ADD_FAILURE() << "the error was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "refresh 1");
    }
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(Shown().size(), 5u) << "every item placed once";
    EXPECT_EQ(ActiveChildren(), 5);
}

// The begin of a drag with this first movement.
struct AngleCase {
    // Measured from straight up, positive towards the right.
    float degrees;
    bool lifted;
};

TEST_F(ScrollRectDragTest, AnUpwardFirstMovementLiftsAndAnyOtherScrolls) {
    Init();
    strip->onBeginDrag = UIScrollRectDrag::DragCallback([this](std::shared_ptr<PointerEventData>) { log.Add("lift"); });
    const AngleCase cases[] = {{0, true}, {50, true}, {-50, true}, {51, false}, {90, false}, {180, false}};
    for (const AngleCase& c : cases) {
        log.Clear();
        PointerEventData data(eventSystem.TryGet());
        const float r = c.degrees * 3.14159265358979f / 180.0f;
        // Sine goes to x and cosine to y because the angle starts at the vertical: 0 gives (0, 20)
        // and 90 gives about (20, 0). The limit lies between 50, which still lifts, and 51, which
        // scrolls.
        data.delta = Vector2(std::sin(r), std::cos(r)) * 20.0f;
        strip->OnBeginDrag(data);
        EXPECT_EQ(log.Joined(), c.lifted ? "lift" : "") << c.degrees;
        EXPECT_EQ(strip->isScrollRect(), !c.lifted) << c.degrees;
    }
    PointerEventData still(eventSystem.TryGet());
    log.Clear();
    strip->OnBeginDrag(still);
    EXPECT_EQ(log.Joined(), "lift") << "no movement counts as straight up";
}

class StripDropTest : public ScrollRectDragTest {
protected:
    // Refreshes are left out of the log so that it holds only the drag callbacks. Twenty items
    // make the strip wider than its view, which gives a sideways drag something to scroll.
    StripDropTest() {
        logRefresh = false;
        Init();
        strip->SetScrollRectByGridNum(20, false);
        // An empty reference is logged as "nil", which is how a drag with no drop target under the
        // pointer appears.
        auto name = [](const Ref<SceneObject>& o) { return o ? o->name() : std::string("nil"); };
        strip->onBeginDrag = UIScrollRectDrag::DragCallback([this](std::shared_ptr<PointerEventData>) { log.Add("lift"); });
        strip->onDrag = UIScrollRectDrag::DropCallback(
            [this, name](std::shared_ptr<PointerEventData> d, Ref<SceneObject> o) { log.Add("drag:" + name(o) + Y(d.get())); });
        strip->onEndDrag = UIScrollRectDrag::DropCallback(
            [this, name](std::shared_ptr<PointerEventData> d, Ref<SceneObject> o) { log.Add("end:" + name(o) + Y(d.get())); });
        frames.Step();
        log.Clear();
    }
    static std::string Y(const PointerEventData* d) {
        return "@" + std::to_string(static_cast<int>(std::lround(d->position.y)));
    }
    Ref<SceneObject> DropTarget(const std::string& name, Vector2 at) {
        Ref<SceneObject> target = Target(name, at, {200, 120});
        target->AddComponent<UC::Dropable::Drop>();
        return target;
    }
};

// The targets span y 940 to 1060, so the pointer at 800 is over none of them and the first step
// logs both the lift and a drag without a target. Upper was created after Lower and is hit first.
// Decoration has no Drop component and is therefore not reported, although it lies under the
// pointer too.
TEST_F(StripDropTest, AnUpwardDragReportsTheDropTargetsUnderThePointerInHitOrder) {
    Target("Decoration", {375, 1000}, {200, 120});
    DropTarget("Lower", {375, 1000});
    DropTarget("Upper", {375, 1000});
    pointer.Press({375, 667});
    pointer.MoveTo({375, 800}, 1);
    EXPECT_EQ(Take(), "lift drag:nil@800");
    pointer.MoveTo({375, 1000}, 1);
    EXPECT_EQ(Take(), "drag:Upper@1000 drag:Lower@1000");
    pointer.Release();
    EXPECT_EQ(Take(), "end:Upper@1000 end:Lower@1000");
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0) << "the strip did not scroll";
}

// The 200 units are covered in four steps of 50 and the first one only begins the drag, which
// leaves 150 of scrolling. Item 1 then stands at 110 - 150 = -40 and is still partly visible.
TEST_F(StripDropTest, ASidewaysDragScrollsTheStripAndReportsNothing) {
    pointer.Press({375, 667});
    pointer.MoveTo({175, 667}, 4);
    pointer.Release();
    EXPECT_EQ(Take(), "");
    // The scroll follows from where the drag began (the first 50-unit step).
    EXPECT_NEAR(content->anchoredPosition().x, -150, 1.0f);
    EXPECT_EQ(Shown().begin()->first, 1) << "item 0 at -150 is out of view";
}

} // namespace
} // namespace RelayTests

/*
 * Checks a virtual list that lays out its items from caller-supplied functions and gives objects
 * only to those in view, a windowed variant for long data, and the object pool. The fixture's
 * functions read its count, size and failAt members at call time, so a test changes those members
 * and then asks for an update or moves the content. Shown reads which entries have objects, and
 * InView works out the same answer by brute force for comparison. The windowed tests reuse this
 * fixture and convert window entries to data indexes.
 */
#include "ui/scrollview/ScrollView.h"
#include "ui/scrollview/ScrollViewEx.h"
#include "ui/scrollview/SimpleObjPool.h"

#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace KilnEngine;
using UC::ScrollRect_::ScrollView;
using UC::ScrollRect_::ScrollViewEx;
using UC::ScrollRect_::SimpleObjPool;
using Layout = ScrollView::ItemLayoutType;
using ItemRef = ScrollView::ItemRef;

// The views as the scroll view's own drag and inertia move them.
template <class Base>
class Driven : public Base {
public:
    // Goes through the view's own setter, so the shown items are updated within the call and no
    // frame has to pass. The explicit this-> is needed because Base is a template parameter and
    // its members are not found by plain name lookup.
    void MoveContent(Vector2 position) { this->SetContentAnchoredPosition(position); }
};
class DrivenView : public Driven<ScrollView> {
public:
    // Hides the inherited name, so the test type is distinct from the view it derives from.
    static constexpr const char* TypeName = "Tests.DrivenScrollView";
};
class DrivenViewEx : public Driven<ScrollViewEx> {
public:
    static constexpr const char* TypeName = "Tests.DrivenScrollViewEx";
};

// A 400 x 600 view whose content is pinned at its upper-left corner, and a
// 100 x 100 item template waiting inactive elsewhere.
class ScrollViewTest : public KilnTests::UITest {
protected:
    // The content's origin is its upper-left corner, so items lie at negative y, and scrolling
    // down raises the content's anchored y. The template sits under the canvas, which leaves only
    // list objects among the content's children.
    ScrollViewTest() {
        canvas = MakeCanvas();
        view = MakeRect("List", canvas->gameObject(), {400, 600});
        content = MakeRect("Content", view, {400, 600})->GetComponent<RectTransform>();
        content->set_anchorMin({0, 1});
        content->set_anchorMax({0, 1});
        content->set_pivot({0, 1});
        content->set_anchoredPosition({0, 0});
        item = MakeRect("Item", canvas->gameObject(), {100, 100});
        item->SetActive(false);
    }

    // Unrestricted movement without inertia keeps the content where a test puts it. The size and
    // fill functions note the index before anything can raise, so sized and filled include the
    // failing calls as well.
    template <class V = DrivenView>
    Ref<V> Add(Layout layout = Layout::Vertical) {
        Ref<V> list = view->AddComponent<V>();
        list->set_content(content);
        list->set_movementType(UI::ScrollRect::MovementType::Unrestricted);
        list->set_inertia(false);
        list->set_layoutType(layout);
        list->itemTemplate = item->GetComponent<RectTransform>();
        list->poolSize = 10;
        list->defaultItemSize = {100, 100};
        list->SetItemCountFunc(ScrollView::ItemCountFunc([this] {
            ++countCalls;
            return count;
        }));
        list->SetItemSizeFunc(ScrollView::ItemSizeFunc([this](int32_t i) {
            sized.push_back(i);
            return size(i);
        }));
        list->SetUpdateFunc(ScrollView::UpdateFunc([this](int32_t i, ItemRef o) {
            filled.push_back(i);
            if (failAt == i) throw std::runtime_error("fill " + std::to_string(i));
            (void)o;
        }));
        return list;
    }

    // The indexes with objects, each checked: active under the content at
    // its rectangle's lower-left corner with the rectangle's size.
    std::vector<int> Shown(ScrollView& list) {
        // Entries without an object are skipped, so an index is missing here when it is out of
        // view or when no object was supplied for it. The set of addresses reveals an object
        // shared by two entries.
        std::vector<int> shown;
        std::set<const RectTransform*> seen;
        for (int i = 0; i < static_cast<int>(list.items().size()); ++i) {
            const ItemRef o = list.items()[static_cast<size_t>(i)].item;
            if (!o) continue;
            EXPECT_TRUE(seen.insert(o.TryGet()).second) << "one object for two indexes";
            EXPECT_TRUE(o->gameObject()->activeInHierarchy()) << i;
            EXPECT_EQ(o->parent(), Ref<Transform>(content)) << i;
            const Rect r = list.items()[static_cast<size_t>(i)].rect;
            EXPECT_EQ(o->localPosition(), Vector3(r.x, r.y, 0)) << i;
            EXPECT_EQ(o->rect().size(), r.size()) << i;
            shown.push_back(i);
        }
        return shown;
    }
    // The indexes whose rectangles overlap the view at the content's place.
    std::vector<int> InView(ScrollView& list) {
        // Moves the view into content space: with the content at y 300 the view covers -900 to
        // -300. The comparisons are strict, so an item that only touches an edge is not in view.
        // Every item is tested, without relying on their order.
        std::vector<int> in;
        const Vector2 at = content->anchoredPosition();
        const Rect v(-at.x, -600 - at.y, 400, 600);
        for (int i = 0; i < list.dataCount(); ++i) {
            const Rect r = list.GetItemLocalRect(i);
            if (r.xMin() < v.xMax() && r.xMax() > v.xMin() && r.yMin() < v.yMax() && r.yMax() > v.yMin())
                in.push_back(i);
        }
        return in;
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }

    Ref<Canvas> canvas;
    Ref<SceneObject> view;
    Ref<RectTransform> content;
    Ref<SceneObject> item;
    int count = 0;
    int countCalls = 0;
    int failAt = -1;
    std::function<Vector2(int)> size = [](int) { return Vector2(400, 150); };
    std::vector<int> sized;
    std::vector<int> filled;
};

// Ten items of 150 give a height of 1500. Item 3 covers -600 to -450 and is the last in view; item
// 4 begins at -600 and only touches the edge. Indexes outside the data give an empty rectangle.
TEST_F(ScrollViewTest, TheFirstUpdateLaysOutEveryItemAndShowsThoseInView) {
    count = 10;
    Ref<DrivenView> list = Add();
    list->UpdateData(true);
    EXPECT_EQ(list->viewRectInContent(), Rect(0, -600, 400, 600));
    EXPECT_TRUE(list->vertical());
    EXPECT_FALSE(list->horizontal());
    EXPECT_EQ(content->pivot(), Vector2(0, 1));
    EXPECT_EQ(Shown(*list), Range(0, 3)) << "item 4 starts at the view's bottom edge";
    EXPECT_EQ(list->GetItemLocalRect(3), Rect(0, -600, 400, 150));
    EXPECT_EQ(content->sizeDelta(), Vector2(0, 1500));
    EXPECT_EQ(list->criticalItems(), (std::array<int32_t, 4>{0, 3, 0, 4}));
    EXPECT_EQ(list->GetItemLocalRect(-1), Rect(0, 0, 0, 0));
    EXPECT_EQ(list->GetItemLocalRect(10), Rect(0, 0, 0, 0));
    // Parked objects hang under an inactive root, which hides them whatever their own active flag
    // says.
    ASSERT_TRUE(list->poolRoot());
    EXPECT_EQ(list->poolRoot()->name(), "POOL");
    EXPECT_FALSE(list->poolRoot()->activeSelf());
    EXPECT_EQ(list->poolRoot()->transform()->parent(), view->transform());
    const ItemRef first = list->items()[0].item;
    EXPECT_EQ(first->pivot(), Vector2(0, 0));
    EXPECT_EQ(first->anchorMin(), Vector2(0, 1));
}

TEST_F(ScrollViewTest, TheViewIsTakenAsIfTheContentStoodAtItsStart) {
    count = 10;
    content->set_anchoredPosition({0, 300});
    Ref<DrivenView> list = Add();
    list->UpdateData(true);
    EXPECT_EQ(list->viewRectInContent(), Rect(0, -600, 400, 600));
    EXPECT_EQ(Shown(*list), Range(2, 5)) << "300 down: items 2 (-450..-300) to 5 (-900..-750)";
}

// Heights run from 40 to 169 without a regular pattern, so items enter and leave at different
// steps. Each step compares the shown items with the brute-force answer and makes sure that an
// item which stayed in view was not filled again. The way back goes above the start, where the
// view is partly empty.
TEST_F(ScrollViewTest, ScriptedScrollsKeepOneObjectPerItemInViewAndNoneOutside) {
    count = 60;
    size = [](int i) { return Vector2(400, static_cast<float>(40 + (i * 37) % 130)); };
    Ref<DrivenView> list = Add();
    list->UpdateData(true);
    const float end = content->sizeDelta().y;
    size_t mostInView = 0;
    int mostObjects = 0;
    // ASSERT_EQ returns from the enclosing function, here just the lambda, so a failed step ends
    // that step while the loops go on. The frame comes before the counting because objects beyond
    // the pool's size are destroyed at the frame's end.
    auto check = [&](float y) {
        const std::vector<int> before = Shown(*list);
        filled.clear();
        list->MoveContent({0, y});
        const std::vector<int> shown = Shown(*list);
        ASSERT_EQ(shown, InView(*list)) << "at " << y;
        for (int i : filled)
            EXPECT_EQ(std::count(before.begin(), before.end(), i), 0) << "kept item " << i << " filled again";
        frames.Step();
        mostInView = std::max(mostInView, shown.size());
        mostObjects = std::max(mostObjects, content->childCount() + list->poolRoot()->transform()->childCount());
    };
    for (float y = 0; y < end; y += 23) check(y);
    for (float y = end; y > -100; y -= 41) check(y);
    EXPECT_LE(mostObjects, static_cast<int>(mostInView) + 10) << "the ones in view, and what the pool keeps";
}

// At 3000 the view covers items 20 to 23, none of which was shown before. At 2900 item 19,
// covering 2850 to 3000, comes back in part while item 23 still reaches into the view.
TEST_F(ScrollViewTest, AJumpPastTheViewAndItemsOfAnySizeAreFoundByTheFullPass) {
    count = 40;
    Ref<DrivenView> list = Add();
    list->UpdateData(true);
    list->MoveContent({0, 3000});
    EXPECT_EQ(Shown(*list), Range(20, 23)) << "no item next to the ones that left is in view";
    list->MoveContent({0, 2900});
    EXPECT_EQ(Shown(*list), Range(19, 23));
    list->MoveContent({0, 0});
    EXPECT_EQ(Shown(*list), Range(0, 3));
    list->set_verticalNormalizedPosition(0.5f);
    EXPECT_EQ(Shown(*list), InView(*list));
    EXPECT_FALSE(Shown(*list).empty());
    list->UpdateData(true);
    EXPECT_EQ(Shown(*list), InView(*list));

    // Sizes below 0 lay items out backwards: every one is looked at.
    size = [](int i) { return Vector2(400, i % 7 == 3 ? -900.0f : 150.0f); };
    list->UpdateData(true);
    EXPECT_EQ(Shown(*list), InView(*list));
}

// The count function is not called until the next frame, and then once for all three requests,
// although full and incremental ones are mixed. The last two frames make sure that nothing was
// left queued.
TEST_F(ScrollViewTest, CallsWithinAFrameBecomeOneUpdateInTheNext) {
    count = 5;
    Ref<DrivenView> list = Add();
    list->UpdateData(false);
    list->UpdateData(false);
    list->UpdateDataIncrementally(false);
    EXPECT_EQ(countCalls, 0);
    EXPECT_TRUE(list->updatePending());
    frames.Step();
    EXPECT_EQ(countCalls, 1);
    EXPECT_FALSE(list->updatePending());
    EXPECT_EQ(Shown(*list), Range(0, 3));
    frames.Step(2);
    EXPECT_EQ(countCalls, 1);
}

// Deactivation stops the routine but not the request: updatePending stays true, and a further call
// while inactive adds no second update. Enabling the view starts the update again, and one more
// request afterwards shows that the pending state was cleared.
TEST_F(ScrollViewTest, APendingUpdateStoppedByADeactivationRunsAtTheNextEnable) {
    count = 5;
    Ref<DrivenView> list = Add();
    list->UpdateData(false);
    view->SetActive(false);
    frames.Step(2);
    EXPECT_EQ(countCalls, 0);
    list->UpdateData(false);
    frames.Step();
    EXPECT_EQ(countCalls, 0) << "no routine on an inactive object";
    EXPECT_TRUE(list->updatePending());
    view->SetActive(true);
    frames.Step();
    EXPECT_EQ(countCalls, 1);
    EXPECT_EQ(Shown(*list), Range(0, 3));
    list->UpdateData(false);
    frames.Step();
    EXPECT_EQ(countCalls, 2) << "a later call is not swallowed";
    EXPECT_EQ(capture.Count(LogType::Warning), 0);
}

// The incremental update keeps the rectangles of items 0 to 2 and measures only 3 and 4, bringing
// the height to 5 x 150 = 750. A full update measures all five again, so it is the one to use when
// existing sizes have changed.
TEST_F(ScrollViewTest, GrowingIncrementallyLaysOutOnlyTheNewItems) {
    count = 3;
    Ref<DrivenView> list = Add();
    list->UpdateData(true);
    EXPECT_EQ(sized, Range(0, 2));
    count = 5;
    sized.clear();
    list->UpdateDataIncrementally(true);
    EXPECT_EQ(sized, Range(3, 4));
    EXPECT_EQ(content->sizeDelta(), Vector2(0, 750));
    sized.clear();
    list->UpdateData(true);
    EXPECT_EQ(sized, Range(0, 4));
}

// Four of the five items had objects, so shrinking to two returns two to the pool. The entry list
// keeps its length, which means items().size() is not the current item count; dataCount() is.
// Growing again from 0 has to lay the items out afresh.
TEST_F(ScrollViewTest, ShrinkingGivesBackTheRemovedObjectsAndResizesTheContent) {
    count = 5;
    Ref<DrivenView> list = Add();
    list->UpdateData(true);
    count = 2;
    sized.clear();
    list->UpdateDataIncrementally(true);
    EXPECT_EQ(sized, std::vector<int>{1}) << "only the new last item";
    EXPECT_EQ(Shown(*list), Range(0, 1));
    EXPECT_EQ(list->items().size(), 5u) << "entries stay";
    EXPECT_EQ(list->poolRoot()->transform()->childCount(), 2);
    EXPECT_EQ(content->sizeDelta(), Vector2(0, 300));

    count = 0;
    list->UpdateDataIncrementally(true);
    EXPECT_TRUE(Shown(*list).empty());
    EXPECT_EQ(list->criticalItems(), (std::array<int32_t, 4>{-1, -1, 0, -1}));
    list->ScrollTo(3);
    EXPECT_EQ(content->anchoredPosition(), Vector2(0, 0)) << "nothing to scroll to";
    count = 4;
    list->UpdateDataIncrementally(true);
    EXPECT_EQ(Shown(*list), Range(0, 3));
    EXPECT_EQ(list->GetItemLocalRect(3), Rect(0, -600, 400, 150));
}

// Four widths of 100 fill the 400 exactly, so item 3 still fits and item 4 opens the second row at
// -160. Rectangles name the lower-left corner, hence -80 for the first row. Eight items need 2 x
// 80 = 160, and the ninth adds a whole row.
TEST_F(ScrollViewTest, ARowEndingAtTheEdgeStartsTheNextRowAfterIt) {
    count = 8;
    size = [](int) { return Vector2(100, 80); };
    Ref<DrivenView> list = Add(Layout::HorizontalThenVertical);
    list->UpdateData(true);
    EXPECT_TRUE(list->vertical());
    EXPECT_EQ(list->GetItemLocalRect(3), Rect(300, -80, 100, 80));
    EXPECT_EQ(list->GetItemLocalRect(4), Rect(0, -160, 100, 80));
    EXPECT_EQ(content->sizeDelta(), Vector2(400, 160)) << "two full rows, no partial one";
    count = 9;
    list->UpdateDataIncrementally(true);
    EXPECT_EQ(content->sizeDelta(), Vector2(400, 240)) << "a started row counts whole";
}

// Three heights of 200 fill the 600 of the view, so item 3 starts the second column at x 120. The
// columns begin at 0, 120 and 240, all inside the view's width.
TEST_F(ScrollViewTest, ColumnsFillDownwardsThenToTheRight) {
    count = 9;
    size = [](int) { return Vector2(120, 200); };
    Ref<DrivenView> list = Add(Layout::VerticalThenHorizontal);
    list->UpdateData(true);
    EXPECT_TRUE(list->horizontal());
    EXPECT_EQ(list->GetItemLocalRect(2), Rect(0, -600, 120, 200));
    EXPECT_EQ(list->GetItemLocalRect(3), Rect(120, -200, 120, 200));
    EXPECT_EQ(content->sizeDelta(), Vector2(360 + 120, 600));
    EXPECT_EQ(Shown(*list), Range(0, 8)) << "three columns inside 400";
}

// Indexes are held to 0 .. 19 before use. Item 19 starts at 2850, beyond the 3000 - 600 = 2400 at
// which the content's end meets the view's, and unrestricted movement allows it, so item 19 is
// shown alone.
TEST_F(ScrollViewTest, ScrollToClampsTheIndexAndShortContentGivesTheStart) {
    count = 20;
    Ref<DrivenView> list = Add();
    list->UpdateData(true);
    list->ScrollTo(-5);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);
    EXPECT_EQ(Shown(*list), Range(0, 3));
    list->ScrollTo(10);
    EXPECT_NEAR(content->anchoredPosition().y, 1500, 0.02f) << "item 10's top at the view's top";
    EXPECT_EQ(Shown(*list), Range(10, 13));
    list->ScrollTo(99);
    EXPECT_NEAR(content->anchoredPosition().y, 2850, 0.02f) << "the last item";
    EXPECT_EQ(Shown(*list), Range(19, 19));

    // Two items give 300 of content in a view of 600, so there is no scroll range from which to
    // derive a position, and the result still has to be a number.
    count = 2;
    list->UpdateData(true);
    list->ScrollTo(1);
    EXPECT_FALSE(std::isnan(content->anchoredPosition().y));
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.0f) << "no room to scroll";
    EXPECT_EQ(Shown(*list), Range(0, 1));
}

// Four objects come back to a pool of two: two are kept and two are destroyed. Destruction takes
// effect at the frame's end, so the pool's own count is right at once, while the children are
// counted after a frame. The last update mixes the two kept objects with two new ones.
TEST_F(ScrollViewTest, TheFullPoolDestroysWhatItDoesNotKeep) {
    count = 4;
    Ref<DrivenView> list = Add();
    list->poolSize = 2;
    list->UpdateData(true);
    count = 0;
    list->UpdateData(true);
    EXPECT_EQ(list->pool()->freeCount(), 2);
    EXPECT_EQ(list->pool()->ToString(), "SimpleObjPool: item=[KilnEngine.RectTransform], inUse=[0], restInPool=[2/2] ");
    frames.Step();
    EXPECT_EQ(list->poolRoot()->transform()->childCount(), 2) << "two destroyed at the frame's end";
    EXPECT_EQ(content->childCount(), 0);
    count = 4;
    list->UpdateData(true);
    EXPECT_EQ(Shown(*list), Range(0, 3));
}

// The caller's functions replace the pool as a pair. At 100, item 4 comes in with its top at 600;
// at 150, item 0 has just left and is handed to the recycle function. An empty result for item 2
// is logged and leaves its entry without an object.
TEST_F(ScrollViewTest, ObjectsComeFromAndGoToTheCallersFunctionsWhenGiven) {
    count = 6;
    Ref<DrivenView> list = Add();
    std::vector<std::string> calls;
    std::vector<ItemRef> spare;
    list->SetItemGetAndRecycleFunc(ScrollView::ItemGetFunc([&](int32_t i) -> ItemRef {
        calls.push_back("get" + std::to_string(i));
        if (i == 2) return {};
        // Anchored at the content's corner, as the pool's own objects.
        const Ref<RectTransform> own =
            MakeRect("Own" + std::to_string(i), canvas->gameObject(), {50, 50})->GetComponent<RectTransform>();
        own->set_anchorMin({0, 1});
        own->set_anchorMax({0, 1});
        return own;
    }),
                                   ScrollView::ItemRecycleFunc([&](ItemRef o) {
                                       calls.push_back("recycle " + o->gameObject()->name());
                                       spare.push_back(o);
                                   }));
    list->SetItemGetAndRecycleFunc(ScrollView::ItemGetFunc(), ScrollView::ItemRecycleFunc());
    EXPECT_TRUE(list->itemGetFunc) << "only a pair replaces them";
    list->UpdateData(true);
    EXPECT_EQ(Shown(*list), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(capture.Contains("ScrollView.NewItem, itemGetFunc gave no object for 2"));
    list->MoveContent({0, 100});
    list->MoveContent({0, 150});
    EXPECT_EQ(Shown(*list), (std::vector<int>{1, 3, 4})) << "item 2 is not asked for again while in view";
    std::string joined;
    for (const std::string& c : calls) joined += c + ";";
    EXPECT_EQ(joined, "get0;get1;get2;get3;get4;recycle Own0;");
    EXPECT_EQ(spare.size(), 1u);
    EXPECT_EQ(list->pool()->usedCount(), 0) << "the pool gave nothing";
}

// Item 2 falls back to the default 100 x 100, which moves item 3 to -550 and item 4 to -700, so
// five items reach into the view instead of four. The later error from filling item 3 is dropped
// in favour of the first one.
TEST_F(ScrollViewTest, ARaisingFunctionLetsTheUpdateFinishThenPassesTheFirstError) {
    count = 6;
    Ref<DrivenView> list = Add();
    failAt = 3;
    size = [](int i) {
        if (i == 2) throw std::runtime_error("size 2");
        return Vector2(400, 150);
    };
    try {
        list->UpdateData(true);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "size 2") << "item 2 is laid out before item 3 is filled";
    }
    EXPECT_EQ(list->GetItemLocalRect(2), Rect(0, -400, 100, 100)) << "the default size";
    EXPECT_EQ(Shown(*list), Range(0, 4));
    EXPECT_EQ(filled, Range(0, 4));
    EXPECT_FALSE(list->updatePending());
    failAt = -1;
    size = [](int) { return Vector2(400, 150); };
    EXPECT_NO_THROW(list->UpdateData(true)) << "the error went once";
    EXPECT_EQ(Shown(*list), Range(0, 3));

    // A delayed update has no caller to receive the error, so it is logged instead.
    failAt = 2;
    list->UpdateData(false);
    frames.Step();
    EXPECT_TRUE(capture.Contains("fill 2")) << "the routine's error is logged";
    EXPECT_EQ(Shown(*list), Range(0, 3)) << "after the routine's update finished";
    // At 300 the view covers items 2 to 5, and filling the new item 5 raises out of the move after
    // the items are in place. At 310 nothing new comes into view, so item 5 is not filled again
    // and nothing is raised.
    failAt = 5;
    EXPECT_THROW(list->MoveContent({0, 300}), std::runtime_error);
    EXPECT_EQ(Shown(*list), Range(2, 5));
    EXPECT_NO_THROW(list->MoveContent({0, 310}));
}

// Instantiating copies the serialized settings but not the functions, so a copy needs its own
// functions set before it can show data. The registry is emptied at the end because it outlives
// the test.
TEST_F(ScrollViewTest, CopiesKeepTheTemplateValuesAndTheFieldsAreSerialized) {
    Ref<DrivenView> list = Add(Layout::Horizontal);
    list->poolSize = 7;
    const Ref<SceneObject> copy = Object::Instantiate(view);
    const Ref<DrivenView> other = copy->GetComponent<DrivenView>();
    EXPECT_EQ(other->layoutType(), Layout::Horizontal);
    EXPECT_EQ(other->poolSize, 7);
    EXPECT_EQ(other->defaultItemSize, Vector2(100, 100));
    EXPECT_FALSE(other->itemCountFunc);

    ScrollView::RegisterSerialization();
    ScrollViewEx::RegisterSerialization();
    for (const char* type : {ScrollView::TypeName, ScrollViewEx::TypeName}) {
        const auto entry = ComponentSerialization::Find(type);
        ASSERT_TRUE(entry) << type;
        for (const char* field : {"m_layoutType", "itemTemplate", "poolSize", "defaultItemSize", "content"})
            EXPECT_TRUE(entry->FindField(field)) << type << "." << field;
    }
    ComponentSerialization::ResetForTests();
}

// The pool hands out the most recently returned object first: 3 and then 2 go back, and 2 and then
// 3 come out, with no fourth object made. A refused object is still reset and no longer counts as
// in use, and Recycle's false tells the caller that the pool did not keep it.
TEST(SimpleObjPoolTest, GetsRecyclesAndKeepsAtMostItsSize) {
    int made = 0;
    std::vector<int> reset;
    SimpleObjPool<int> pool(2, [&](int& v) { reset.push_back(v); }, [&] { return ++made; });
    EXPECT_EQ(pool.Get(), 1);
    EXPECT_EQ(pool.Get(), 2);
    EXPECT_EQ(pool.Get(), 3);
    EXPECT_TRUE(pool.Recycle(3));
    EXPECT_TRUE(pool.Recycle(2));
    EXPECT_FALSE(pool.Recycle(1)) << "full";
    EXPECT_EQ(reset, (std::vector<int>{3, 2, 1})) << "reset runs on every recycled object";
    EXPECT_EQ(pool.ToString(), std::string("SimpleObjPool: item=[") + typeid(int).name() +
                                   "], inUse=[0], restInPool=[2/2] ");
    EXPECT_EQ(pool.Get(), 2);
    EXPECT_EQ(pool.Get(), 3);
    EXPECT_EQ(made, 3);
    pool.Purge();
    SimpleObjPool<std::string> plain(1, nullptr, nullptr);
    EXPECT_EQ(plain.Get(), "") << "a default value without a factory";
    EXPECT_EQ(plain.usedCount(), 1);
}

// A window of 50 over 200 items of 100: the caller sees data indexes.
class ScrollViewExTest : public ScrollViewTest {
protected:
    // Inertia is switched on again because these tests move the list by setting a velocity and
    // stepping a frame.
    Ref<DrivenViewEx> AddEx() {
        count = 200;
        size = [](int) { return Vector2(400, 100); };
        Ref<DrivenViewEx> list = Add<DrivenViewEx>();
        list->set_inertia(true);
        return list;
    }
    // The data indexes with objects, as the update function last saw them.
    std::vector<int> ShownData(ScrollViewEx& list) {
        // Entries count from the start of the window, so entry 23 of a window starting at 25 is
        // data item 48.
        std::vector<int> shown;
        for (int i : Shown(list)) shown.push_back(list.windowStart() + i);
        return shown;
    }
};

// Only the window's 50 items are laid out, giving 5000 of content and an end position of 5000 -
// 600 = 4400. When the window start goes from 0 to 25, the same data item moves from entry 48 to
// entry 23, and its place on screen must not jump.
TEST_F(ScrollViewExTest, ScrollingToTheWindowsEndMovesItByHalfAPageUnderTheFinger) {
    Ref<DrivenViewEx> list = AddEx();
    EXPECT_EQ(list->pageSize(), 50);
    list->UpdateData(true);
    EXPECT_EQ(list->dataCount(), 50);
    EXPECT_EQ(sized, Range(0, 49));
    list->set_verticalNormalizedPosition(0);
    EXPECT_EQ(content->anchoredPosition(), Vector2(0, 4400));
    EXPECT_EQ(ShownData(*list), Range(44, 49));
    const Vector3 anchorBefore = list->items()[48].item->position();

    list->set_velocity({0, 1000});
    frames.Step();
    EXPECT_EQ(list->windowStart(), 25);
    EXPECT_EQ(list->dataCount(), 50);
    // One frame of 0.1 damps the speed to about 818.5 and moves the content by about 81.9. The
    // view then starts at about 4482 in data terms, so item 44 is still partly in view and item 50
    // has come in.
    const float moved = 1000.0f * std::pow(0.135f, 0.1f) * 0.1f;
    const Vector3 anchorAfter = list->items()[23].item->position();
    EXPECT_NEAR(anchorAfter.y, anchorBefore.y + moved, 0.05f) << "data item 48 went on only as inertia moved it";
    EXPECT_EQ(ShownData(*list), Range(44, 50));
    EXPECT_NEAR(list->velocity().y, 1000.0f * std::pow(0.135f, 0.1f) / 50.0f, 0.05f);
    EXPECT_EQ(filled.back() >= 25, true) << "the update function got data indexes";
}

// While the pointer is held, reaching the window's end changes the window once, from 0 to 25, and
// the second arrival leaves it there. After the release the next arrival moves it to 50.
TEST_F(ScrollViewExTest, AHeldPointerMovesTheWindowOnceUntilReleasedAndTheStartGoesBack) {
    // The host publishes presses at each frame's start.
    const auto hook = PlayerLoop::AddEarlyUpdateHook([] { Input::BeginFrame(); });
    Ref<DrivenViewEx> list = AddEx();
    list->UpdateData(true);
    frames.Step();
    // Pressed in a frame in which the list does not move: the press lets the
    // next move at an edge change the window.
    Input::PressMouse(0);
    frames.Step();
    // Each time at another speed, so each frame ends somewhere new.
    auto toWindowEnd = [&](float speed) {
        list->set_verticalNormalizedPosition(0);
        list->set_velocity({0, speed});
        frames.Step();
    };
    toWindowEnd(1000);
    EXPECT_EQ(list->windowStart(), 25);
    toWindowEnd(900);
    EXPECT_EQ(list->windowStart(), 25) << "held since before the last move";
    Input::ReleaseMouse(0);
    toWindowEnd(800);
    EXPECT_EQ(list->windowStart(), 50) << "the release lets the window move again";

    // At the window's start the step is the same 25 in the other direction, from 50 to 25. Data
    // item 50, first in the old window, becomes entry 25 of the new one.
    list->set_verticalNormalizedPosition(1);
    list->set_velocity({0, -1000});
    frames.Step();
    EXPECT_EQ(list->windowStart(), 25) << "back by half a page at the window's start";
    const std::vector<int> shown = ShownData(*list);
    EXPECT_NE(std::find(shown.begin(), shown.end(), 50), shown.end()) << "the window's first item stays in view";
    // The hook belongs to the global player loop and would go on running in later tests. An ASSERT
    // above would return early and skip this removal.
    PlayerLoop::RemoveHook(hook);
}

// The window starts half a page before the item, 120 - 25 = 95, and the item is scrolled to the
// view's top, so 600 / 100 = 6 items from 120 on are shown. Near the ends the start is held to 0
// .. 150, since 200 - 50 = 150 is the last full window.
TEST_F(ScrollViewExTest, ScrollToCentresTheWindowOnTheItem) {
    Ref<DrivenViewEx> list = AddEx();
    list->UpdateData(true);
    list->ScrollTo(120);
    EXPECT_EQ(list->windowStart(), 95);
    EXPECT_EQ(ShownData(*list), Range(120, 125));
    list->ScrollTo(-3);
    EXPECT_EQ(list->windowStart(), 0);
    list->ScrollTo(1000);
    EXPECT_EQ(list->windowStart(), 150);
    EXPECT_EQ(ShownData(*list).back(), 199);
    // No update is requested after the count drops to 0, so ScrollTo has to read the count itself
    // and leave the window as it is.
    count = 0;
    list->ScrollTo(5);
    EXPECT_EQ(list->windowStart(), 150) << "nothing to scroll to";
}

} // namespace

// The scroll components through a real Lua state: the strip's refresh
// function, the flip pages' callback and drag distance, the red-point
// notice's markers and indicators, the variable-size list's functions, all
// set and called from a script.

#include "BindingTestSupport.h"

#include "kiln/engine/ui/UITestSupport.h"

#include "ui/scrollrectdrag/FlipPageCircularScrollView.h"
#include "ui/scrollrectdrag/UIScrollRectDrag.h"

#include "kiln/engine/eventsystems/PointerEventData.h"
#include "ui/scrollview/ScrollTabRedPointNotify.h"
#include "ui/scrollview/ScrollView.h"
#include "ui/scrollview/ScrollViewEx.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KilnEngine;

namespace {

// Holds a canvas and a frame clock but no event system: the drag test calls the component's
// handlers directly, and the others work through scripts and the scroll view's own motion. The UI
// state is static, so it is reset on both sides of a test.
class UCScrollBindingTest : public BindingTests::BindingTest {
protected:
    UCScrollBindingTest() : frames(0.1f) {
        KilnTests::ResetUIState();
        canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
    }
    ~UCScrollBindingTest() override { KilnTests::ResetUIState(); }
    // Makes a rectangle with no graphic, enough for layout. It goes under the canvas unless a
    // parent is given, and at is a world position because it is set after parenting.
    Ref<SceneObject> Rect(const std::string& name, Vector2 at, Vector2 size, Ref<SceneObject> parent = nullptr) {
        Ref<SceneObject> object = SceneObject::Create(name);
        Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        rect->SetParent((parent ? parent : canvas->gameObject())->transform(), false);
        rect->set_sizeDelta(size);
        rect->set_position(Vector3(at.x, at.y, 0));
        return object;
    }

    FrameDriver frames;
    Ref<Canvas> canvas;
};

TEST_F(UCScrollBindingTest, AScriptFillsTheStripThroughItsRefreshFunction) {
    ASSERT_EQ(Run("require 'UC.ScrollRectDrag.UIScrollRectDrag'"), "");
    Ref<SceneObject> view = Rect("Strip", {375, 667}, {700, 200});
    Ref<RectTransform> content = Rect("Content", {375, 667}, {700, 200}, view)->GetComponent<RectTransform>();
    Ref<UC::ScrollRectDrag::UIScrollRectDrag> strip = view->AddComponent<UC::ScrollRectDrag::UIScrollRectDrag>();
    strip->set_content(content);
    strip->set_vertical(false);
    // The template is a child of the view and not of the content, so the child count checked below
    // covers just the copies. It is inactive, which keeps it from showing as an item of its own.
    Ref<SceneObject> item = Rect("Item", {0, 0}, {100, 150}, view);
    item->SetActive(false);
    SetGlobal("strip", strip);
    SetGlobal("item", item);
    // InitScrollRect has to come first, since it supplies the template and the refresh function
    // that filling the strip uses. Asking for three cells calls that function with 0, 1 and 2.
    ASSERT_EQ(Run("log = {} "
                  "strip:InitScrollRect(item, 10, 0, function(obj, i) log[#log + 1] = tostring(obj ~= nil) .. ':' .. i end) "
                  "strip:SetScrollRectByGridNum(3, false) "
                  "strip:SetMultiTouchEnabled(false)"),
              "");
    EXPECT_EQ(Result("return table.concat(log, ' ')"), "true:0 true:1 true:2");
    EXPECT_EQ(content->childCount(), 3);
    // This setting belongs to the global input state and not to the strip, so it is read back from
    // Input.
    EXPECT_FALSE(Input::multiTouchEnabled());
    EXPECT_EQ(Result("return tostring(strip.horizontal) .. ' ' .. tostring(strip.vertical)"), "true false")
        << "the scroll view's own members";
    // Destroyed in the test body, while the fixture's Lua state still exists for the refresh
    // function it holds.
    Object::DestroyImmediate(strip);
}

TEST_F(UCScrollBindingTest, AScriptHearsTheStripsDragsUpwardsWithTheirRecord) {
    ASSERT_EQ(Run("require 'UC.ScrollRectDrag.UIScrollRectDrag'"), "");
    Ref<SceneObject> view = Rect("Strip", {375, 667}, {700, 200});
    Ref<UC::ScrollRectDrag::UIScrollRectDrag> strip = view->AddComponent<UC::ScrollRectDrag::UIScrollRectDrag>();
    strip->set_content(Rect("Content", {375, 667}, {700, 200}, view)->GetComponent<RectTransform>());
    SetGlobal("strip", strip);
    ASSERT_EQ(Run("log = {} "
                  "strip.onBeginDrag = function(e) log[#log + 1] = 'lift ' .. e.delta.y; kept = e end "
                  "strip.onDrag = function(e, target) log[#log + 1] = 'drag ' .. tostring(target) end "
                  "strip.onEndDrag = function(e, target) log[#log + 1] = 'drop ' .. e.position.x end"),
              "");
    // The record is built by hand and names no object under the pointer, so the drag callback
    // receives nil as its target.
    EventSystems::PointerEventData data(nullptr);
    data.delta = Vector2(0, 30);
    data.position = Vector2(400, 700);
    strip->OnBeginDrag(data);
    strip->OnDrag(data);
    // Changing the delta to 31 after the begin callback tells a copy from a reference: if kept
    // still pointed at this record, it would read 31 instead of 30.
    data.delta = Vector2(0, 31);
    strip->OnEndDrag(data);
    EXPECT_EQ(Result("return table.concat(log, ' | ')"), "lift 30 | drag nil | drop 400");
    EXPECT_EQ(Result("return kept.delta.y"), "30") << "the script's copy stays as it was";
    Object::DestroyImmediate(strip);
}

TEST_F(UCScrollBindingTest, AScriptHearsEachNewPageOnce) {
    ASSERT_EQ(Run("require 'UC.ScrollRectDrag.FlipPageCircularScrollView'"), "");
    Ref<SceneObject> view = Rect("Pages", {375, 667}, {700, 300});
    Ref<UC::ScrollRectDrag::FlipPageCircularScrollView> pages =
        view->AddComponent<UC::ScrollRectDrag::FlipPageCircularScrollView>();
    pages->set_content(Rect("Content", {375, 667}, {2800, 300}, view)->GetComponent<RectTransform>());
    pages->set_vertical(false);
    SetGlobal("pages", pages);
    // The number of pages is set before any jump. With five pages the indexes run from 0 to 4, so
    // 9 lies past the end.
    ASSERT_EQ(Run("log = {} "
                  "pages.onFlipPageCallBack = function(p) log[#log + 1] = p end "
                  "pages.NeedDragDistance = 12.5 "
                  "pages:CalculaScrollRectListNum(5) "
                  "pages:ScrollPageByIndex(9, false) pages:ScrollPageByIndex(4, true) pages:ScrollPageByIndex(1, false)"),
              "");
    // Three requests give two callbacks. The script never hears 9, and it hears 4 once although
    // both of the first two calls aim at or beyond the last page.
    EXPECT_EQ(Result("return table.concat(log, ' ') .. ' ' .. pages.NeedDragDistance"), "4 1 12.5");
    // Five pages have four steps between them, so page 1 rests at 1 / 4 = 0.25 of the scroll
    // range.
    EXPECT_NEAR(pages->horizontalNormalizedPosition(), 0.25, 1e-4);
    Object::DestroyImmediate(pages);
    // A reference to a destroyed object tests as false even though the variable still exists.
    EXPECT_FALSE(static_cast<bool>(pages));
}

TEST_F(UCScrollBindingTest, AScriptAddsMarkersAndSetsTheIndicators) {
    // The bar is centred on 375 and is 400 wide, so it spans 175 to 575. The dot is centred on 775
    // and is 40 wide, so it begins at 755, beyond the right end.
    Ref<SceneObject> bar = Rect("Bar", {375, 667}, {400, 100});
    Ref<UI::ScrollRect> scroll = bar->AddComponent<UI::ScrollRect>();
    scroll->set_content(Rect("Content", {375, 667}, {1200, 100}, bar)->GetComponent<RectTransform>());
    scroll->set_vertical(false);
    Ref<SceneObject> holder = SceneObject::Create("Notify");
    Ref<UC::ScrollTabRedPointNotify> notify = holder->AddComponent<UC::ScrollTabRedPointNotify>();
    // The scroll view is assigned before the script asks for an update, since the markers are
    // judged against its visible span.
    notify->_scrollRect = scroll;
    SetGlobal("notify", notify);
    Ref<SceneObject> left = SceneObject::Create("Left");
    Ref<SceneObject> right = SceneObject::Create("Right");
    SetGlobal("left", left);
    SetGlobal("right", right);
    SetGlobal("dot", Rect("Dot", {775, 667}, {40, 20}, scroll->content()->gameObject())->GetComponent<RectTransform>());
    ASSERT_EQ(Run("notify.leftOrTopRedTips = left notify.rightOrBottomRedTips = right "
                  "notify:AddTabRedPoint(dot) notify:UpdateRedTips()"),
              "");
    EXPECT_FALSE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf()) << "the marker is past the bar's end";
    EXPECT_EQ(Result("return tostring(notify.leftOrTopRedTips == left)"), "true");
}


// Takes a list through its life: first fill, scrolling, emptying, an error in a callback and
// destruction. Throughout, made counts items handed out and back counts items returned, so made -
// back is the number on show.
TEST_F(UCScrollBindingTest, AScriptDrivesAVariableSizeListThroughItsFunctions) {
    using UC::ScrollRect_::ScrollView;
    Ref<SceneObject> view = Rect("List", {375, 667}, {400, 600});
    Ref<RectTransform> content = Rect("Content", {375, 667}, {400, 600}, view)->GetComponent<RectTransform>();
    // Anchors and pivot in the top left corner make the content's y position equal to the distance
    // scrolled, and make the items' local y values run downwards from 0 as negatives.
    content->set_anchorMin({0, 1});
    content->set_anchorMax({0, 1});
    content->set_pivot({0, 1});
    content->set_anchoredPosition({0, 0});
    Ref<ScrollView> list = view->AddComponent<ScrollView>();
    list->set_content(content);
    // Unrestricted movement keeps the view from pulling the content back at its ends, so the fling
    // below depends on speed and inertia alone.
    list->set_movementType(UI::ScrollRect::MovementType::Unrestricted);
    SetGlobal("sv", list);
    SetGlobal("tmpl", Rect("Item", {0, 0}, {10, 10})->GetComponent<RectTransform>());
    ASSERT_EQ(Run("free = {}"), "");
    // The script's get function hands out these twelve items and creates none itself. Nothing else
    // may keep one, which is why the free list can be counted at the end.
    for (int i = 0; i < 12; ++i) {
        Ref<RectTransform> own = Rect("Own" + std::to_string(i), {0, 0}, {10, 10})->GetComponent<RectTransform>();
        own->set_anchorMin({0, 1});
        own->set_anchorMax({0, 1});
        own->set_pivot({0, 0});
        SetGlobal("own", own);
        ASSERT_EQ(Run("free[#free + 1] = own"), "");
    }
    // Garbage is collected first, so that references merely waiting to be freed do not blur the
    // count compared at the end.
    state->Collect();
    const size_t before = state->LiveReferenceCount();
    // UpdateData comes last because it calls the functions at once. Items with an even index are
    // 100 high and those with an odd one 150, both unlike the default of 50, so a wrong source for
    // the sizes would show.
    ASSERT_EQ(Run("count = 40 refreshed = {} made = 0 back = 0 "
                  "sv.poolSize = 3 sv.defaultItemSize = Vector2.New(400, 50) sv.itemTemplate = tmpl "
                  "sv:SetItemCountFunc(function() return count end) "
                  "sv:SetItemSizeFunc(function(i) return Vector2.New(400, 100 + (i % 2) * 50) end) "
                  "sv:SetUpdateFunc(function(i, item) refreshed[i] = (refreshed[i] or 0) + 1 end) "
                  "sv:SetItemGetAndRecycleFunc(function(i) made = made + 1 return table.remove(free) end, "
                  "                            function(item) back = back + 1 free[#free + 1] = item end) "
                  "sv:UpdateData(true)"),
              "");
    EXPECT_EQ(Result("return sv.poolSize .. ' ' .. sv.defaultItemSize.y .. ' ' .. tostring(sv.itemTemplate == tmpl)"),
              "3 50 true");
    // 100 + 150 + 100 + 150 + 100 is exactly 600, so item 5 begins right at the lower edge and is
    // not filled.
    EXPECT_EQ(Result("return made .. ' ' .. back .. ' ' .. refreshed[4] .. ' ' .. tostring(refreshed[5])"), "5 0 1 nil")
        << "items 0 .. 4 fill the 600 of the view";
    // Twenty items of 100 and twenty of 150 make 5000; the default size would have given 40 * 50 =
    // 2000.
    EXPECT_EQ(content->sizeDelta(), Vector2(0, 5000));
    EXPECT_EQ(Result("return UC.ScrollRect_.ScrollView.flagScrollDirection"), "1");

    // Flung down the list: the scroll view's inertia moves the content.
    list->set_velocity({0, 3000});
    frames.Step(8);
    const float at = content->anchoredPosition().y;
    ASSERT_GT(at, 1000.0f);
    std::vector<int> shown;
    for (int i = 0; i < list->dataCount(); ++i)
        if (list->items()[static_cast<size_t>(i)].item) shown.push_back(i);
    // Also guards shown.back() further down, which must not be called on an empty vector.
    ASSERT_FALSE(shown.empty());
    for (int i = 0; i < list->dataCount(); ++i) {
        const KilnEngine::Rect r = list->GetItemLocalRect(i);
        // In content space the view reaches from -at down to -600 - at. The comparisons are
        // strict, so an item that merely touches an edge is out: unscrolled, item 5 has its top at
        // -600 and does not count.
        const bool inView = r.yMax() > -600 - at && r.yMin() < -at;
        EXPECT_EQ(static_cast<bool>(list->items()[static_cast<size_t>(i)].item), inView) << i;
    }
    // Items that left the view must have gone back through the recycle function, or the difference
    // would exceed the number shown.
    EXPECT_EQ(Result("return made - back"), std::to_string(shown.size()));
    EXPECT_EQ(Result("return refreshed[" + std::to_string(shown.back()) + "]"), "1")
        << "an item coming into view is filled once";

    // An empty list returns every item, so the free list is back at its original twelve and none
    // was lost or returned twice.
    ASSERT_EQ(Run("count = 0 sv:UpdateData(true)"), "");
    EXPECT_EQ(Result("return tostring(made == back) .. ' ' .. #free"), "true 12");
    // The fling left the content far down. It goes back to the top so that items 0 to 2, 350 high
    // together, all lie in view for the next update.
    content->set_anchoredPosition({0, 0});
    ASSERT_EQ(Run("count = 3 sv:SetUpdateFunc(function(i) error('fill ' .. i) end)"), "");
    // The error raised for item 0 reaches the caller, yet it does not stop the update: the check
    // after it finds all three items handed out.
    EXPECT_NE(Run("sv:UpdateData(true)").find("fill 0"), std::string::npos) << "the first error";
    EXPECT_EQ(Result("return made - back"), "3") << "the update finished";
    Object::DestroyImmediate(list);
    // Collected again before counting, as at the start, so that both counts are taken under the
    // same conditions.
    state->Collect();
    EXPECT_EQ(state->LiveReferenceCount(), before) << "the functions are let go of";
}

TEST_F(UCScrollBindingTest, AScriptSeesThePagedWindowsDataIndexes) {
    Ref<SceneObject> view = Rect("Window", {375, 667}, {400, 600});
    Ref<RectTransform> content = Rect("Content", {375, 667}, {400, 600}, view)->GetComponent<RectTransform>();
    content->set_anchorMin({0, 1});
    content->set_anchorMax({0, 1});
    Ref<UC::ScrollRect_::ScrollViewEx> window = view->AddComponent<UC::ScrollRect_::ScrollViewEx>();
    window->set_content(content);
    SetGlobal("svx", window);
    SetGlobal("tmpl", Rect("Item", {0, 0}, {10, 10})->GetComponent<RectTransform>());
    // The size function records each index it is asked for, which shows whether the script sees
    // positions in the whole data or positions within the window. No get function is given here,
    // just the template.
    ASSERT_EQ(Run("asked = {} svx.itemTemplate = tmpl svx.poolSize = 2 "
                  "svx:SetItemCountFunc(function() return 500 end) "
                  "svx:SetItemSizeFunc(function(i) asked[#asked + 1] = i return Vector2.New(400, 100) end) "
                  "svx:ScrollTo(300)"),
              "");
    // The window runs from 275 to 324, so sizes are asked for 50 of the 500 items, and the first
    // index asked is 275 and not 0.
    EXPECT_EQ(Result("return svx.pageSize .. ' ' .. asked[1] .. ' ' .. #asked"), "50 275 50")
        << "a window of 50 from 300 - 25";
    Object::DestroyImmediate(window);
}

} // namespace

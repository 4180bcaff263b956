/*
 * Drives a paged scroll view through page calls and pointer drags, and checks the page index, the
 * scroll position and the page reports. The fixture's callback writes each reported page into a
 * log that Take() reads and empties, so an empty result means no report since the last read. The
 * page count has to be set with CalculaScrollRectListNum before page calls have an effect.
 * Animated moves and drags need frames afterwards to reach their page.
 */
#include "RelayTestSupport.h"

#include "ui/scrollrectdrag/FlipPageCircularScrollView.h"

#include "kiln/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RelayTests {
namespace {

using UC::ScrollRectDrag::FlipPageCircularScrollView;

// A 700-wide horizontal view over a 2800-wide content (five pages).
class FlipPageScrollViewTest : public RelayTest {
protected:
    // Inertia is off so that after a drag the content moves by the page slide alone. The log is
    // cleared last, which drops whatever the set-up and the first frame reported.
    FlipPageScrollViewTest() {
        Ref<SceneObject> view = Target("Pages", {375, 667}, {700, 300});
        Ref<SceneObject> box = MakeRect("Content", view, {2800, 300});
        pages = view->AddComponent<FlipPageCircularScrollView>();
        pages->set_content(box->GetComponent<RectTransform>());
        pages->set_vertical(false);
        pages->set_inertia(false);
        pages->set_horizontalNormalizedPosition(0);
        pages->onFlipPageCallBack = System::Action<int32_t>([this](int32_t page) { log.Add(std::to_string(page)); });
        frames.Step();
        log.Clear();
    }
    float Position() const { return pages->horizontalNormalizedPosition(); }

    Ref<FlipPageCircularScrollView> pages;
};

// Page i of n sits at i / (n - 1), so five pages are 0.25 apart. For one page that divisor would
// be zero; the count still becomes 1, but the five old values stay.
TEST_F(FlipPageScrollViewTest, PageValuesAreEvenlySpacedAndFewerThanTwoPagesKeepThem) {
    pages->CalculaScrollRectListNum(5);
    EXPECT_EQ(pages->pageValues(), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    pages->CalculaScrollRectListNum(1);
    EXPECT_EQ(pages->pageValues().size(), 5u);
    EXPECT_EQ(pages->listNum(), 1);
}

TEST_F(FlipPageScrollViewTest, ScrollPageByIndexClampsJumpsAndReportsOnlyChanges) {
    pages->CalculaScrollRectListNum(5);
    pages->ScrollPageByIndex(9, false);
    EXPECT_EQ(pages->nowIndex(), 4);
    EXPECT_NEAR(Position(), 1, 1e-4);
    // Index 9 was already clamped to 4, so this call asks for the current page and adds nothing to
    // the log.
    pages->ScrollPageByIndex(4, false);
    pages->ScrollPageByIndex(-3, false);
    EXPECT_EQ(Take(), "4 0") << "the same page is not reported twice";
    EXPECT_NEAR(Position(), 0, 1e-4);
}

TEST_F(FlipPageScrollViewTest, AnAnimatedPageSlidesThereOverFrames) {
    pages->CalculaScrollRectListNum(5);
    pages->set_slideSpeed(3);
    pages->ScrollPageByIndex(2, true);
    EXPECT_NEAR(Position(), 0, 1e-4) << "not at once";
    frames.Step();
    const float first = Position();
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f);
    // Two seconds leave the slide ample time to end at page 2 of five, which is 2 / 4 = 0.5.
    frames.StepSeconds(2.0);
    EXPECT_NEAR(Position(), 0.5, 1e-3);
}

TEST_F(FlipPageScrollViewTest, PageReadsBeforeTheCountOrAfterItShrankStayOnRealPages) {
    pages->ScrollPageByIndex(3, true);
    EXPECT_EQ(pages->nowIndex(), 0) << "no pages is page 0";
    EXPECT_EQ(Take(), "");
    frames.Step(3);
    EXPECT_NEAR(Position(), 0, 1e-4);

    pages->CalculaScrollRectListNum(5);
    pages->ScrollPageByIndex(4, true);
    // The count shrinks while the slide to page 4 is still under way. The values are now 0, 0.5
    // and 1, so the slide must clamp its index to the last one instead of reading past the end.
    pages->CalculaScrollRectListNum(3);
    frames.StepSeconds(1.0);
    EXPECT_NEAR(Position(), 1, 1e-3) << "page 4 of 3 reads the last";
}

TEST_F(FlipPageScrollViewTest, ALongDragFlipsOnePageAndAShortOneSlidesBack) {
    pages->CalculaScrollRectListNum(5);
    pages->ScrollPageByIndex(2, false);
    pages->set_NeedDragDistance(5000);  // 50 units of world distance
    frames.Step();
    log.Clear();

    pointer.Drag({375, 667}, {345, 667}, 3);
    EXPECT_EQ(Take(), "") << "30 units: too short";
    frames.StepSeconds(1.0);
    EXPECT_NEAR(Position(), 0.5, 1e-3) << "back on its page";

    // The drag covers 300 units, six times the needed 50, and still moves one page. Going left
    // raises the index and going right lowers it.
    pointer.Drag({500, 667}, {200, 667}, 5);
    EXPECT_EQ(Take(), "3");
    EXPECT_EQ(pages->nowIndex(), 3) << "one page, however far";
    frames.StepSeconds(1.0);
    EXPECT_NEAR(Position(), 0.75, 1e-3);

    pointer.Drag({200, 667}, {500, 667}, 5);
    EXPECT_EQ(Take(), "2") << "back the other way";
    pages->ScrollPageByIndex(2, true);
    EXPECT_EQ(Take(), "") << "the page it is on";
}

TEST_F(FlipPageScrollViewTest, ASinglePageIgnoresDrags) {
    pages->CalculaScrollRectListNum(1);
    pointer.Drag({500, 667}, {200, 667}, 5);
    EXPECT_EQ(Take(), "");
    EXPECT_NEAR(Position(), 0, 1e-4) << "the view never started its own drag";
}

} // namespace
} // namespace RelayTests

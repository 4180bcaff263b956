/*
 * Checks how a RectTransform turns anchors, pivot, size delta and anchored position into a rect
 * and a local position, and how both follow changes further up. Most tests hang children below a
 * 200 x 100 parent and compare with values worked out by hand. Rects are remembered between reads,
 * so several tests read one, change something above it and read again. The screen size is static
 * state shared by the whole program, so it is reset after each test.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// The layout multiplies fractions such as 0.2 and 0.6, which floats can't hold exactly.
constexpr float kTolerance = 1e-4f;

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.width, expected.width, kTolerance);
    EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

void ExpectVector(const Vector2& actual, const Vector2& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

// A 200 x 100 parent around its centre, so its rect is (-100, -50, 200, 100).
class RectTransformTest : public EngineTest {
protected:
    void SetUp() override {
        parent = Make("Parent")->AddComponent<RectTransform>();
        parent->set_sizeDelta({200, 100});
    }
    // Only one test sets the screen size, but the reset runs after all of them, also when an
    // assertion ends a test early.
    void TearDown() override { Screen::ResetForTests(); }

    Ref<RectTransform> Child(const Ref<RectTransform>& of) {
        return Make("Child", of->gameObject())->AddComponent<RectTransform>();
    }

    Ref<RectTransform> parent;
};

TEST_F(RectTransformTest, RectComesFromAnchorsSizeDeltaAndPivotInTheParent) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        // The rect is in the child's own space, with the pivot at its origin, while localPosition
        // places that pivot in the parent's space.
        Rect rect;
        Vector2 localPosition;
    };
    // The size is the parent's size times the anchor span, plus sizeDelta. In the last case the
    // width is 200 * (0.6 - 0.2) = 80. Its pivot sits at the top left of the span, x = -100 + 0.2
    // * 200 = -60 and y = 50, so the rect hangs down from 0 to -100.
    const Case cases[] = {
        {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, 10}, {0, 0}, {-10, -5, 20, 10}, {0, 0}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {-90, -45, 180, 90}, {0, 0}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {5, 6}, {0, 0, 30, 40}, {-95, -44}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {30, 40}, {-5, -6}, {-30, -40, 30, 40}, {95, 44}},
        {"horizontal stretch", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 20}, {0, 3}, {-100, -10, 200, 20}, {0, 3}},
        {"partial anchors, top-left pivot", {0.2f, 0}, {0.6f, 1}, {0, 1}, {0, 0}, {0, 0}, {0, -100, 80, 100}, {-60, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<RectTransform> child = Child(parent);
        child->set_anchorMin(c.anchorMin);
        child->set_anchorMax(c.anchorMax);
        child->set_pivot(c.pivot);
        child->set_sizeDelta(c.sizeDelta);
        child->set_anchoredPosition(c.anchoredPosition);
        ExpectRect(child->rect(), c.rect);
        ExpectVector(child->localPosition(), c.localPosition);
        // The anchored position must read back as it was set, though it is measured from the
        // anchors and not from the parent's origin.
        ExpectVector(child->anchoredPosition(), c.anchoredPosition);
        Object::DestroyImmediate(child->gameObject());
    }
}

TEST_F(RectTransformTest, AParentThatResizesCarriesItsChildrenAlong) {
    Ref<RectTransform> stretched = Child(parent);
    stretched->set_anchorMin({0, 0});
    stretched->set_anchorMax({1, 1});
    stretched->set_sizeDelta({-20, -20});
    Ref<RectTransform> corner = Child(stretched);
    corner->set_anchorMin({1, 0});
    corner->set_anchorMax({1, 0});
    corner->set_pivot({1, 0});
    corner->set_sizeDelta({10, 10});
    corner->set_anchoredPosition({-2, 3});
    // The stretched rect is (-90, -40, 180, 80), so its lower right corner, where both anchors
    // lie, is at (90, -40).
    ExpectVector(corner->localPosition(), {90 - 2, -40 + 3});

    parent->set_sizeDelta({400, 300});
    // 400 - 20 = 380 and 300 - 20 = 280, centred on the pivot.
    ExpectRect(stretched->rect(), {-190, -140, 380, 280});
    ExpectVector(corner->anchoredPosition(), {-2, 3});
    // The grandchild follows through the stretched child.
    ExpectVector(corner->localPosition(), {190 - 2, -140 + 3});

    parent->set_pivot({0, 0}); // the parent's rect moves within its own space
    ExpectVector(parent->anchoredPosition(), {0, 0});
    ExpectRect(stretched->rect(), {-190, -140, 380, 280});
    // With its pivot at the lower left the parent's rect runs from (0, 0) to (400, 300), so the
    // child's centre moves to (200, 150). The child's own rect is relative to its own pivot and
    // stays the same.
    ExpectVector(stretched->localPosition(), {200, 150});
}

TEST_F(RectTransformTest, AnchorAndPivotChangesKeepAnchoredPositionAndSizeDelta) {
    Ref<RectTransform> child = Child(parent);
    child->set_sizeDelta({40, 20});
    child->set_anchoredPosition({7, 8});
    child->set_anchorMin({0, 0});
    child->set_anchorMax({0, 0});
    child->set_pivot({0, 0});
    ExpectVector(child->anchoredPosition(), {7, 8});
    ExpectVector(child->sizeDelta(), {40, 20});
    // The same numbers now count from the parent's lower left corner: -100 + 7 = -93 and -50 + 8 =
    // -42.
    ExpectVector(child->localPosition(), {-93, -42});
}

// Rects are remembered until some rect changes: a set that leaves the rect
// as it was keeps them, one that changes it reaches the children's.
TEST_F(RectTransformTest, ASetThatLeavesTheRectAsItWasKeepsTheRememberedRects) {
    Ref<RectTransform> child = Child(parent);
    child->set_anchorMin({0, 0});
    child->set_anchorMax({1, 1});
    child->set_sizeDelta({-20, -20});
    ExpectRect(child->rect(), Rect(-90, -40, 180, 80));
    // A counter that stands still as long as no rect changes. Comparing it shows that the sets
    // below dropped nothing, which equal rects alone could not prove.
    const uint64_t epoch = RectTransform::rectEpoch();
    // Each of these sets a value that the parent already has.
    parent->set_sizeDelta({200, 100});
    parent->set_pivot({0.5f, 0.5f});
    parent->set_anchorMin(parent->anchorMin());
    EXPECT_EQ(RectTransform::rectEpoch(), epoch);
    ExpectRect(child->rect(), Rect(-90, -40, 180, 80));

    // Anchors moved with the size they span kept: the same rect.
    child->set_anchorMin({0.5f, 0.5f});
    child->set_anchorMax({0.5f, 0.5f});
    child->set_sizeDelta({180, 80});
    ExpectRect(child->rect(), Rect(-90, -40, 180, 80));

    parent->set_sizeDelta({300, 100});
    EXPECT_NE(RectTransform::rectEpoch(), epoch);
    ExpectRect(parent->rect(), Rect(-150, -50, 300, 100));
    ExpectRect(child->rect(), Rect(-90, -40, 180, 80)); // fixed anchors: its own size
    child->set_anchorMin({0, 0});
    child->set_anchorMax({1, 1});
    child->set_sizeDelta({-20, -20});
    // Stretched again, the child follows the parent's new width: 300 - 20 = 280.
    ExpectRect(child->rect(), Rect(-140, -40, 280, 80));
    parent->set_sizeDelta({100, 60});
    ExpectRect(child->rect(), Rect(-40, -20, 80, 40));
}

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheAnchors) {
    Ref<RectTransform> child = Child(parent);
    child->set_anchorMin({0, 0});
    child->set_anchorMax({1, 1});
    child->set_offsetMin({10, 20});
    child->set_offsetMax({-30, -40});
    ExpectVector(child->offsetMin(), {10, 20});
    ExpectVector(child->offsetMax(), {-30, -40});
    // The size delta is offsetMax minus offsetMin: -30 - 10 = -40 and -40 - 20 = -60.
    ExpectVector(child->sizeDelta(), {-40, -60});
    // The rect in the parent's space is the parent's inset by the offsets.
    const Rect r = child->rect();
    const Vector3 at = child->localPosition();
    // The left edge is at -100 + 10 = -90 and the bottom at -50 + 20 = -30. What remains is 200 -
    // 40 = 160 by 100 - 60 = 40.
    ExpectRect(Rect(at.x + r.x, at.y + r.y, r.width, r.height), Rect(-90, -30, 160, 40));
}

TEST_F(RectTransformTest, SizeAndEdgeHelpers) {
    Ref<RectTransform> child = Child(parent);
    child->set_anchorMin({0.25f, 0});
    child->set_anchorMax({0.75f, 1});
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 30);
    ExpectVector(child->rect().size(), {150, 30});
    // The anchors span 100 x 100 of the parent and stay put, so the delta makes up the difference:
    // 150 - 100 = 50 and 30 - 100 = -70.
    ExpectVector(child->sizeDelta(), {50, -70});

    Ref<RectTransform> strip = Child(parent);
    strip->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 20);
    // Both vertical anchors go to the top edge, so the strip keeps its height and its distance
    // when the parent's height changes.
    EXPECT_EQ(strip->anchorMin().y, 1.0f);
    EXPECT_EQ(strip->anchorMax().y, 1.0f);
    const Vector3 at = strip->localPosition();
    // The parent's top is at 50 and the inset counts inwards from it.
    EXPECT_NEAR(at.y + strip->rect().yMax(), 50 - 5, kTolerance);
    EXPECT_NEAR(strip->rect().height, 20, kTolerance);

    // The second call handles the other axis, counting right from the parent's left edge at -100.
    strip->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 12, 30);
    EXPECT_NEAR(strip->localPosition().x + strip->rect().xMin(), -100 + 12, kTolerance);
    EXPECT_NEAR(strip->rect().width, 30, kTolerance);
}

TEST_F(RectTransformTest, WorldCornersFollowThePose) {
    parent->set_localPosition({100, 200, 0});
    parent->set_localScale({2, 2, 1});
    const auto corners = parent->GetWorldCorners();
    // Scaled by 2, the 200 x 100 rect covers 400 x 200 around (100, 200). The corners go clockwise
    // from the lower left, and callers that index them depend on this order.
    const Vector3 expected[] = {{-100, 100, 0}, {-100, 300, 0}, {300, 300, 0}, {300, 100, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(corners[i].x, expected[i].x, kTolerance);
        EXPECT_NEAR(corners[i].y, expected[i].y, kTolerance);
    }
}

TEST_F(RectTransformTest, ItReplacesThePlainTransformKeepingPoseAndChildren) {
    Ref<SceneObject> object = Make("Plain");
    object->transform()->set_localPosition({3, 4, 5});
    Ref<SceneObject> child = Make("Kid", object);
    // Held across the swap to show that references to the old Transform turn empty and don't pass
    // to the new one.
    Ref<Transform> before = object->transform();
    Ref<RectTransform> rect = object->AddComponent<RectTransform>();
    ASSERT_TRUE(rect);
    EXPECT_FALSE(before) << "the plain Transform is gone";
    EXPECT_TRUE(object->transform() == rect);
    EXPECT_EQ(rect->localPosition(), Vector3(3, 4, 5));
    // The child was attached to the plain Transform and must have been handed over.
    EXPECT_EQ(rect->childCount(), 1);
    // Without a parent rect the anchored position is the local position.
    ExpectVector(rect->anchoredPosition(), {3, 4});
    ExpectVector(rect->sizeDelta(), RectTransform::DefaultSize);
    // Ensure returns the existing one instead of adding another.
    EXPECT_TRUE(RectTransform::Ensure(object.Get()) == rect);
    EXPECT_FALSE(object->AddComponent<RectTransform>()) << "only one transform";
}

// rect() is remembered between changes; every way a rect can change must
// show at once, however deep.
TEST_F(RectTransformTest, ARememberedRectFollowsEveryChangeAbove) {
    Ref<RectTransform> stretched = Child(parent);
    stretched->set_anchorMin({0, 0});
    stretched->set_anchorMax({1, 1});
    stretched->set_sizeDelta({0, 0});
    Ref<RectTransform> leaf = Child(stretched);
    leaf->set_anchorMin({0, 0});
    leaf->set_anchorMax({1, 1});
    leaf->set_sizeDelta({-10, -10});
    // This read fills the remembered rect, without which the changes below would have nothing to
    // make stale.
    ExpectRect(leaf->rect(), {-95, -45, 190, 90});
    ExpectRect(leaf->rect(), {-95, -45, 190, 90}); // read twice: the remembered one

    parent->set_sizeDelta({300, 100}); // a grandparent's size
    // The change passes through the stretched rect between them: 300 - 10 = 290.
    ExpectRect(leaf->rect(), {-145, -45, 290, 90});

    Ref<RectTransform> other = Make("Other")->AddComponent<RectTransform>();
    other->set_sizeDelta({50, 60});
    stretched->SetParent(other, false); // a move to another parent
    // 50 - 10 = 40 and 60 - 10 = 50, taken from the new grandparent.
    ExpectRect(leaf->rect(), {-20, -25, 40, 50});

    // A plain parent that becomes a RectTransform gives its children a parent rect.
    Ref<SceneObject> plain = Make("Plain");
    Ref<RectTransform> orphan = Make("Orphan", plain)->AddComponent<RectTransform>();
    orphan->set_anchorMin({0, 0});
    orphan->set_anchorMax({1, 1});
    orphan->set_sizeDelta({0, 0});
    // A plain Transform has no rect to stretch over, so the size is zero. That empty result is
    // remembered too and must be dropped when the parent is replaced.
    ExpectRect(orphan->rect(), {0, 0, 0, 0});
    plain->AddComponent<RectTransform>();
    ExpectRect(orphan->rect(), {-50, -50, 100, 100});

    // A copy is laid out in its own parent.
    Ref<RectTransform> copy = Object::Instantiate(leaf, parent);
    // The original lies in a 50 x 60 rect by now, but the copy goes under the 300 x 100 parent, so
    // it must not bring the original's remembered rect along.
    ExpectRect(copy->rect(), {-145, -45, 290, 90});
}

TEST_F(RectTransformTest, ARootCanvasIsLaidOverTheScreen) {
    Screen::SetSize(800, 600);
    Ref<SceneObject> root = Make("Canvas");
    Ref<Canvas> canvas = root->AddComponent<Canvas>();
    Ref<RectTransform> rect = canvas->rectTransform();
    ASSERT_TRUE(rect) << "a canvas brings its RectTransform";
    ExpectVector(rect->rect().size(), {800, 600});
    // The pivot is at the centre, so the canvas sits at half the screen size with its lower left
    // corner at the world's origin.
    EXPECT_EQ(rect->position(), Vector3(400, 300, 0));
    Ref<RectTransform> full = Child(rect);
    full->set_anchorMin({0, 0});
    full->set_anchorMax({1, 1});
    full->set_sizeDelta({0, 0});

    Screen::SetSize(1000, 500);
    // A new screen size reaches the canvas only through an update, which is forced here because no
    // frame is run.
    Canvas::ForceUpdateCanvases();
    ExpectVector(full->rect().size(), {1000, 500});
    canvas->set_scaleFactor(2);
    // The rect is the screen divided by the factor, 1000 / 2 by 500 / 2, and the scale of 2 makes
    // it cover the screen again. Setting the factor applies this at once.
    ExpectVector(rect->rect().size(), {500, 250});
    EXPECT_EQ(rect->lossyScale(), Vector3(2, 2, 2));
    // The screen size is divided by the factor, so zero is refused with an exception.
    EXPECT_THROW(canvas->set_scaleFactor(0), System::ArgumentOutOfRangeException);
}

} // namespace

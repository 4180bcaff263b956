/*
 * Checks Rect's containment and overlap tests, its edge and center setters, and the mapping
 * between points and normalized coordinates. Results that come out exact are compared with Equals,
 * those that may pick up rounding with Near. Each test builds its own rects and shares no state
 * with the others.
 */
#include "kiln/engine/math/Rect.h"

#include "MathTestHelpers.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using KilnEngine::Testing::Near;

TEST(Rect, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
    const Rect rect(10, 20, 30, 40); // x 10..40, y 20..60
    const struct {
        Vector2 point;
        bool inside;
    } cases[] = {
        {{10, 20}, true},      {{39.999f, 59.999f}, true}, {{40, 30}, false},  {{20, 60}, false},
        {{9.999f, 30}, false}, {{20, 19.999f}, false},     {{25, 40}, true},   {{40, 60}, false},
        {{10, 59.999f}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rect.Contains(c.point), c.inside) << c.point.ToString(3);
    EXPECT_TRUE(rect.Contains(Vector3(15, 25, -100)));
    // With no width or height the included min edge is also the excluded max edge, so not even the
    // corner itself is inside.
    EXPECT_FALSE(Rect(0, 0, 0, 0).Contains(Vector2(0, 0)));
}

TEST(Rect, InvertedRectsNeedAllowInverse) {
    // Negative sizes run backwards from the start: x 40 - 30 = 10 and y 60 - 40 = 20.
    const Rect inverted(40, 60, -30, -40); // same area as (10, 20, 30, 40)
    EXPECT_FALSE(inverted.Contains(Vector2(25, 40)));
    EXPECT_TRUE(inverted.Contains(Vector3(25, 40, 0), true));
    EXPECT_TRUE(inverted.Ordered().Equals(Rect(10, 20, 30, 40)));
    EXPECT_FALSE(inverted.Overlaps(Rect(20, 30, 5, 5)));
    EXPECT_TRUE(inverted.Overlaps(Rect(20, 30, 5, 5), true));
}

TEST(Rect, OverlapsExcludesTouchingEdges) {
    const Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.Overlaps(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(a.Overlaps(Rect(2, 2, 1, 1)));
    EXPECT_FALSE(a.Overlaps(Rect(10, 0, 5, 5)));
    EXPECT_FALSE(a.Overlaps(Rect(0, -5, 5, 5)));
    EXPECT_FALSE(a.Overlaps(Rect(20, 20, 1, 1)));
}

TEST(Rect, EdgeSettersKeepTheOppositeEdge) {
    Rect r(10, 20, 30, 40);
    // The right edge stays at 40, so moving the left one from 10 to 0 widens the rect from 30 to
    // 40.
    r.SetXMin(0);
    EXPECT_TRUE(r.Equals(Rect(0, 20, 40, 40)));
    r.SetYMax(100);
    EXPECT_TRUE(r.Equals(Rect(0, 20, 40, 80)));
    r.SetMin(Vector2(10, 30));
    EXPECT_TRUE(r.Equals(Rect(10, 30, 30, 70)));
    // Unlike the edge setters this moves the rect and keeps its size: 0 - 30 / 2 = -15 and 0 - 70
    // / 2 = -35.
    r.SetCenter(Vector2(0, 0));
    EXPECT_TRUE(r.Equals(Rect(-15, -35, 30, 70)));
    EXPECT_TRUE(r.center().Equals(Vector2(0, 0)));
    EXPECT_TRUE(Rect::MinMaxRect(1, 2, 4, 6).Equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(Rect(Vector2(1, 2), Vector2(3, 4)) == Rect(1, 2, 3, 4));
    EXPECT_TRUE(Rect(1, 2, 3, 4).max().Equals(Vector2(4, 6)));
}

TEST(Rect, NormalizedCoordinatesAndText) {
    const Rect r(10, 20, 30, 40);
    EXPECT_TRUE(Near(Rect::NormalizedToPoint(r, Vector2(0.5f, 0.25f)), Vector2(25, 30)));
    // Both inputs are clamped to 0..1 first, so (2, -1) acts as (1, 0) and lands on a corner.
    EXPECT_TRUE(Near(Rect::NormalizedToPoint(r, Vector2(2, -1)), Vector2(40, 20)));
    EXPECT_TRUE(Near(Rect::PointToNormalized(r, Vector2(25, 30)), Vector2(0.5f, 0.25f)));
    // A rect without size has no fraction to give; the result is 0, not a division by zero.
    EXPECT_TRUE(Near(Rect::PointToNormalized(Rect(5, 5, 0, 0), Vector2(7, 7)), Vector2(0, 0)));
    EXPECT_EQ(Rect(0, 0, 1, 1).ToString(), "(x:0.00, y:0.00, width:1.00, height:1.00)");
}

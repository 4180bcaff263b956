/*
 * Checks 2D physics queries (point overlaps, ray and circle casts, casts of a collider or body,
 * and 3D rays against 2D shapes) with answers worked out by hand. Each test places a few colliders
 * through the fixture's helpers and queries them at once, without stepping a frame, so a query has
 * to see positions, layers and trigger flags as they were just set. Tests that flip a global query
 * switch first make the checks that need its default.
 */
#include "Physics2DTestSupport.h"

#include "kiln/engine/render/LayerMask.h"

#include <array>
#include <cmath>
#include <limits>

namespace KilnTests {
namespace {

constexpr float kTol = 1e-4f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares each axis by itself, so a failure shows which component is off; the label tells table
// rows apart.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
}

using QueryTest = Physics2DTest;

TEST_F(QueryTest, OverlapPointFollowsRotationOffsetAndScale) {
    // Box 2x1 at (3, 0) turned 90°: x in [2.5, 3.5], y in [-1, 1].
    auto box = Box("box", {3, 0}, {2, 1}, 90.0f);
    // Circle of radius 0.5 scaled (2, 1): radius 1, its offset (1, 0) scaled to (2, 0).
    auto circle = Place("circle", {-10, 0}, 0.0f, Vector3(2, 1, 1))->AddComponent<CircleCollider2D>();
    // The offset moves the centre to x = -10 + 2 = -8, so the circle spans -9 to -7 and the
    // object's own position (-10, 0) lies outside.
    circle->set_offset({1, 0});
    // Triangle offset by (1, 1), scaled 2: corners (2, 2), (4, 2), (2, 4).
    auto triangle = Place("triangle", {0, 10}, 0.0f, Vector3(2, 2, 1))->AddComponent<PolygonCollider2D>();
    triangle->set_points({{0, 0}, {1, 0}, {0, 1}});
    // With the position added, the slanted edge is x + (y - 10) = 6. (3.9, 12.05) gives 5.95 and
    // is inside; (3.5, 13.5) gives 7 and is outside.
    triangle->set_offset({1, 1});

    // Points are picked to expose a skipped transform: (3.9, 0) would be inside the box without
    // its rotation, and (3, 0.9) outside. None lies on an edge, so the rows don't depend on how a
    // boundary counts.
    struct Case {
        Ref<Collider2D> collider;
        Vector2 point;
        bool inside;
    } cases[] = {
        {box, {3.0f, 0.9f}, true},     {box, {3.4f, -0.9f}, true},    {box, {3.9f, 0.0f}, false},
        {box, {3.0f, 1.1f}, false},    {circle, {-7.1f, 0.0f}, true}, {circle, {-8.0f, 0.9f}, true},
        {circle, {-8.0f, 1.1f}, false}, {circle, {-10.0f, 0.0f}, false},
        {triangle, {2.5f, 12.5f}, true}, {triangle, {3.9f, 12.05f}, true}, {triangle, {3.5f, 13.5f}, false},
        {triangle, {1.9f, 13.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.collider->OverlapPoint(c.point), c.inside) << c.collider->name() << " " << c.point.x << "," << c.point.y;
        // The shapes are far apart, so a point inside one can only find that one. For an outside
        // point this just requires that the listed collider is not returned.
        EXPECT_EQ(Physics2D::OverlapPoint(c.point) == c.collider, c.inside) << c.collider->name();
    }
    // Comparisons with NaN are false, so a test written as "reject if beyond an edge" would let
    // this point in.
    EXPECT_FALSE(box->OverlapPoint({kNaN, 0}));
    // The bounds follow the rotation: without it min x would be 2 and max y 0.5.
    const Bounds bounds = box->bounds();
    EXPECT_NEAR(bounds.min().x, 2.5f, kTol);
    EXPECT_NEAR(bounds.max().y, 1.0f, kTol);
}

TEST_F(QueryTest, CircleCastAgainstBoxAndCircleMatchesClosedForms) {
    Box("box", {5, 0}, {2, 2});
    Circle("ball", {0, 5}, 1.0f);
    // Box corner: the centre passes 0.3 above (4, 1), so it touches sqrt(0.25 - 0.09) = 0.4 before
    // it, at x = 3.6, with normal (-0.4, 0.3) / 0.5. Circle off centre: the radii add up to 1.5
    // and the sideways gap is 0.9, so the centres are 1.2 apart in y, which puts the centroid at y
    // = 3.8. The direction (0, 2) shows that length doesn't scale the distance, and radius 0 acts
    // as a ray.
    struct Case {
        const char* name;
        Vector2 origin, direction;
        float radius, distance;
        Vector2 point, normal, centroid;
        float hitDistance;
    } cases[] = {
        {"box face", {0, 0}, {1, 0}, 0.5f, 10.0f, {4, 0}, {-1, 0}, {3.5f, 0}, 3.5f},
        {"box corner", {0, 1.3f}, {1, 0}, 0.5f, 10.0f, {4, 1}, {-0.8f, 0.6f}, {3.6f, 1.3f}, 3.6f},
        {"circle head on", {0, 0}, {0, 2}, 0.5f, 10.0f, {0, 4}, {0, -1}, {0, 3.5f}, 3.5f},
        {"circle off centre", {0.9f, 0}, {0, 1}, 0.5f, 10.0f, {0.6f, 4.2f}, {0.6f, -0.8f}, {0.9f, 3.8f}, 3.8f},
        {"ray at box", {0, 0.5f}, {1, 0}, 0.0f, 8.0f, {4, 0.5f}, {-1, 0}, {4, 0.5f}, 4.0f},
    };
    for (const auto& c : cases) {
        const RaycastHit2D hit = Physics2D::CircleCast(c.origin, c.radius, c.direction, c.distance);
        ASSERT_TRUE(hit) << c.name;
        ExpectNear(hit.point, c.point, c.name);
        ExpectNear(hit.normal, c.normal, c.name);
        ExpectNear(hit.centroid, c.centroid, c.name);
        EXPECT_NEAR(hit.distance, c.hitDistance, kTol) << c.name;
        // The fraction is relative to the requested distance, not to the path left: 3.5 of 10
        // gives 0.35.
        EXPECT_NEAR(hit.fraction, c.hitDistance / c.distance, kTol) << c.name;
    }
    // Contact needs 3.5 units of travel, as in the first row, so 3.4 just misses.
    EXPECT_FALSE(Physics2D::CircleCast({0, 0}, 0.5f, {1, 0}, 3.4f)) << "stops short of the box";
    EXPECT_FALSE(Physics2D::CircleCast({0, 0}, 0.5f, {-1, 0})) << "nothing that way, with no distance limit";
}

TEST_F(QueryTest, CastStartingInsideReportsZeroDistanceAgainstTheDirection) {
    auto box = Box("box", {5, 0}, {2, 2});
    RaycastHit2D hit = Physics2D::CircleCast({5, 0}, 0.25f, {0, 1});
    ASSERT_TRUE(hit);
    // An exact compare: an initial overlap gives zero itself, not a small rounded distance.
    EXPECT_EQ(hit.distance, 0.0f);
    ExpectNear(hit.normal, {0, -1}, "normal");
    ExpectNear(hit.point, {5, 0}, "point");

    // With the switch off, a ray from inside must skip the box altogether and not report its far
    // face; one from outside still hits.
    Physics2D::set_queriesStartInColliders(false);
    EXPECT_FALSE(Physics2D::Raycast({5, 0}, {1, 0}));
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}));
}

TEST_F(QueryTest, BufferQueriesWriteAtMostTheBufferNearestFirst) {
    // Created out of distance order, so results in creation order would fail.
    Box("far", {9, 0}, {1, 1});
    Box("near", {3, 0}, {1, 1});
    Box("middle", {6, 0}, {1, 1});
    std::array<RaycastHit2D, 2> two;
    // Three boxes are on the path, but the return value counts the hits written, so it stops at
    // the buffer size.
    EXPECT_EQ(Physics2D::CircleCastNonAlloc({0, 0}, 0.1f, {1, 0}, two), 2);
    EXPECT_EQ(two[0].collider->name(), "near");
    EXPECT_EQ(two[1].collider->name(), "middle");
    std::array<RaycastHit2D, 5> five;
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, ContactFilter2D::NoFilter(), five), 3);
    EXPECT_FALSE(five[3]);
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, ContactFilter2D::NoFilter(), std::span<RaycastHit2D>()), 0);

    std::array<Ref<Collider2D>, 1> one;
    EXPECT_EQ(Physics2D::OverlapCircle({6, 0}, 10.0f, ContactFilter2D::NoFilter(), one), 1);
    std::array<Ref<Collider2D>, 4> four;
    // The outer boxes' nearest faces are at x = 3.5 and 8.5, both 2.5 from the centre: 2.6 reaches
    // them, 2.4 finds only the middle box.
    EXPECT_EQ(Physics2D::OverlapCircle({6, 0}, 2.6f, ContactFilter2D::NoFilter(), four), 3);
    EXPECT_EQ(Physics2D::OverlapCircle({6, 0}, 2.4f, ContactFilter2D::NoFilter(), four), 1);
}

TEST_F(QueryTest, NonFiniteInputsGiveNoHits) {
    // The box stands in the path of a cast along +x, so an empty result comes from the bad input
    // and not from an empty scene.
    Box("box", {5, 0}, {2, 2});
    std::array<RaycastHit2D, 2> hits;
    struct Case {
        const char* name;
        Vector2 origin, direction;
        float radius, distance;
    } cases[] = {
        {"nan origin", {kNaN, 0}, {1, 0}, 0.5f, kInf}, {"inf origin", {0, kInf}, {1, 0}, 0.5f, kInf},
        {"nan direction", {0, 0}, {kNaN, 0}, 0.5f, kInf}, {"zero direction", {0, 0}, {0, 0}, 0.5f, kInf},
        {"nan radius", {0, 0}, {1, 0}, kNaN, kInf},      {"inf radius", {0, 0}, {1, 0}, kInf, kInf},
        {"nan distance", {0, 0}, {1, 0}, 0.5f, kNaN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Physics2D::CircleCastNonAlloc(c.origin, c.radius, c.direction, hits, c.distance), 0) << c.name;
        EXPECT_FALSE(Physics2D::CircleCast(c.origin, c.radius, c.direction, c.distance)) << c.name;
        // The buffer is shared by all rows, so this also shows that a refused query wrote nothing
        // into it.
        EXPECT_FALSE(hits[0]) << c.name;
    }
    EXPECT_FALSE(Physics2D::OverlapCircle({0, 0}, kNaN));
    EXPECT_FALSE(Physics2D::OverlapPoint({kNaN, kNaN}));
    EXPECT_FALSE(Physics2D::GetRayIntersection(Ray(Vector3(kNaN, 0, -10), Vector3(0, 0, 1))));
}

TEST_F(QueryTest, ColliderAndBodyCastsPassTheLayerFilter) {
    auto mover = Box("mover", {0, 0}, {1, 1});
    auto body = Body(mover);
    // A second collider of the same body, on a child: never reported.
    auto part = Make("part", mover->gameObject())->AddComponent<CircleCollider2D>();
    part->transform()->set_localPosition(Vector3(0, 2, 0));
    auto wall8 = Box("wall8", {3, 0}, {1, 4});
    wall8->gameObject()->set_layer(8);
    auto wall9 = Box("wall9", {6, 0}, {1, 6});
    wall9->gameObject()->set_layer(9);

    ContactFilter2D only9;
    // The filter takes a bit mask, not a layer number.
    only9.SetLayerMask(1 << 9);
    std::array<RaycastHit2D, 4> hits;
    ASSERT_EQ(mover->Cast({1, 0}, only9, hits), 1);
    EXPECT_EQ(hits[0].collider, wall9);
    EXPECT_NEAR(hits[0].distance, 5.0f, kTol); // box face 0.5 to wall face 5.5
    ExpectNear(hits[0].centroid, {5.0f, 0}, "centroid");

    ASSERT_EQ(mover->Cast({1, 0}, hits), 2);
    EXPECT_EQ(hits[0].collider, wall8);

    // The body sweeps both its colliders; each wall once, at its nearest hit.
    ASSERT_EQ(body->Cast({1, 0}, hits), 2);
    EXPECT_EQ(hits[0].collider, wall8);
    EXPECT_NEAR(hits[0].distance, 2.0f, kTol);
    EXPECT_EQ(hits[1].collider, wall9);
    EXPECT_NEAR(hits[1].distance, 5.0f, kTol);
    ASSERT_EQ(body->Cast({1, 0}, only9, hits), 1);
    // The walls have no body, so a hit on one carries an empty reference.
    EXPECT_EQ(hits[0].rigidbody(), Ref<Rigidbody2D>());
    EXPECT_EQ(body->attachedColliderCount(), 2);
}

TEST_F(QueryTest, TriggersAndLayerMasks) {
    auto zone = Box("zone", {3, 0}, {1, 1});
    zone->set_isTrigger(true);
    Box("ignored", {6, 0}, {1, 1})->gameObject()->set_layer(2); // "Ignore Raycast"
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).collider, zone);
    Physics2D::set_queriesHitTriggers(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}));
    // A cast without a mask leaves out layer 2, as the miss above shows; AllLayers brings it back.
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, kInf, Physics2D::AllLayers).collider->name(), "ignored");
    ContactFilter2D filter;
    std::array<RaycastHit2D, 2> hits;
    // The single hit is the box on layer 2, so a default filter doesn't exclude that layer.
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, filter, hits), 1) << "a default filter skips triggers";
    // An unknown name adds no bit: 4 | 32 = 36.
    EXPECT_EQ(LayerMask::GetMask({"Ignore Raycast", "UI", "nope"}), (1 << 2) | (1 << 5));
    LayerMask::SetLayerName(9, "BattleScene");
    EXPECT_EQ(LayerMask::NameToLayer("BattleScene"), 9);
}

TEST_F(QueryTest, RayIntersectionHitsEachColliderInItsPlaneNearestFirst) {
    auto back = Box("back", {0, 0}, {2, 2});
    back->transform()->set_position(Vector3(0, 0, 5));
    auto front = Circle("front", {0, 0}, 1.0f);
    // Moved half a unit sideways, the circle of radius 1 still covers the ray at x = 0. Its plane
    // z = -2 is 8 from the origin at z = -10; the back box at z = 5 is 15 away.
    front->transform()->set_position(Vector3(0.5f, 0, -2));
    Box("aside", {10, 0}, {1, 1});
    const Ray ray(Vector3(0, 0, -10), Vector3(0, 0, 1));
    const auto all = Physics2D::GetRayIntersectionAll(ray);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, front);
    EXPECT_NEAR(all[0].distance, 8.0f, kTol);
    EXPECT_EQ(all[1].collider, back);
    // A limit of 10 lies between the two planes, and 7 falls short of both.
    EXPECT_EQ(Physics2D::GetRayIntersection(ray, 10.0f).collider, front);
    EXPECT_FALSE(Physics2D::GetRayIntersection(ray, 7.0f));
}

} // namespace
} // namespace KilnTests

/*
 * Checks the arguments of 2D queries, settings and steps, then hands the work to PhysicsWorld2D,
 * which holds the colliders, the settings and a shared scratch vector of hits. Casts and ray
 * intersections fill that scratch, then SortAndCopy puts the nearest hits into the caller's
 * buffer, so no other query may run between the two halves. Overlap queries skip the scratch and
 * write straight into the caller's span in collider order. Layer-mask forms build a
 * ContactFilter2D through MaskFilter, so both kinds use the same helpers.
 */
#include "kiln/engine/physics2d/Physics2D.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/detail/PhysicsWorld2D.h"
#include "kiln/engine/physics2d/detail/Shape2D.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KilnEngine {

using detail::PhysicsWorld2D;
using detail::Shape2D;

namespace {

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A layer serves as a shift count and as an index into the collision masks, so 0 and 31 pass while
// -1 and 32 throw.
void CheckLayer(int layer) {
    if (layer < 0 || layer >= 32)
        throw System::ArgumentOutOfRangeException("Layer " + std::to_string(layer) + " is outside 0..31");
}

// A cast of `moving` from its place along `direction`; the hits land in
// the shared scratch. False when the arguments give no hits at all.
bool CastShape(const Shape2D& moving, const Vector2& direction, float distance, const ContactFilter2D& filter) {
    auto& hits = PhysicsWorld2D::QueryScratch();
    hits.clear();
    // NaN has to be caught here because std::max(NaN, 0.0f) below would return NaN; infinity
    // passes and means an unlimited cast.
    if (!Finite(direction) || std::isnan(distance)) return false;
    const Vector2 unit = direction.normalized();
    if (unit.sqrMagnitude() == 0.0f) return false;
    // A negative distance becomes 0. The predicate excludes no collider, unlike Rigidbody2D::Cast,
    // which leaves out the body's own.
    PhysicsWorld2D::CastAgainstAll(moving, unit, std::max(distance, 0.0f), filter, [](const Collider2D*) { return false; },
                                   hits);
    return true;
}

// Reads whatever the scratch holds, so call it right after CastShape or RayIntersections. The
// one-slot span limits the copy to the nearest hit; with an empty scratch `best` keeps its
// default, which converts to false.
RaycastHit2D Nearest() {
    RaycastHit2D best;
    PhysicsWorld2D::SortAndCopy(PhysicsWorld2D::QueryScratch(), std::span<RaycastHit2D>(&best, 1));
    return best;
}

int CircleCastInto(const Vector2& origin, float radius, const Vector2& direction, const ContactFilter2D& filter,
                   std::span<RaycastHit2D> results, float distance) {
    // Radius 0 is allowed and makes the circle a point, which is how the buffer form of Raycast
    // runs. A rejected argument returns before `results` is touched.
    if (!Finite(origin) || !std::isfinite(radius) || radius < 0.0f) return 0;
    if (!CastShape(Shape2D::Circle(origin, radius), direction, distance, filter)) return 0;
    return PhysicsWorld2D::SortAndCopy(PhysicsWorld2D::QueryScratch(), results);
}

// Running colliders passing the filter whose shape passes `test`, in order.
template <class Test>
int OverlapInto(const ContactFilter2D& filter, std::span<Ref<Collider2D>> results, Test&& test) {
    // `count` is both the next free slot and the result. The loop ends once the span is full, so
    // with one slot the caller gets the first match, not the closest.
    size_t count = 0;
    Shape2D shape;
    for (const Ref<Collider2D>& entry : PhysicsWorld2D::Colliders()) {
        if (count >= results.size()) break;
        Collider2D* collider = entry.TryGet();
        // The filter runs first so that rejected colliders cost no shape work. `shape` is reused
        // between entries and is read only after BuildShape returns true.
        if (!collider || !PhysicsWorld2D::Passes(*collider, filter) || !collider->BuildShape(shape)) continue;
        if (test(shape)) results[count++] = entry;
    }
    return static_cast<int>(count);
}

// The zero offset leaves out the contact margin the step uses; Collide needs a manifold, but only
// its yes or no matters.
bool CircleTouches(const Shape2D& circle, const Shape2D& shape) {
    detail::Manifold2D manifold;
    return detail::Geometry2D::Collide(circle, shape, 0.0f, manifold);
}

// Solves the ray for each collider's own z plane. With origin (0, 1, -8), direction (0, 0.6, 0.8)
// and a collider at z 0, t is 8 / 0.8 = 10 and the ray crosses at (0, 7); the hit counts only if
// the shape contains that point.
void RayIntersections(const Ray& ray, float distance, int32_t layerMask) {
    auto& hits = PhysicsWorld2D::QueryScratch();
    hits.clear();
    const Vector3 o = ray.origin, d = ray.direction;
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z) || !std::isfinite(d.x) ||
        !std::isfinite(d.y) || !std::isfinite(d.z) || std::isnan(distance) || d.z == 0.0f)
        return;
    const ContactFilter2D filter = Physics2D::MaskFilter(layerMask, -Physics2D::kInfinity, Physics2D::kInfinity);
    Shape2D shape;
    for (const Ref<Collider2D>& entry : PhysicsWorld2D::Colliders()) {
        Collider2D* collider = entry.TryGet();
        if (!collider || !PhysicsWorld2D::Passes(*collider, filter)) continue;
        const float z = collider->Owner()->RawTransform()->position().z;
        const float t = (z - o.z) / d.z;
        if (!(t >= 0.0f && t <= distance)) continue;
        const Vector2 p(o.x + d.x * t, o.y + d.y * t);
        if (!collider->BuildShape(shape) || !detail::Geometry2D::Contains(shape, p)) continue;
        RaycastHit2D hit;
        hit.point = hit.centroid = p;
        hit.distance = t;
        // For t 10 and distance 40 this is 0.25. An infinite distance gives 0, and a distance of 0
        // is kept out because 0 / 0 would be NaN.
        hit.fraction = std::isfinite(distance) && distance > 0.0f ? t / distance : 0.0f;
        hit.collider = entry;
        hits.push_back(std::move(hit));
    }
}

} // namespace

Vector2 Physics2D::gravity() { return PhysicsWorld2D::Settings().gravity; }
void Physics2D::set_gravity(const Vector2& value) {
    if (Finite(value)) PhysicsWorld2D::Settings().gravity = value;
}
bool Physics2D::queriesHitTriggers() { return PhysicsWorld2D::Settings().queriesHitTriggers; }
void Physics2D::set_queriesHitTriggers(bool value) { PhysicsWorld2D::Settings().queriesHitTriggers = value; }
bool Physics2D::queriesStartInColliders() { return PhysicsWorld2D::Settings().queriesStartInColliders; }
void Physics2D::set_queriesStartInColliders(bool value) { PhysicsWorld2D::Settings().queriesStartInColliders = value; }
bool Physics2D::autoSimulation() { return PhysicsWorld2D::Settings().autoSimulation; }
void Physics2D::set_autoSimulation(bool value) { PhysicsWorld2D::Settings().autoSimulation = value; }
float Physics2D::bounceThreshold() { return PhysicsWorld2D::Settings().bounceThreshold; }
void Physics2D::set_bounceThreshold(float value) {
    if (std::isfinite(value) && value >= 0.0f) PhysicsWorld2D::Settings().bounceThreshold = value;
}
float Physics2D::defaultContactOffset() { return PhysicsWorld2D::Settings().contactOffset; }
void Physics2D::set_defaultContactOffset(float value) {
    if (std::isfinite(value) && value >= 0.0f) PhysicsWorld2D::Settings().contactOffset = value;
}

// Keeps the matrix symmetric: ignoring 3 against 5 clears bit 5 in masks[3] and bit 3 in masks[5],
// so a lookup from either side agrees. Both layers are checked before the first write, so a throw
// changes nothing.
void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    CheckLayer(layer1);
    CheckLayer(layer2);
    auto& masks = PhysicsWorld2D::Settings().collisionMasks;
    if (ignore) {
        masks[layer1] &= ~(1u << layer2);
        masks[layer2] &= ~(1u << layer1);
    } else {
        masks[layer1] |= 1u << layer2;
        masks[layer2] |= 1u << layer1;
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    CheckLayer(layer1);
    CheckLayer(layer2);
    return (PhysicsWorld2D::Settings().collisionMasks[layer1] & (1u << layer2)) == 0;
}

int32_t Physics2D::GetLayerCollisionMask(int layer) {
    CheckLayer(layer);
    return static_cast<int32_t>(PhysicsWorld2D::Settings().collisionMasks[layer]);
}

void Physics2D::SetLayerCollisionMask(int layer, int32_t mask) {
    CheckLayer(layer);
    // Goes through IgnoreLayerCollision so the other layers' rows follow. Mask 5 for layer 3
    // leaves it colliding with layers 0 and 2 and clears bit 3 in the remaining rows.
    for (int other = 0; other < 32; ++other) IgnoreLayerCollision(layer, other, (mask & (int32_t{1} << other)) == 0);
}

ContactFilter2D Physics2D::MaskFilter(int32_t layerMask, float minDepth, float maxDepth) {
    ContactFilter2D filter;
    filter.useTriggers = queriesHitTriggers();
    filter.SetLayerMask(layerMask);
    // One bound tighter than infinity turns depth filtering on, so (-infinity, 5) still filters;
    // with both unbounded the z test is skipped.
    if (minDepth > -kInfinity || maxDepth < kInfinity) filter.SetDepth(minDepth, maxDepth);
    return filter;
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth) {
    if (!Finite(origin)) return {};
    if (!CastShape(Shape2D::Circle(origin, 0.0f), direction, distance, MaskFilter(layerMask, minDepth, maxDepth)))
        return {};
    return Nearest();
}

int Physics2D::Raycast(const Vector2& origin, const Vector2& direction, const ContactFilter2D& filter,
                       std::span<RaycastHit2D> results, float distance) {
    return CircleCastInto(origin, 0.0f, direction, filter, results, distance);
}

RaycastHit2D Physics2D::CircleCast(const Vector2& origin, float radius, const Vector2& direction, float distance,
                                   int32_t layerMask, float minDepth, float maxDepth) {
    RaycastHit2D best;
    CircleCastInto(origin, radius, direction, MaskFilter(layerMask, minDepth, maxDepth),
                   std::span<RaycastHit2D>(&best, 1), distance);
    return best;
}

int Physics2D::CircleCast(const Vector2& origin, float radius, const Vector2& direction, const ContactFilter2D& filter,
                          std::span<RaycastHit2D> results, float distance) {
    return CircleCastInto(origin, radius, direction, filter, results, distance);
}

int Physics2D::CircleCastNonAlloc(const Vector2& origin, float radius, const Vector2& direction,
                                  std::span<RaycastHit2D> results, float distance, int32_t layerMask, float minDepth,
                                  float maxDepth) {
    return CircleCastInto(origin, radius, direction, MaskFilter(layerMask, minDepth, maxDepth), results, distance);
}

Ref<Collider2D> Physics2D::OverlapPoint(const Vector2& point, int32_t layerMask, float minDepth, float maxDepth) {
    // Stays null when nothing holds the point, as the one-slot call below then writes nothing.
    Ref<Collider2D> first;
    OverlapPoint(point, MaskFilter(layerMask, minDepth, maxDepth), std::span<Ref<Collider2D>>(&first, 1));
    return first;
}

int Physics2D::OverlapPoint(const Vector2& point, const ContactFilter2D& filter, std::span<Ref<Collider2D>> results) {
    if (!Finite(point)) return 0;
    return OverlapInto(filter, results, [&](const Shape2D& shape) { return detail::Geometry2D::Contains(shape, point); });
}

Ref<Collider2D> Physics2D::OverlapCircle(const Vector2& point, float radius, int32_t layerMask, float minDepth,
                                         float maxDepth) {
    Ref<Collider2D> first;
    OverlapCircle(point, radius, MaskFilter(layerMask, minDepth, maxDepth), std::span<Ref<Collider2D>>(&first, 1));
    return first;
}

int Physics2D::OverlapCircle(const Vector2& point, float radius, const ContactFilter2D& filter,
                             std::span<Ref<Collider2D>> results) {
    if (!Finite(point) || !std::isfinite(radius) || radius < 0.0f) return 0;
    const Shape2D circle = Shape2D::Circle(point, radius);
    return OverlapInto(filter, results, [&](const Shape2D& shape) { return CircleTouches(circle, shape); });
}

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, int32_t layerMask) {
    RayIntersections(ray, distance, layerMask);
    return Nearest();
}

std::vector<RaycastHit2D> Physics2D::GetRayIntersectionAll(const Ray& ray, float distance, int32_t layerMask) {
    RayIntersections(ray, distance, layerMask);
    auto& hits = PhysicsWorld2D::QueryScratch();
    // Sized to the hit count before the copy, since SortAndCopy writes into a span and can't grow
    // it.
    std::vector<RaycastHit2D> all(hits.size());
    PhysicsWorld2D::SortAndCopy(hits, all);
    return all;
}

int Physics2D::GetRayIntersectionNonAlloc(const Ray& ray, std::span<RaycastHit2D> results, float distance,
                                          int32_t layerMask) {
    RayIntersections(ray, distance, layerMask);
    return PhysicsWorld2D::SortAndCopy(PhysicsWorld2D::QueryScratch(), results);
}

bool Physics2D::Simulate(float step) {
    // Refusing during callbacks keeps one step from starting inside another. autoSimulation isn't
    // consulted, so a manual step runs whether it is on or off.
    if (!std::isfinite(step) || step <= 0.0f || PhysicsWorld2D::InCallbacks()) return false;
    PhysicsWorld2D::Step(step);
    return true;
}

void Physics2D::ResetForTests() { PhysicsWorld2D::Reset(); }

} // namespace KilnEngine

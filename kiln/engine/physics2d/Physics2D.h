#pragma once
// Physics2D: the 2D world's settings, its queries and its step.
//
// The step runs once per fixed step, right after the FixedUpdate of the
// behaviours (and before routines waiting on WaitForFixedUpdate), or when
// Simulate is called. One step, in this order:
//  1. bodies: dynamic ones take gravity, forces and drag into their
//     velocity, then every moving body advances by its velocity (or to its
//     MovePosition target) and its transform follows;
//  2. contacts: every pair of running colliders whose layers collide, not on
//     the same body and with at least one body (a dynamic one unless the
//     pair has a trigger) is tested against the exact shapes; pairs closer
//     than defaultContactOffset touch;
//  3. response, for touching non-trigger pairs, in pair order: an impulse
//     along the normal with the pair's bounciness (none below
//     bounceThreshold), friction along the surface, and a push apart of
//     what still overlaps; kinematic and static sides don't move;
//  4. callbacks: first the exits of colliders disabled or destroyed since
//     the last step, then for each pair in order (by the colliders'
//     instance ids) its enter, stay or exit, collision or trigger. Each is
//     raised on the first collider's side, then the second's; a side is the
//     collider's object and, when its body sits on another object, the
//     body's object; every MonoBehaviour there gets the hook. Callbacks may
//     destroy or disable anything; later callbacks of a dead side are
//     skipped, and the step never walks a freed collider.
// The whole step is deterministic: the same scene gives the same bits.
//
// Queries build the shapes from the transforms as they are when called.
// Buffer forms write at most the buffer's length, nearest first, and return
// the count written. A non-finite origin, direction, radius or distance, or
// a zero direction, gives no hits. A layer-mask form passes triggers when
// queriesHitTriggers; a ContactFilter2D form follows the filter.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Ray.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/physics2d/ContactFilter2D.h"
#include "kiln/engine/physics2d/RaycastHit2D.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace KilnEngine {

class Collider2D;

class Physics2D {
public:
    static constexpr int32_t IgnoreRaycastLayer = 1 << 2;
    static constexpr int32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int32_t AllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static Vector2 gravity();
    // Non-finite components are ignored.
    static void set_gravity(const Vector2& value);
    static bool queriesHitTriggers();
    static void set_queriesHitTriggers(bool value);
    // When false, casts skip colliders that hold the cast's start.
    static bool queriesStartInColliders();
    static void set_queriesStartInColliders(bool value);
    static bool autoSimulation();
    static void set_autoSimulation(bool value);
    // Relative speeds below this don't bounce (default 1).
    static float bounceThreshold();
    static void set_bounceThreshold(float value);
    static float defaultContactOffset();
    static void set_defaultContactOffset(float value);

    // Layer collision matrix: all layers collide until told otherwise.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static int32_t GetLayerCollisionMask(int layer);
    static void SetLayerCollisionMask(int layer, int32_t mask);

    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance = kInfinity,
                                int32_t layerMask = DefaultRaycastLayers, float minDepth = -kInfinity,
                                float maxDepth = kInfinity);
    static int Raycast(const Vector2& origin, const Vector2& direction, const ContactFilter2D& filter,
                       std::span<RaycastHit2D> results, float distance = kInfinity);
    static RaycastHit2D CircleCast(const Vector2& origin, float radius, const Vector2& direction,
                                   float distance = kInfinity, int32_t layerMask = DefaultRaycastLayers,
                                   float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int CircleCast(const Vector2& origin, float radius, const Vector2& direction, const ContactFilter2D& filter,
                          std::span<RaycastHit2D> results, float distance = kInfinity);
    static int CircleCastNonAlloc(const Vector2& origin, float radius, const Vector2& direction,
                                  std::span<RaycastHit2D> results, float distance = kInfinity,
                                  int32_t layerMask = DefaultRaycastLayers, float minDepth = -kInfinity,
                                  float maxDepth = kInfinity);

    // The first collider (in registration order) holding the point / touching the circle.
    static Ref<Collider2D> OverlapPoint(const Vector2& point, int32_t layerMask = DefaultRaycastLayers,
                                        float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int OverlapPoint(const Vector2& point, const ContactFilter2D& filter, std::span<Ref<Collider2D>> results);
    static Ref<Collider2D> OverlapCircle(const Vector2& point, float radius, int32_t layerMask = DefaultRaycastLayers,
                                         float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int OverlapCircle(const Vector2& point, float radius, const ContactFilter2D& filter,
                             std::span<Ref<Collider2D>> results);

    // A 3D ray against the colliders, each in the plane z = its object's
    // world z: hits where the ray crosses that plane inside the shape,
    // nearest along the ray first; the normal is zero.
    static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = kInfinity,
                                           int32_t layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> GetRayIntersectionAll(const Ray& ray, float distance = kInfinity,
                                                           int32_t layerMask = DefaultRaycastLayers);
    static int GetRayIntersectionNonAlloc(const Ray& ray, std::span<RaycastHit2D> results,
                                          float distance = kInfinity, int32_t layerMask = DefaultRaycastLayers);

    // Runs one step of `step` seconds now; false (and nothing) for a
    // non-positive or non-finite step or when called from a callback.
    static bool Simulate(float step);

    // Settings back to their defaults, the world emptied (part of Kiln::ResetForTests).
    static void ResetForTests();

    // A layer-mask query as a filter.
    static ContactFilter2D MaskFilter(int32_t layerMask, float minDepth, float maxDepth);
};

} // namespace KilnEngine

#pragma once
// The 2D world: the running colliders and bodies, the contacts of the last
// step and the step itself (Physics2D.h describes its order). Colliders and
// bodies join in OnEnable and leave in OnDisable; the lists hold Refs, so a
// member freed without its hooks (the test reset) is dropped, never used.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/ContactFilter2D.h"
#include "kiln/engine/physics2d/RaycastHit2D.h"
#include "kiln/engine/physics2d/detail/Shape2D.h"

#include <cstdint>
#include <span>
#include <vector>

namespace KilnEngine {
class Rigidbody2D;
}

namespace KilnEngine::detail {

struct PhysicsSettings2D {
    Vector2 gravity{0.0f, -9.81f};
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    bool autoSimulation = true;
    float bounceThreshold = 1.0f;
    float contactOffset = 0.01f;
    uint32_t collisionMasks[32];

    PhysicsSettings2D() {
        for (auto& mask : collisionMasks) mask = ~0u;
    }
};

class PhysicsWorld2D {
public:
    static PhysicsSettings2D& Settings();

    static void Add(Collider2D* collider);
    static void Remove(Collider2D* collider);
    static void Add(Rigidbody2D* body);
    static void Remove(Rigidbody2D* body);

    static void Step(float dt);
    static bool InCallbacks();
    static void Reset();

    // Running colliders in the order they joined.
    static std::span<const Ref<Collider2D>> Colliders();
    static bool Passes(const Collider2D& collider, const ContactFilter2D& filter);

    // Sweeps `moving` along the unit `direction` against every running
    // collider the filter passes and `skip` doesn't refuse; appends hits to
    // `out` (unsorted). `limit` is the distance limit the hits' fraction uses.
    template <class Skip>
    static void CastAgainstAll(const Shape2D& moving, const Vector2& direction, float distance,
                               const ContactFilter2D& filter, Skip&& skip, std::vector<RaycastHit2D>& out);
    static void AppendCastHit(const Geometry2D::CastResult& cast, Collider2D* target, float distance,
                              std::vector<RaycastHit2D>& out);
    // Nearest first (ties by instance id), then copies at most results.size().
    static int SortAndCopy(std::vector<RaycastHit2D>& hits, std::span<RaycastHit2D> results);
    // Shared scratch of the queries (never shrinks).
    static std::vector<RaycastHit2D>& QueryScratch();
    static std::vector<RaycastHit2D>& QueryScratch2();
};

template <class Skip>
void PhysicsWorld2D::CastAgainstAll(const Shape2D& moving, const Vector2& direction, float distance,
                                    const ContactFilter2D& filter, Skip&& skip, std::vector<RaycastHit2D>& out) {
    Shape2D target;
    Geometry2D::CastResult cast;
    for (const Ref<Collider2D>& entry : Colliders()) {
        Collider2D* collider = entry.TryGet();
        if (!collider || skip(collider) || !Passes(*collider, filter)) continue;
        if (!collider->BuildShape(target)) continue;
        if (!Geometry2D::Cast(moving, direction, distance, target, cast)) continue;
        if (cast.startedInside && !Settings().queriesStartInColliders) continue;
        AppendCastHit(cast, collider, distance, out);
    }
}

} // namespace KilnEngine::detail

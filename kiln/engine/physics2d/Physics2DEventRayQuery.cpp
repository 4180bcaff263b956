/*
 * Adapts the 2D ray intersection query to the event system's interface, turning each live hit into
 * an object, a 3D point, a normal and a distance. One shared instance is installed and reuses its
 * hit buffer.
 */
#include "kiln/engine/physics2d/Physics2DEventRayQuery.h"

#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/detail/PhysicsWorld2D.h"

namespace KilnEngine {

void Physics2DEventRayQuery::GetRayIntersectionAll(const Ray& ray, float distance, int layerMask,
                                                   std::vector<EventSystems::Physics2DRayHit>& out) {
    out.clear();
    // RayIntersections yields at most one hit per collider, so one slot each is enough to avoid
    // truncation.
    m_Hits.resize(detail::PhysicsWorld2D::Colliders().size());
    const int count = Physics2D::GetRayIntersectionNonAlloc(ray, m_Hits, distance, layerMask);
    for (int i = 0; i < count; ++i) {
        RaycastHit2D& hit = m_Hits[static_cast<size_t>(i)];
        if (Collider2D* collider = hit.collider.TryGet())
            out.push_back({collider->gameObject(), ray.GetPoint(hit.distance), Vector3(hit.normal), hit.distance});
        // The buffer outlives the call, so its reference is dropped here.
        hit.collider = nullptr;
    }
}

const std::shared_ptr<Physics2DEventRayQuery>& Physics2DEventRayQuery::Shared() {
    // Built on first use and never deleted, so it stays usable during static destruction.
    static const auto* query = new std::shared_ptr<Physics2DEventRayQuery>(std::make_shared<Physics2DEventRayQuery>());
    return *query;
}

void Physics2DEventRayQuery::Install() { EventSystems::SetPhysics2DRayQuery(Shared()); }

void Physics2DEventRayQuery::InstallIfNone() {
    if (!EventSystems::Physics2DRayQuery()) Install();
}

} // namespace KilnEngine

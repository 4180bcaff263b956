#pragma once
// The 2D world as the event system's ray query: Physics2DRaycaster and the
// graphic raycaster's 2D blocking hit the colliders GetRayIntersection sees.
// The world installs it when its first collider or body joins (unless
// something else is installed), and Kiln::ResetForTests puts it back.

#include "kiln/engine/eventsystems/Physics2DRayQuery.h"
#include "kiln/engine/physics2d/RaycastHit2D.h"

#include <memory>
#include <vector>

namespace KilnEngine {

class Physics2DEventRayQuery : public EventSystems::IPhysics2DRayQuery {
public:
    void GetRayIntersectionAll(const Ray& ray, float distance, int layerMask,
                               std::vector<EventSystems::Physics2DRayHit>& out) override;

    // The one instance the engine installs.
    static const std::shared_ptr<Physics2DEventRayQuery>& Shared();
    // Installs it over whatever is installed.
    static void Install();
    // Installs it only when nothing is.
    static void InstallIfNone();

private:
    // Kept between calls so a pointer over the world allocates nothing.
    std::vector<RaycastHit2D> m_Hits;
};

} // namespace KilnEngine

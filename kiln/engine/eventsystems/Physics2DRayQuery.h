#pragma once
// The 2D physics the event system needs: every collider a ray crosses.
// Physics2DRaycaster and the graphic raycaster's 2D blocking ask it; the
// physics module installs its implementation (SetPhysics2DRayQuery), and
// without one nothing in 2D is hit.

#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Ray.h"
#include "kiln/engine/math/Vector3.h"

#include <memory>
#include <vector>

namespace KilnEngine::EventSystems {

struct Physics2DRayHit {
    // The collider's object.
    Ref<SceneObject> object;
    // Where the ray enters the collider, in world space.
    Vector3 point;
    Vector3 normal;
    // Along the ray from its origin.
    float distance = 0.0f;
};

class IPhysics2DRayQuery {
public:
    virtual ~IPhysics2DRayQuery() = default;
    // Appends the colliders on layers of `layerMask` that the ray meets
    // within `distance`, nearest first. `out` is cleared first.
    virtual void GetRayIntersectionAll(const Ray& ray, float distance, int layerMask,
                                       std::vector<Physics2DRayHit>& out) = 0;
};

// Null uninstalls. Main thread only.
void SetPhysics2DRayQuery(std::shared_ptr<IPhysics2DRayQuery> query);
IPhysics2DRayQuery* Physics2DRayQuery() noexcept;

} // namespace KilnEngine::EventSystems

#pragma once
// RaycastHit2D: one hit of a ray, shape cast or ray intersection. `point`
// is on the hit surface, `normal` is that surface's normal facing the cast,
// `centroid` is where the cast shape's centre stops (the point itself for a
// ray), `fraction` is distance / the cast's distance limit (0 for an
// unlimited cast). Converts to false when nothing was hit.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"

namespace KilnEngine {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Vector2 centroid;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    Ref<Collider2D> collider;

    explicit operator bool() const noexcept { return collider.IsAlive(); }
    // The hit collider's rigid body (null when it has none) and the
    // transform of the body when there is one, else of the collider.
    Ref<Rigidbody2D> rigidbody() const;
    Ref<Transform> transform() const;
};

} // namespace KilnEngine

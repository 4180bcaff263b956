/*
 * Gives 2D colliders their world shape and the queries built on it. Each subclass's BuildShape
 * reads the object's transform at the time of the call, with LocalToWorld placing its points, and
 * bounds, OverlapPoint and Cast work on that fresh shape. Shape, rigid body and material are not
 * cached here, so a moved or reparented object needs no notification, but each query pays for the
 * lookup. Enabling and disabling add the collider to the physics world and remove it.
 */
#include "kiln/engine/physics2d/Collider2D.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/physics2d/detail/PhysicsWorld2D.h"
#include "kiln/engine/physics2d/detail/Shape2D.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

namespace {

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

} // namespace

void Collider2D::set_offset(const Vector2& value) {
    if (Finite(value)) m_Offset = value;
}

// The first material found decides, whatever its value: an own material with friction 0 gives 0
// even if the body's material says 0.4.
float Collider2D::friction() const {
    if (const PhysicsMaterial2D* m = m_Material.TryGet()) return m->friction();
    if (const Rigidbody2D* body = RawAttachedRigidbody())
        if (const PhysicsMaterial2D* m = body->sharedMaterial().TryGet()) return m->friction();
    return PhysicsMaterial2D::kDefaultFriction;
}

// Keep the lookup order equal to friction()'s, or one collider could mix values from two
// materials.
float Collider2D::bounciness() const {
    if (const PhysicsMaterial2D* m = m_Material.TryGet()) return m->bounciness();
    if (const Rigidbody2D* body = RawAttachedRigidbody())
        if (const PhysicsMaterial2D* m = body->sharedMaterial().TryGet()) return m->bounciness();
    return PhysicsMaterial2D::kDefaultBounciness;
}

// Walks from the collider's own object up to the root and skips bodies that are not running, so a
// child with a disabled body attaches to a running one on its parent. Null means static.
Rigidbody2D* Collider2D::RawAttachedRigidbody() const {
    for (const SceneObject* node = Owner(); node; node = node->RawParent())
        for (size_t i = 0; i < node->GetComponentCount(); ++i)
            if (auto* body = dynamic_cast<Rigidbody2D*>(node->RawComponent(i)); body && body->isActiveAndEnabled())
                return body;
    return nullptr;
}

Ref<Rigidbody2D> Collider2D::attachedRigidbody() const { return Ref<Rigidbody2D>(RawAttachedRigidbody()); }

Bounds Collider2D::bounds() const {
    detail::Shape2D shape;
    // Without an owner or a shape the answer is a default Bounds, not an error.
    if (!Owner() || !BuildShape(shape)) return {};
    const float z = Owner()->RawTransform()->position().z;
    Bounds box;
    box.SetMinMax(Vector3(shape.boundsMin.x, shape.boundsMin.y, z), Vector3(shape.boundsMax.x, shape.boundsMax.y, z));
    return box;
}

// Does not ask whether the collider is enabled, so a disabled one still answers.
bool Collider2D::OverlapPoint(const Vector2& point) const {
    if (!Finite(point) || !Owner()) return false;
    detail::Shape2D shape;
    return BuildShape(shape) && detail::Geometry2D::Contains(shape, point);
}

int Collider2D::Cast(const Vector2& direction, std::span<RaycastHit2D> results, float distance,
                     bool ignoreSiblingColliders) const {
    return Cast(direction, Physics2D::MaskFilter(Physics2D::AllLayers, -Physics2D::kInfinity, Physics2D::kInfinity),
                results, distance, ignoreSiblingColliders);
}

int Collider2D::Cast(const Vector2& direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                     float distance, bool ignoreSiblingColliders) const {
    // Infinity is a valid distance and the default. NaN must be stopped here, since
    // std::max(distance, 0.0f) below would return it unchanged.
    if (!Owner() || !Finite(direction) || std::isnan(distance)) return 0;
    const Vector2 unit = direction.normalized();
    if (unit.sqrMagnitude() == 0.0f) return 0;
    detail::Shape2D shape;
    if (!BuildShape(shape)) return 0;
    const Rigidbody2D* body = RawAttachedRigidbody();
    // A borrowed buffer that may still hold an earlier query's hits. Its contents are needed until
    // SortAndCopy has run.
    auto& hits = detail::PhysicsWorld2D::QueryScratch();
    hits.clear();
    // A negative distance counts as 0, so -2 tests only the starting place.
    detail::PhysicsWorld2D::CastAgainstAll(
        shape, unit, std::max(distance, 0.0f), filter,
        [&](const Collider2D* other) {
            // True means skip. The collider never hits itself, even when siblings are wanted;
            // without a body there are no siblings, so other static colliders still count.
            return other == this || (ignoreSiblingColliders && body && other->RawAttachedRigidbody() == body);
        },
        hits);
    return detail::PhysicsWorld2D::SortAndCopy(hits, results);
}

// An override in a subclass must call this one, or the collider never joins the physics world.
void Collider2D::OnEnable() { detail::PhysicsWorld2D::Add(this); }
void Collider2D::OnDisable() { detail::PhysicsWorld2D::Remove(this); }

// The offset is added before the transform, so it turns and scales with the object: offset (1, 0)
// under scale 2 moves the shape 2 units. Callers check Owner() first.
Vector2 Collider2D::LocalToWorld(const Vector2& local) const {
    const Vector3 p = Owner()->RawTransform()->TransformPoint(Vector3(local.x + m_Offset.x, local.y + m_Offset.y, 0.0f));
    return {p.x, p.y};
}

// ---- CircleCollider2D ----

void CircleCollider2D::set_radius(float value) {
    if (std::isfinite(value) && value >= 0.0f) m_Radius = value;
}

bool CircleCollider2D::BuildShape(detail::Shape2D& out) const {
    if (!Owner()) return false;
    const Vector3 scale = Owner()->RawTransform()->lossyScale();
    // Mirroring must not make the radius negative, hence fabs: radius 0.5 under scale (2, -3)
    // gives 0.5 * 3 = 1.5.
    const float radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    // A finite radius can still overflow under a huge scale.
    if (!std::isfinite(radius)) return false;
    out = detail::Shape2D::Circle(LocalToWorld(Vector2()), radius);
    return true;
}

// ---- BoxCollider2D ----

void BoxCollider2D::set_size(const Vector2& value) {
    if (Finite(value) && value.x >= 0.0f && value.y >= 0.0f) m_Size = value;
}

bool BoxCollider2D::BuildShape(detail::Shape2D& out) const {
    if (!Owner()) return false;
    // Size (2, 1) gives corners at ±1 and ±0.5 around the offset. Each is transformed on its own,
    // so rotation and uneven scale carry over.
    const Vector2 h = m_Size * 0.5f;
    const Vector2 corners[4] = {LocalToWorld({-h.x, -h.y}), LocalToWorld({h.x, -h.y}), LocalToWorld({h.x, h.y}),
                                LocalToWorld({-h.x, h.y})};
    return out.SetPolygon(corners, 4);
}

// ---- PolygonCollider2D ----

PolygonCollider2D::PolygonCollider2D() : m_Points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

void PolygonCollider2D::set_points(std::vector<Vector2> value) {
    detail::Shape2D check;
    const bool finite = std::all_of(value.begin(), value.end(), Finite);
    // Up to 32 input points are allowed because only hull corners count towards the limit of 8.
    // The order matters: SetPolygon sees only finite input of bounded size.
    if (!finite || static_cast<int>(value.size()) > kMaxPoints * 4 ||
        !check.SetPolygon(value.data(), static_cast<int>(value.size())))
        Debug::LogError("PolygonCollider2D '" + name() + "': the points make no convex shape of at most " +
                        std::to_string(kMaxPoints) + " corners; the collider has no shape");
    // Stored even after the error, so points() returns what was set and BuildShape has to check
    // again.
    m_Points = std::move(value);
}

bool PolygonCollider2D::BuildShape(detail::Shape2D& out) const {
    if (!Owner()) return false;
    const int n = static_cast<int>(m_Points.size());
    // The upper bound also keeps the loop inside the fixed array below.
    if (n < 3 || n > kMaxPoints * 4) return false;
    Vector2 world[kMaxPoints * 4];
    for (int i = 0; i < n; ++i) {
        if (!Finite(m_Points[size_t(i)])) return false;
        world[i] = LocalToWorld(m_Points[size_t(i)]);
    }
    // The hull is made from world points, so points that passed set_points can still fail here,
    // for example when a zero scale flattens them.
    return out.SetPolygon(world, n);
}

} // namespace KilnEngine

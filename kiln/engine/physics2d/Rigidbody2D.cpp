/*
 * Holds a 2D body's motion state and advances it by one step. Setters and AddForce change velocity
 * or pending force between steps; BeginStep then turns these, or a pending MovePosition target,
 * into a new m_StepPosition without writing the transform. Colliders aren't stored on the body but
 * found by walking its object tree, which the attached-collider queries and Cast share. Enabling
 * and disabling the component adds it to and removes it from PhysicsWorld2D.
 */
#include "kiln/engine/physics2d/Rigidbody2D.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/detail/PhysicsWorld2D.h"
#include "kiln/engine/physics2d/detail/Shape2D.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

namespace {

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Colliders on the body's object and below it whose nearest running body is this one.
template <class Visit>
void ForEachAttached(const Rigidbody2D& body, const SceneObject* node, Visit&& visit) {
    // An inactive object ends the walk for its whole subtree.
    if (!node->activeInHierarchy()) return;
    for (size_t i = 0; i < node->GetComponentCount(); ++i)
        if (auto* collider = dynamic_cast<Collider2D*>(node->RawComponent(i));
            collider && collider->isActiveAndEnabled() && collider->RawAttachedRigidbody() == &body)
            visit(collider);
    // Children with their own body are still entered; their colliders fall out at the
    // attached-body comparison.
    for (size_t i = 0; i < node->RawChildCount(); ++i) ForEachAttached(body, node->RawChild(i), visit);
}

} // namespace

void Rigidbody2D::set_bodyType(RigidbodyType2D value) {
    m_BodyType = value;
    // Clearing both stops old motion from carrying on, since BeginStep moves by velocity whatever
    // the type.
    if (value == RigidbodyType2D::Static) {
        m_Velocity = Vector2();
        m_Force = Vector2();
    }
}

void Rigidbody2D::set_velocity(const Vector2& value) {
    if (Finite(value) && m_BodyType != RigidbodyType2D::Static) m_Velocity = value;
}

void Rigidbody2D::set_angularVelocity(float value) {
    if (std::isfinite(value)) m_AngularVelocity = value;
}

void Rigidbody2D::set_gravityScale(float value) {
    if (std::isfinite(value)) m_GravityScale = value;
}

void Rigidbody2D::set_drag(float value) {
    if (std::isfinite(value) && value >= 0.0f) m_Drag = value;
}

void Rigidbody2D::set_mass(float value) {
    // Zero is refused because AddForce and BeginStep divide by the mass.
    if (std::isfinite(value) && value > 0.0f) m_Mass = value;
}

Vector2 Rigidbody2D::position() const {
    if (!Owner()) return {};
    const Vector3 p = Owner()->RawTransform()->position();
    return {p.x, p.y};
}

void Rigidbody2D::set_position(const Vector2& value) {
    if (!Owner() || !Finite(value)) return;
    Transform* t = Owner()->RawTransform();
    // Keeps the current z, which depth filters and ray intersections read.
    t->set_position(Vector3(value.x, value.y, t->position().z));
}

void Rigidbody2D::MovePosition(const Vector2& target) {
    // Only the latest target before a step counts; BeginStep consumes it.
    if (Finite(target)) m_MoveTarget = target;
}

void Rigidbody2D::AddForce(const Vector2& force, ForceMode2D mode) {
    if (!Finite(force) || m_BodyType != RigidbodyType2D::Dynamic) return;
    // With force 10 and mass 2, an impulse adds 5 to the velocity at once, while a plain force
    // adds 0.1 in a step of 0.02 seconds.
    if (mode == ForceMode2D::Impulse)
        m_Velocity += force / m_Mass;
    else
        m_Force += force;
}

void Rigidbody2D::BeginStep(float dt, const Vector2& gravity) {
    // A target replaces integration for this step: gravity and pending force are dropped, and the
    // velocity is kept for the next one.
    if (m_MoveTarget) {
        m_StepPosition = *m_MoveTarget;
        m_MoveTarget.reset();
        m_Force = Vector2();
        return;
    }
    if (m_BodyType == RigidbodyType2D::Dynamic) {
        m_Velocity += (gravity * m_GravityScale + m_Force / m_Mass) * dt;
        // Dividing keeps the factor above 0 and at most 1, so drag slows but can't reverse the
        // body; drag 5 with dt 0.02 gives 1 / 1.1, about 0.91.
        m_Velocity *= 1.0f / (1.0f + dt * m_Drag);
    }
    m_Force = Vector2();
    // Uses the velocity just updated, so this step's gravity already moves the body.
    m_StepPosition += m_Velocity * dt;
}

int Rigidbody2D::GetAttachedColliders(std::vector<Ref<Collider2D>>& out) const {
    out.clear();
    if (Owner()) ForEachAttached(*this, Owner(), [&](Collider2D* c) { out.emplace_back(c); });
    return static_cast<int>(out.size());
}

int Rigidbody2D::attachedColliderCount() const {
    int count = 0;
    if (Owner()) ForEachAttached(*this, Owner(), [&](Collider2D*) { ++count; });
    return count;
}

int Rigidbody2D::Cast(const Vector2& direction, std::span<RaycastHit2D> results, float distance) const {
    return Cast(direction, Physics2D::MaskFilter(Physics2D::AllLayers, -Physics2D::kInfinity, Physics2D::kInfinity),
                results, distance);
}

int Rigidbody2D::Cast(const Vector2& direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                      float distance) const {
    if (!Owner() || !Finite(direction) || std::isnan(distance)) return 0;
    const Vector2 unit = direction.normalized();
    if (unit.sqrMagnitude() == 0.0f) return 0;
    // Two buffers are needed: `hits` is refilled for each of the body's colliders while `merged`
    // gathers the best across them.
    auto& merged = detail::PhysicsWorld2D::QueryScratch();
    auto& hits = detail::PhysicsWorld2D::QueryScratch2();
    merged.clear();
    detail::Shape2D shape;
    ForEachAttached(*this, Owner(), [&](Collider2D* collider) {
        if (!collider->BuildShape(shape)) return;
        // Cleared each round so that an earlier collider's hits aren't merged again.
        hits.clear();
        detail::PhysicsWorld2D::CastAgainstAll(
            shape, unit, std::max(distance, 0.0f), filter,
            [&](const Collider2D* other) { return other->RawAttachedRigidbody() == this; }, hits);
        // Each collider once, at its nearest hit.
        for (auto& hit : hits) {
            auto same = std::find_if(merged.begin(), merged.end(),
                                     [&](const RaycastHit2D& m) { return m.collider == hit.collider; });
            if (same == merged.end())
                merged.push_back(hit);
            else if (hit.distance < same->distance)
                *same = hit;
        }
    });
    return detail::PhysicsWorld2D::SortAndCopy(merged, results);
}

void Rigidbody2D::OnEnable() { detail::PhysicsWorld2D::Add(this); }
void Rigidbody2D::OnDisable() { detail::PhysicsWorld2D::Remove(this); }

} // namespace KilnEngine

#pragma once
// Rigidbody2D: moves its object's transform in the physics step. Dynamic
// bodies feel gravity (times gravityScale), drag and forces and respond to
// contacts with impulses; kinematic bodies move only by their velocity or
// MovePosition and push dynamic ones without being pushed; static bodies
// never move. Rotation is not simulated: a body keeps the rotation its
// transform has.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/physics2d/ContactFilter2D.h"
#include "kiln/engine/physics2d/PhysicsMaterial2D.h"
#include "kiln/engine/physics2d/RaycastHit2D.h"

#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace KilnEngine {

class Collider2D;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.Rigidbody2D";

    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& other) = default;

    RigidbodyType2D bodyType() const noexcept { return m_BodyType; }
    // Static bodies keep no velocity.
    void set_bodyType(RigidbodyType2D value);
    bool isKinematic() const noexcept { return m_BodyType == RigidbodyType2D::Kinematic; }
    void set_isKinematic(bool value) { set_bodyType(value ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }
    bool simulated() const noexcept { return m_Simulated; }
    void set_simulated(bool value) { m_Simulated = value; }

    Vector2 velocity() const noexcept { return m_Velocity; }
    // Non-finite values are ignored; a static body keeps (0, 0).
    void set_velocity(const Vector2& value);
    float angularVelocity() const noexcept { return m_AngularVelocity; }
    void set_angularVelocity(float value);
    float gravityScale() const noexcept { return m_GravityScale; }
    void set_gravityScale(float value);
    float drag() const noexcept { return m_Drag; }
    // >= 0 and finite, else ignored.
    void set_drag(float value);
    float mass() const noexcept { return m_Mass; }
    // > 0 and finite, else ignored.
    void set_mass(float value);
    CollisionDetectionMode2D collisionDetectionMode() const noexcept { return m_Detection; }
    void set_collisionDetectionMode(CollisionDetectionMode2D value) { m_Detection = value; }
    const Ref<PhysicsMaterial2D>& sharedMaterial() const noexcept { return m_Material; }
    void set_sharedMaterial(Ref<PhysicsMaterial2D> value) { m_Material = std::move(value); }

    // The transform's world x, y.
    Vector2 position() const;
    void set_position(const Vector2& value);
    // Moves the body there in the next physics step (a kinematic body
    // meets what lies on the way with the speed that takes).
    void MovePosition(const Vector2& position);
    // Dynamic bodies only; applied over the next step (Force) or at once (Impulse).
    void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);

    // Running colliders attached to this body, in their objects' order.
    int GetAttachedColliders(std::vector<Ref<Collider2D>>& out) const;
    int attachedColliderCount() const;

    // Sweeps every attached collider along `direction`; each other collider
    // is reported once, at its nearest hit, nearest first, at most
    // results.size(). The body's own colliders are never reported.
    int Cast(const Vector2& direction, std::span<RaycastHit2D> results,
             float distance = std::numeric_limits<float>::infinity()) const;
    int Cast(const Vector2& direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
             float distance = std::numeric_limits<float>::infinity()) const;

    void OnEnable() override;
    void OnDisable() override;

    // Physics step internals.
    float InverseMass() const noexcept {
        return m_BodyType == RigidbodyType2D::Dynamic && m_Simulated ? 1.0f / m_Mass : 0.0f;
    }
    Vector2& StepPosition() noexcept { return m_StepPosition; }
    Vector2& StepVelocity() noexcept { return m_Velocity; }
    void BeginStep(float dt, const Vector2& gravity);

private:
    RigidbodyType2D m_BodyType = RigidbodyType2D::Dynamic;
    CollisionDetectionMode2D m_Detection = CollisionDetectionMode2D::Discrete;
    Ref<PhysicsMaterial2D> m_Material;
    Vector2 m_Velocity;
    Vector2 m_Force;
    Vector2 m_StepPosition;
    std::optional<Vector2> m_MoveTarget;
    float m_AngularVelocity = 0.0f;
    float m_GravityScale = 1.0f;
    float m_Drag = 0.0f;
    float m_Mass = 1.0f;
    bool m_Simulated = true;
};

} // namespace KilnEngine

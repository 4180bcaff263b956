#pragma once
// Collider2D: the base of the 2D shapes. A running collider takes part in
// the physics step and in queries; its world shape comes from its object's
// transform at that moment (position, rotation about z, scale), moved by
// `offset` in local space. It belongs to the nearest running Rigidbody2D on
// its object or above it (`attachedRigidbody`); a collider without one is
// static. Disabling or destroying a collider in contact raises its exits in
// the next physics step.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/math/Bounds.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/physics2d/ContactFilter2D.h"
#include "kiln/engine/physics2d/PhysicsMaterial2D.h"
#include "kiln/engine/physics2d/RaycastHit2D.h"

#include <limits>
#include <span>

namespace KilnEngine {

class Rigidbody2D;

namespace detail {
struct Shape2D;
}

class Collider2D : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.Collider2D";

    bool isTrigger() const noexcept { return m_IsTrigger; }
    void set_isTrigger(bool value) { m_IsTrigger = value; }
    Vector2 offset() const noexcept { return m_Offset; }
    // Non-finite values are ignored.
    void set_offset(const Vector2& value);
    const Ref<PhysicsMaterial2D>& sharedMaterial() const noexcept { return m_Material; }
    void set_sharedMaterial(Ref<PhysicsMaterial2D> value) { m_Material = std::move(value); }
    // The material in effect: its own, else its rigid body's, else the defaults.
    float friction() const;
    float bounciness() const;

    Ref<Rigidbody2D> attachedRigidbody() const;
    Rigidbody2D* RawAttachedRigidbody() const;
    // World box of the shape; z is the object's world z, depth 0.
    Bounds bounds() const;
    bool OverlapPoint(const Vector2& point) const;

    // Sweeps this collider's exact shape along `direction` and writes the
    // nearest hits first, at most results.size(); returns the number
    // written. Colliders of the same rigid body are skipped when
    // ignoreSiblingColliders. The one-argument filter form passes what a
    // default Physics2D query would (layers all, triggers per
    // queriesHitTriggers).
    int Cast(const Vector2& direction, std::span<RaycastHit2D> results,
             float distance = std::numeric_limits<float>::infinity(), bool ignoreSiblingColliders = true) const;
    int Cast(const Vector2& direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
             float distance = std::numeric_limits<float>::infinity(), bool ignoreSiblingColliders = true) const;

    // Engine internals: the world shape now; false when it has none.
    virtual bool BuildShape(detail::Shape2D& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider2D() = default;
    Collider2D(const Collider2D& other) = default;

    // Local point (offset included) to world 2D.
    Vector2 LocalToWorld(const Vector2& local) const;

private:
    Ref<PhysicsMaterial2D> m_Material;
    Vector2 m_Offset;
    bool m_IsTrigger = false;
};

// A circle; under non-uniform scale the radius follows the larger of |x|, |y|.
class CircleCollider2D : public Collider2D {
public:
    static constexpr const char* TypeName = "KilnEngine.CircleCollider2D";
    CircleCollider2D() = default;
    CircleCollider2D(const CircleCollider2D& other) = default;

    float radius() const noexcept { return m_Radius; }
    // Negative or non-finite values are ignored.
    void set_radius(float value);
    bool BuildShape(detail::Shape2D& out) const override;

private:
    float m_Radius = 0.5f;
};

// A box of `size` centred on the offset, turning and scaling with the object.
class BoxCollider2D : public Collider2D {
public:
    static constexpr const char* TypeName = "KilnEngine.BoxCollider2D";
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D& other) = default;

    Vector2 size() const noexcept { return m_Size; }
    // Negative or non-finite components are ignored.
    void set_size(const Vector2& value);
    bool BuildShape(detail::Shape2D& out) const override;

private:
    Vector2 m_Size{1.0f, 1.0f};
};

// A convex polygon: the hull of its points (local, any order), up to eight
// corners. Points that make no area or a hull with more corners give a
// collider without a shape (an error log on the set).
class PolygonCollider2D : public Collider2D {
public:
    static constexpr const char* TypeName = "KilnEngine.PolygonCollider2D";
    static constexpr int kMaxPoints = 8;
    PolygonCollider2D();
    PolygonCollider2D(const PolygonCollider2D& other) = default;

    const std::vector<Vector2>& points() const noexcept { return m_Points; }
    void set_points(std::vector<Vector2> value);
    bool BuildShape(detail::Shape2D& out) const override;

private:
    std::vector<Vector2> m_Points;
};

} // namespace KilnEngine

#pragma once
// Collision2D and ContactPoint2D: a collision as one of its two colliders
// sees it. `otherCollider` is the receiver's own collider and `collider`
// the one it touches; contact normals point from `collider` towards the
// receiver. An exit carries no contacts.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"

#include <array>
#include <span>
#include <vector>

namespace KilnEngine {

class Collider2D;
class Rigidbody2D;
class SceneObject;
class Transform;

struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;
    Vector2 relativeVelocity;
    float separation = 0.0f;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
    Ref<Rigidbody2D> rigidbody;
    Ref<Rigidbody2D> otherRigidbody;
};

class Collision2D {
public:
    static constexpr int kMaxContacts = 2;

    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
    Ref<Rigidbody2D> rigidbody;
    Ref<Rigidbody2D> otherRigidbody;
    // Velocity of `collider`'s body minus the receiver's, before the response.
    Vector2 relativeVelocity;

    int contactCount() const noexcept { return m_ContactCount; }
    // Out of range: System::ArgumentOutOfRangeException.
    const ContactPoint2D& GetContact(int index) const;
    std::span<const ContactPoint2D> contacts() const noexcept { return {m_Contacts.data(), size_t(m_ContactCount)}; }
    // Copies the contacts into `out` (cleared first); returns the count.
    int GetContacts(std::vector<ContactPoint2D>& out) const;
    // The other side's body transform when it has a body, else its collider's.
    Ref<Transform> transform() const;
    Ref<SceneObject> gameObject() const;

    void AddContact(const ContactPoint2D& contact) {
        if (m_ContactCount < kMaxContacts) m_Contacts[size_t(m_ContactCount++)] = contact;
    }

private:
    std::array<ContactPoint2D, kMaxContacts> m_Contacts;
    int m_ContactCount = 0;
};

} // namespace KilnEngine

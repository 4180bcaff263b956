/*
 * Resolves what the 2D records only refer to: a hit or collision is traced through its collider
 * and body to a transform and object, and a filter reads its collider's trigger flag, layer and
 * depth. References are looked up at call time, so a record kept after its collider has died gives
 * null.
 */
#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Collision2D.h"
#include "kiln/engine/physics2d/ContactFilter2D.h"
#include "kiln/engine/physics2d/RaycastHit2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"

#include <string>

// The members of the small 2D records that need the component classes.
namespace KilnEngine {

namespace {

// The body wins because it may sit on a parent of the collider's object.
Ref<Transform> TransformOf(const Ref<Collider2D>& collider, const Ref<Rigidbody2D>& body) {
    if (const Rigidbody2D* b = body.TryGet()) return b->transform();
    if (const Collider2D* c = collider.TryGet()) return c->transform();
    return {};
}

} // namespace

bool ContactFilter2D::IsFiltering(const Collider2D* collider) const {
    if (!collider || !collider->Owner()) return true;
    if (IsFilteringTrigger(collider->isTrigger())) return true;
    if (IsFilteringLayerMask(collider->Owner()->layer())) return true;
    // Testing useDepth first avoids reading the world position when depth doesn't matter.
    if (useDepth && IsFilteringDepth(collider->Owner()->RawTransform()->position().z)) return true;
    return false;
}

Ref<Rigidbody2D> RaycastHit2D::rigidbody() const {
    const Collider2D* c = collider.TryGet();
    return c ? c->attachedRigidbody() : Ref<Rigidbody2D>();
}

Ref<Transform> RaycastHit2D::transform() const { return TransformOf(collider, rigidbody()); }

const ContactPoint2D& Collision2D::GetContact(int index) const {
    if (index < 0 || index >= m_ContactCount)
        throw System::ArgumentOutOfRangeException("Contact index " + std::to_string(index) + " is outside 0.." +
                                                  std::to_string(m_ContactCount - 1));
    // The reference points into this collision, so it mustn't outlive it.
    return m_Contacts[size_t(index)];
}

int Collision2D::GetContacts(std::vector<ContactPoint2D>& out) const {
    // Copies only the filled slots; with one contact, the unused second slot stays out.
    out.assign(m_Contacts.begin(), m_Contacts.begin() + m_ContactCount);
    return m_ContactCount;
}

Ref<Transform> Collision2D::transform() const { return TransformOf(collider, rigidbody); }

Ref<SceneObject> Collision2D::gameObject() const {
    const Ref<Transform> t = transform();
    return t ? t->gameObject() : Ref<SceneObject>();
}

} // namespace KilnEngine

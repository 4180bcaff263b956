/*
 * Resolves the other side of a collision to its relay through one map shared by all instances and
 * keyed by transform. Awake enters the relay and OnDestroy takes it out, so a relay can be found
 * between those two calls.
 */
#include "ui/collisionable/LayerCollisionable.h"

#include "ui/input/EventObject.h"

#include "kiln/engine/physics2d/Collision2D.h"

namespace UC::Collisionable {

using namespace KilnEngine;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

// The transform id is left out: it stays 0 until the copy's own Awake stores the id of its own
// transform.
LayerCollisionable::LayerCollisionable(const LayerCollisionable& other)
    : MonoBehaviour(other),
      Param1(other.Param1),
      Param2(other.Param2),
      ContactPoint2DX(other.ContactPoint2DX),
      ContactPoint2DY(other.ContactPoint2DY),
      m_OnCollisionEnter(CopyEvent(other.m_OnCollisionEnter)),
      m_OnCollisionExit(CopyEvent(other.m_OnCollisionExit)),
      m_OnSleeping(CopyEvent(other.m_OnSleeping)) {}

RelayMap<LayerCollisionable>& LayerCollisionable::Map() {
    static RelayMap<LayerCollisionable> s_TransToCollisionable;
    return s_TransToCollisionable;
}

bool LayerCollisionable::TryGetTarget(const Ref<Transform>& transform, Ref<LayerCollisionable>& target) {
    return Map().TryGetTarget(transform, target);
}

void LayerCollisionable::Awake() {
    // Kept so that OnDestroy can leave the map by id without asking for the transform again.
    m_TransformId = transform()->GetInstanceID();
    Map().Enter(transform(), Ref<LayerCollisionable>(this));
}

void LayerCollisionable::OnCollisionEnter2D(const Collision2D& collision) {
    // GetContact(0) needs at least one contact. The point is stored before the event is raised, so
    // a listener can already read it from this relay.
    if (collision.contactCount() > 0) {
        const Vector2 point = collision.GetContact(0).point;
        ContactPoint2DX = point.x;
        ContactPoint2DY = point.y;
    }
    Ref<LayerCollisionable> other;
    if (TryGetTarget(collision.transform(), other) && m_OnCollisionEnter) m_OnCollisionEnter->Invoke(other);
}

void LayerCollisionable::OnCollisionExit2D(const Collision2D& collision) {
    Ref<LayerCollisionable> other;
    if (TryGetTarget(collision.transform(), other) && m_OnCollisionExit) m_OnCollisionExit->Invoke(other);
}

void LayerCollisionable::OnDestroy() {
    Map().Leave(m_TransformId, this);
    ClearEvent(m_OnCollisionEnter);
    ClearEvent(m_OnCollisionExit);
    ClearEvent(m_OnSleeping);
}

} // namespace UC::Collisionable

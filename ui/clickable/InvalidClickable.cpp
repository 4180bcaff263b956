/*
 * Turns a press into one event: Update polls the button, lets the relay sample the pointer, then
 * walks the hits in order for the first that qualifies.
 */
#include "ui/clickable/InvalidClickable.h"

#include "ui/input/PrimaryPointer.h"

#include "kiln/engine/eventsystems/EventHandlers.h"

namespace UC::Clickable {

using namespace KilnEngine;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

namespace {

bool HandlesEvents(const SceneObject& object) {
    for (size_t i = 0; i < object.GetComponentCount(); ++i)
        if (ComponentCast<EventSystems::IEventSystemHandler>(object.RawComponent(i))) return true;
    return false;
}

} // namespace

// The relay's copy constructor ignores its source, so the copy starts without hits.
InvalidClickable::InvalidClickable(const InvalidClickable& other)
    : MonoBehaviour(other), m_OnMouseDown(CopyEvent(other.m_OnMouseDown)), m_Relay(other.m_Relay) {}

void InvalidClickable::Update() {
    if (!UC::Input::PrimaryPointer::Down() || !m_Relay.Sample()) return;
    Ref<SceneObject> object;
    for (const EventSystems::RaycastResult& hit : m_Relay.hits()) {
        // Validity is tested first because HandlesEvents dereferences the object.
        if (!hit.isValid() || !HandlesEvents(*hit.gameObject.TryGet())) continue;
        object = hit.gameObject;
        break;
    }
    // Still raised when no hit qualified; object is then an empty Ref.
    if (m_OnMouseDown) m_OnMouseDown->Invoke(m_Relay.cachePoint().x, m_Relay.cachePoint().y, object);
}

void InvalidClickable::OnDestroy() { ClearEvent(m_OnMouseDown); }

} // namespace UC::Clickable

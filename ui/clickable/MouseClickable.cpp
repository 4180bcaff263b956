/*
 * Update picks the event that fits this frame's button change, and Report samples the pointer,
 * takes the first valid hit and invokes that event.
 */
#include "ui/clickable/MouseClickable.h"

#include "ui/input/PrimaryPointer.h"

namespace UC::Clickable {

using namespace KilnEngine;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

MouseClickable::MouseClickable(const MouseClickable& other)
    : MonoBehaviour(other),
      m_OnMouseDown(CopyEvent(other.m_OnMouseDown)),
      m_OnMouseUp(CopyEvent(other.m_OnMouseUp)),
      m_Relay(other.m_Relay) {}

void MouseClickable::Update() {
    if (UC::Input::PrimaryPointer::Down())
        Report(m_OnMouseDown);
    else if (UC::Input::PrimaryPointer::Up())
        Report(m_OnMouseUp);
}

void MouseClickable::Report(const std::shared_ptr<ObjectPointEvent>& event) {
    // Sample must run before hits() and cachePoint() are read, since both return what the latest
    // sample stored.
    if (!m_Relay.Sample()) return;
    Ref<SceneObject> object;
    for (const EventSystems::RaycastResult& hit : m_Relay.hits()) {
        if (hit.isValid()) {
            object = hit.gameObject;
            break;
        }
    }
    // An event set to null is skipped; an empty object is still reported.
    if (event) event->Invoke(m_Relay.cachePoint().x, m_Relay.cachePoint().y, object);
}

void MouseClickable::OnDestroy() {
    ClearEvent(m_OnMouseDown);
    ClearEvent(m_OnMouseUp);
}

} // namespace UC::Clickable

/*
 * Forwards each drag callback to its event with the raw screen position, skipping an event that
 * was set to null.
 */
#include "ui/dragable/Dragable.h"

#include "kiln/engine/eventsystems/PointerEventData.h"

namespace UC::Dragable {

using KilnEngine::EventSystems::PointerEventData;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

// CopyEvent is applied to each event because copying the shared pointers would leave both
// components with one event object, where a listener added to one also fires for the other.
Dragable::Dragable(const Dragable& other)
    : MonoBehaviour(other),
      m_OnBegin(CopyEvent(other.m_OnBegin)),
      m_OnDragging(CopyEvent(other.m_OnDragging)),
      m_OnEnd(CopyEvent(other.m_OnEnd)) {}

void Dragable::OnBeginDrag(PointerEventData& eventData) {
    if (m_OnBegin) m_OnBegin->Invoke(eventData.position.x, eventData.position.y);
}

void Dragable::OnDrag(PointerEventData& eventData) {
    if (m_OnDragging) m_OnDragging->Invoke(eventData.position.x, eventData.position.y);
}

void Dragable::OnEndDrag(PointerEventData& eventData) {
    if (m_OnEnd) m_OnEnd->Invoke(eventData.position.x, eventData.position.y);
}

void Dragable::OnDestroy() {
    ClearEvent(m_OnBegin);
    ClearEvent(m_OnDragging);
    ClearEvent(m_OnEnd);
}

} // namespace UC::Dragable

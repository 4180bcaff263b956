/*
 * Raises drag events with world points: the three handlers share Raise, which converts the
 * position and then invokes the event it was given.
 */
#include "ui/dragable/WorldPositionDragable.h"

#include "ui/dragable/WorldPoint.h"

#include "kiln/engine/eventsystems/PointerEventData.h"

namespace UC::Dragable {

using KilnEngine::EventSystems::PointerEventData;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

// The cached point is copied too, so cachePoint() of a copy gives the source's last point until
// its own first event.
WorldPositionDragable::WorldPositionDragable(const WorldPositionDragable& other)
    : MonoBehaviour(other),
      m_OnBegin(CopyEvent(other.m_OnBegin)),
      m_OnDragging(CopyEvent(other.m_OnDragging)),
      m_OnEnd(CopyEvent(other.m_OnEnd)),
      m_CachePoint(other.m_CachePoint) {}

// m_CachePoint is set before the listeners run, so cachePoint() read inside one already gives this
// event's point; it is updated even when the event is null.
void WorldPositionDragable::Raise(const std::shared_ptr<PointEvent>& event, PointerEventData& eventData) {
    if (!MainCameraWorldPoint(eventData.position, m_CachePoint)) return;
    if (event) event->Invoke(m_CachePoint.x, m_CachePoint.y);
}

void WorldPositionDragable::OnBeginDrag(PointerEventData& eventData) { Raise(m_OnBegin, eventData); }
void WorldPositionDragable::OnDrag(PointerEventData& eventData) { Raise(m_OnDragging, eventData); }
void WorldPositionDragable::OnEndDrag(PointerEventData& eventData) { Raise(m_OnEnd, eventData); }

void WorldPositionDragable::OnDestroy() {
    ClearEvent(m_OnBegin);
    ClearEvent(m_OnDragging);
    ClearEvent(m_OnEnd);
}

} // namespace UC::Dragable

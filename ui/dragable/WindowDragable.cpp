/*
 * Drags a window by adding pointer deltas to a position remembered at drag begin.
 */
#include "ui/dragable/WindowDragable.h"

#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/RectTransform.h"

namespace UC::Dragable {

using namespace KilnEngine;

void WindowDragable::Awake() { m_TargetRT = GetComponent<RectTransform>(); }

void WindowDragable::OnBeginDrag(EventSystems::PointerEventData&) {
    if (!m_TargetRT) return;
    const Vector3 position = m_TargetRT->position();
    m_CachePoint.x = position.x;
    m_CachePoint.y = position.y;
}

// The sum is kept in m_CachePoint and not read back, so other moves during the drag are
// overwritten. From (100, 50), deltas (5, 0) and (5, -2) give (110, 48, 0).
void WindowDragable::OnDrag(EventSystems::PointerEventData& eventData) {
    if (!m_TargetRT) return;
    m_CachePoint.x += eventData.delta.x;
    m_CachePoint.y += eventData.delta.y;
    m_TargetRT->set_position(Vector3(m_CachePoint.x, m_CachePoint.y, 0.0f));
}

} // namespace UC::Dragable

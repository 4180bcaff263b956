/*
 * Makes an image draggable by the shape of a 2D collider. IsRaycastLocationValid decides whether a
 * screen point hits, and the pointer handlers go through Raise, which converts the position, keeps
 * it in m_CachePoint and invokes the event. The hit test uses the event camera and the plane of
 * the rectangle, but the raised point comes from the main camera, so the two can differ.
 */
#include "ui/dragable/IrregularityDragable.h"

#include "ui/dragable/WorldPoint.h"
#include "ui/input/PrimaryPointer.h"

#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"

namespace UC::Dragable {

using namespace KilnEngine;
using EventSystems::PointerEventData;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

// m_Collider2D is left out, so the copy finds the collider of its own object.
IrregularityDragable::IrregularityDragable(const IrregularityDragable& other)
    : Image(other),
      m_OnBegin(CopyEvent(other.m_OnBegin)),
      m_OnDragging(CopyEvent(other.m_OnDragging)),
      m_OnEnd(CopyEvent(other.m_OnEnd)),
      m_OnEnter(CopyEvent(other.m_OnEnter)),
      m_OnExit(CopyEvent(other.m_OnExit)) {}

// A failed lookup is not kept, so a collider added later is found by the next call.
Ref<Collider2D> IrregularityDragable::Collider2D() {
    if (!m_Collider2D) m_Collider2D = GetComponent<KilnEngine::Collider2D>();
    return m_Collider2D;
}

bool IrregularityDragable::IsRaycastLocationValid(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    const Ref<KilnEngine::Collider2D> collider = Collider2D();
    if (!collider) return false;
    Vector3 world;
    // A ray along the plane meets it nowhere: that is no hit, not the origin.
    if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(rectTransform(), screenPoint, eventCamera, world))
        return false;
    return collider->OverlapPoint(Vector2(world.x, world.y));
}

// Without a main camera nothing is raised and m_CachePoint keeps its old value.
void IrregularityDragable::Raise(const std::shared_ptr<PointEvent>& event, PointerEventData& eventData) {
    if (!MainCameraWorldPoint(eventData.position, m_CachePoint)) return;
    if (event) event->Invoke(m_CachePoint.x, m_CachePoint.y);
}

void IrregularityDragable::OnBeginDrag(PointerEventData& eventData) { Raise(m_OnBegin, eventData); }
void IrregularityDragable::OnDrag(PointerEventData& eventData) { Raise(m_OnDragging, eventData); }
void IrregularityDragable::OnEndDrag(PointerEventData& eventData) { Raise(m_OnEnd, eventData); }

// Enter and exit need not pair up: a pointer that enters with the button up, presses and then
// leaves raises OnExit alone.
void IrregularityDragable::OnPointerEnter(PointerEventData& eventData) {
    if (UC::Input::PrimaryPointer::Held()) Raise(m_OnEnter, eventData);
}

void IrregularityDragable::OnPointerExit(PointerEventData& eventData) {
    if (UC::Input::PrimaryPointer::Held()) Raise(m_OnExit, eventData);
}

void IrregularityDragable::OnDestroy() {
    // This override hides the base version, so it must be called here to run.
    Image::OnDestroy();
    ClearEvent(m_OnBegin);
    ClearEvent(m_OnDragging);
    ClearEvent(m_OnEnd);
    ClearEvent(m_OnEnter);
    ClearEvent(m_OnExit);
}

} // namespace UC::Dragable

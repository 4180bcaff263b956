/*
 * Turns pointer events into world points for listeners, then hands the event on to the object
 * behind where the flag allows it. OnBeginDrag stores the screen position and depth in
 * m_CachePoint, OnDrag and OnEndDrag renew only x and y, and RaiseAt converts the result with the
 * camera from Cam. A drag therefore relies on OnBeginDrag having set the depth. Enter and exit
 * carry no point.
 */
#include "ui/dragable/Ray2DDragable.h"

#include "ui/dragable/PassEvent.h"
#include "ui/input/PrimaryPointer.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/eventsystems/ExecuteEvents.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/render/Camera.h"

namespace UC::Dragable {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

// The cached point and camera are not copied, so the copy chooses its camera by the layer of its
// own object.
Ray2DDragable::Ray2DDragable(const Ray2DDragable& other)
    : MonoBehaviour(other),
      AllowBeginDragPass(other.AllowBeginDragPass),
      AllowDragPass(other.AllowDragPass),
      AllowEndDragPass(other.AllowEndDragPass),
      AllowPointEnterPass(other.AllowPointEnterPass),
      AllowPointExitPass(other.AllowPointExitPass),
      m_OnBegin(CopyEvent(other.m_OnBegin)),
      m_OnDragging(CopyEvent(other.m_OnDragging)),
      m_OnEnd(CopyEvent(other.m_OnEnd)),
      m_OnEnter(CopyEvent(other.m_OnEnter)),
      m_OnExit(CopyEvent(other.m_OnExit)) {}

Ref<Camera> Ray2DDragable::Cam() {
    if (m_Cam) return m_Cam;
    Ref<Camera> main = Camera::main();
    if (!main) return nullptr;
    if (gameObject()->layer() == main->gameObject()->layer()) {
        m_Cam = main;
        return m_Cam;
    }
    if (const Ref<SceneObject> found = SceneObject::Find(kCameraPath)) {
        if (Ref<Camera> camera = found->GetComponent<Camera>()) {
            m_Cam = camera;
            return m_Cam;
        }
    }
    // This fallback is not stored in m_Cam, so the next call searches again and can pick up a
    // camera that appears at the path later.
    return main;
}

// With no camera the listeners get nothing, yet the calling handler still passes the event on if
// its flag is set.
void Ray2DDragable::RaiseAt(const std::shared_ptr<PointerPointEvent>& event, PointerEventData& data) {
    const Ref<Camera> camera = Cam();
    if (!camera) return;
    const Vector3 world = camera->ScreenToWorldPoint(m_CachePoint);
    if (event) event->Invoke(world.x, world.y, std::make_shared<PointerEventData>(data));
}

void Ray2DDragable::OnBeginDrag(PointerEventData& eventData) {
    // A camera at z -10 gives depth 10, its distance from the plane z = 0. Without a camera the
    // earlier values stay.
    if (const Ref<Camera> camera = Cam())
        m_CachePoint = Vector3(eventData.position.x, eventData.position.y, -camera->transform()->position().z);
    RaiseAt(m_OnBegin, eventData);
    if (AllowBeginDragPass) PassEvent::Pass(eventData, ExecuteEvents::beginDragHandler);
}

void Ray2DDragable::OnDrag(PointerEventData& eventData) {
    m_CachePoint.x = eventData.position.x;
    m_CachePoint.y = eventData.position.y;
    RaiseAt(m_OnDragging, eventData);
    if (AllowDragPass) PassEvent::Pass(eventData, ExecuteEvents::dragHandler);
}

void Ray2DDragable::OnEndDrag(PointerEventData& eventData) {
    m_CachePoint.x = eventData.position.x;
    m_CachePoint.y = eventData.position.y;
    RaiseAt(m_OnEnd, eventData);
    if (AllowEndDragPass) PassEvent::Pass(eventData, ExecuteEvents::endDragHandler);
}

// The held button gates only the listeners; passing on depends on the flag alone, so plain
// hovering still reaches the object behind.
void Ray2DDragable::OnPointerEnter(PointerEventData& eventData) {
    if (m_OnEnter && UC::Input::PrimaryPointer::Held()) m_OnEnter->Invoke();
    if (AllowPointEnterPass) PassEvent::Pass(eventData, ExecuteEvents::pointerEnterHandler);
}

void Ray2DDragable::OnPointerExit(PointerEventData& eventData) {
    if (m_OnExit && UC::Input::PrimaryPointer::Held()) m_OnExit->Invoke();
    if (AllowPointExitPass) PassEvent::Pass(eventData, ExecuteEvents::pointerExitHandler);
}

void Ray2DDragable::OnDestroy() {
    ClearEvent(m_OnBegin);
    ClearEvent(m_OnDragging);
    ClearEvent(m_OnEnd);
    ClearEvent(m_OnEnter);
    ClearEvent(m_OnExit);
}

} // namespace UC::Dragable

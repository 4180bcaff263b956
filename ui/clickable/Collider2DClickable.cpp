/*
 * Turns each pointer event into two steps: Raise informs this object's own listeners, then
 * PassEvent may hand the same event to an object behind. Listeners get a copy of the record, while
 * PassEvent works on the original.
 */
#include "ui/clickable/Collider2DClickable.h"

#include "ui/dragable/PassEvent.h"

#include "kiln/engine/eventsystems/ExecuteEvents.h"
#include "kiln/engine/eventsystems/PointerEventData.h"

namespace UC::Clickable {

using namespace KilnEngine::EventSystems;
using UC::Dragable::PassEvent;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

namespace {

// The event may be null after a setter was given null; it is then skipped, but passing on still
// happens.
void Raise(const std::shared_ptr<PointerPointEvent>& event, PointerEventData& data) {
    if (event) event->Invoke(data.position.x, data.position.y, std::make_shared<PointerEventData>(data));
}

} // namespace

// The events go through CopyEvent because copying the shared_ptr itself would leave both objects
// with one listener list.
Collider2DClickable::Collider2DClickable(const Collider2DClickable& other)
    : MonoBehaviour(other),
      AllowPointerClickPass(other.AllowPointerClickPass),
      AllowPointerDownPass(other.AllowPointerDownPass),
      AllowPointerUpPass(other.AllowPointerUpPass),
      m_OnClick(CopyEvent(other.m_OnClick)),
      m_OnPointDown(CopyEvent(other.m_OnPointDown)),
      m_OnPointUp(CopyEvent(other.m_OnPointUp)) {}

void Collider2DClickable::OnPointerClick(PointerEventData& eventData) {
    Raise(m_OnClick, eventData);
    // The flag is read after the listeners ran, so a listener can still switch passing on or off
    // for this very event.
    if (AllowPointerClickPass) PassEvent::Pass(eventData, ExecuteEvents::pointerClickHandler);
}

void Collider2DClickable::OnPointerDown(PointerEventData& eventData) {
    Raise(m_OnPointDown, eventData);
    if (AllowPointerDownPass) PassEvent::Pass(eventData, ExecuteEvents::pointerDownHandler);
}

void Collider2DClickable::OnPointerUp(PointerEventData& eventData) {
    Raise(m_OnPointUp, eventData);
    if (AllowPointerUpPass) PassEvent::Pass(eventData, ExecuteEvents::pointerUpHandler);
}

void Collider2DClickable::OnDestroy() {
    ClearEvent(m_OnClick);
    ClearEvent(m_OnPointDown);
    ClearEvent(m_OnPointUp);
}

} // namespace UC::Clickable

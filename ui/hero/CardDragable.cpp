/*
 * Decides whether a press on a card is a tap, a scroll of the surrounding view or a lift of the
 * card. A press resets the state and starts a coroutine that watches for the lift, while drag
 * events add up movement and go to the scroll view until the card is lifted. From then on they
 * feed the drag callbacks instead. Release, drag end and focus loss all stop the watch.
 */
#include "ui/hero/CardDragable.h"

#include "ui/dropable/Drop.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <cmath>
#include <vector>

namespace Hero {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using UC::Dropable::Drop;

namespace {

std::vector<RaycastResult>& SharedResults() {
    static std::vector<RaycastResult> s_results;
    return s_results;
}

} // namespace

// Returns the first hit, in raycast order, whose own object carries a Drop. Without an event
// system the answer is null.
Ref<Drop> CardDragable::FindFirstDropable(PointerEventData& data) {
    std::vector<RaycastResult>& results = SharedResults();
    results.clear();
    EventSystem* system = EventSystem::RawCurrent();
    if (!system) return nullptr;
    system->RaycastAll(data, results);
    for (const RaycastResult& hit : results)
        if (SceneObject* object = hit.gameObject.TryGet())
            if (Ref<Drop> drop = object->GetComponent<Drop>()) return drop;
    return nullptr;
}

void CardDragable::Start() {
    if (!scrollRect) scrollRect = GetComponentInParent<UI::ScrollRect>();
}

// Once set, the lift stays until the state is reset. Movement compares squares to spare a root:
// sums of 12 across and 16 up give 144 + 256 = 400, which is already too much.
bool CardDragable::CheckIsInDragState() {
    if (_isInDragState) return true;
    const float held = Time::realtimeSinceStartup() - _pointerDownTime;
    const float moved = _deltaSummary.x * _deltaSummary.x + _deltaSummary.y * _deltaSummary.y;
    if (held >= TriggerDragTime && moved < kLiftMovementSquared) _isInDragState = true;
    return _isInDragState;
}

// Needed for a finger that rests: no drag events arrive then, so only this per-frame check can
// notice the lift.
Routine CardDragable::WatchLift() {
    while (!CheckIsInDragState()) co_await NextFrame{};
    if (!onDragBegin.IsNull()) onDragBegin.Invoke(_lastPointerEvent);
}

void CardDragable::OnPointerDown(PointerEventData& eventData) {
    _isInDragState = false;
    _deltaSummary = Vector2::zero();
    _lastPointerEvent = eventData.position;
    _pointerDownTime = Time::realtimeSinceStartup();
    StopAllCoroutines();
    StartCoroutine(WatchLift());
}

void CardDragable::OnBeginDrag(PointerEventData& eventData) {
    // Movement is counted from the drag's start, while the hold time still runs from the press.
    _deltaSummary = Vector2::zero();
    _lastPointerEvent = eventData.position;
    if (scrollRect) scrollRect->OnBeginDrag(eventData);
}

void CardDragable::OnDrag(PointerEventData& eventData) {
    // Absolute values, so moving back and forth adds up instead of cancelling out.
    _deltaSummary.x += std::fabs(eventData.delta.x);
    _deltaSummary.y += std::fabs(eventData.delta.y);
    _lastPointerEvent = eventData.position;
    const bool wasLifted = _isInDragState;
    if (!CheckIsInDragState()) {
        if (scrollRect) scrollRect->OnDrag(eventData);
        return;
    }
    StopAllCoroutines();
    const Ref<Drop> drop = FindFirstDropable(eventData);
    // Reached without a prior lift when this event itself completes the hold; the watch was just
    // stopped, so begin is reported once.
    if (!wasLifted && !onDragBegin.IsNull()) onDragBegin.Invoke(_lastPointerEvent);
    if (!onDragging.IsNull()) onDragging.Invoke(_lastPointerEvent, drop);
}

void CardDragable::OnEndDrag(PointerEventData& eventData) {
    StopAllCoroutines();
    if (_isInDragState && !onDragEnd.IsNull()) onDragEnd.Invoke(eventData.position, FindFirstDropable(eventData));
    if (scrollRect) scrollRect->OnEndDrag(eventData);
}

void CardDragable::OnPointerUp(PointerEventData& eventData) {
    const float moved = _deltaSummary.x * _deltaSummary.x + _deltaSummary.y * _deltaSummary.y;
    if (moved < kTapMovementSquared && !_isInDragState && !onClicked.IsNull()) onClicked.Invoke();
    if (_isInDragState) {
        if (!onDragEnd.IsNull()) onDragEnd.Invoke(eventData.position, FindFirstDropable(eventData));
        // Cleared here so that the drag end that follows does not report the same release again.
        _isInDragState = false;
    }
    StopAllCoroutines();
}

void CardDragable::OnApplicationFocus(bool hasFocus) {
    if (hasFocus || !_isInDragState) return;
    StopAllCoroutines();
    if (!onDragEnd.IsNull()) onDragEnd.Invoke(_lastPointerEvent, nullptr);
    _isInDragState = false;
}

void CardDragable::OnDestroy() {
    onClicked = {};
    onDragBegin = {};
    onDragging = {};
    onDragEnd = {};
}

} // namespace Hero

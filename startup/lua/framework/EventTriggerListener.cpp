/*
 * Passes pointer events from the engine to script callbacks. Each handler goes through Raise,
 * which copies both the delegate and the event record before calling. The setters and ReleaseAll
 * share Replace, so a slot is let go in one way whether it is overwritten or torn down.
 */
#include "startup/lua/framework/EventTriggerListener.h"

#include "foundation/helper/Util.h"

#include "kiln/engine/Component.h"
#include "kiln/engine/SceneObject.h"

#include <utility>

namespace LuaFramework {

using KilnEngine::Ref;
using KilnEngine::EventSystems::PointerEventData;

EventTriggerListener::~EventTriggerListener() { ReleaseAll(); }

Ref<EventTriggerListener> EventTriggerListener::Get(const Ref<KilnEngine::SceneObject>& go) {
    return Helper::Util::GetOrAddComponent<EventTriggerListener>(go);
}

Ref<EventTriggerListener> EventTriggerListener::Get(const Ref<KilnEngine::Component>& component) {
    // A null component becomes a null object, so both overloads leave the null case to
    // GetOrAddComponent.
    return Get(component ? component->gameObject() : Ref<KilnEngine::SceneObject>());
}

void EventTriggerListener::Raise(const PointerAction& action, const PointerEventData& eventData) {
    const PointerAction call = action;
    // The record is copied only when a callback is set, and what a script writes to its copy does
    // not reach eventData.
    if (call) call(std::make_shared<PointerEventData>(eventData));
}

void EventTriggerListener::OnBeginDrag(PointerEventData& eventData) { Raise(m_OnBeginDrag, eventData); }
void EventTriggerListener::OnDrag(PointerEventData& eventData) { Raise(m_OnDrag, eventData); }
void EventTriggerListener::OnDrop(PointerEventData& eventData) { Raise(m_OnDrop, eventData); }
void EventTriggerListener::OnEndDrag(PointerEventData& eventData) { Raise(m_OnEndDrag, eventData); }
void EventTriggerListener::OnPointerDown(PointerEventData& eventData) { Raise(m_OnPointerDown, eventData); }
void EventTriggerListener::OnPointerEnter(PointerEventData& eventData) { Raise(m_OnPointerEnter, eventData); }
void EventTriggerListener::OnPointerExit(PointerEventData& eventData) { Raise(m_OnPointerExit, eventData); }
void EventTriggerListener::OnPointerUp(PointerEventData& eventData) { Raise(m_OnPointerUp, eventData); }

void EventTriggerListener::OnPointerClick(PointerEventData& eventData) {
    Raise(m_OnPointerClick, eventData);
    // Read after Raise, so an onClick set by the onPointerClick callback already runs for this
    // click.
    const ClickAction click = m_OnClick;
    if (click) click();
}

// Runs from OnDestroy and again from the destructor, which covers a listener freed without
// OnDestroy.
void EventTriggerListener::ReleaseAll() {
    Replace(m_OnBeginDrag, {});
    Replace(m_OnClick, {});
    Replace(m_OnDrag, {});
    Replace(m_OnDrop, {});
    Replace(m_OnEndDrag, {});
    Replace(m_OnPointerClick, {});
    Replace(m_OnPointerDown, {});
    Replace(m_OnPointerEnter, {});
    Replace(m_OnPointerExit, {});
    Replace(m_OnPointerUp, {});
}

void EventTriggerListener::OnDestroy() {
    ReleaseAll();
    EventTrigger::OnDestroy();
}

} // namespace LuaFramework

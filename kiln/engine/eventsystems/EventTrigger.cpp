/*
 * Fans each incoming event out to the entries registered for its type. The handler overrides each
 * pair their event with one id and pass it to Execute, which walks the shared entry list and
 * invokes the matching callbacks. An override that skips its base handler therefore raises no
 * entries for that event.
 */
#include "kiln/engine/eventsystems/EventTrigger.h"

#include "kiln/engine/eventsystems/PointerEventData.h"

namespace KilnEngine::EventSystems {

EventTrigger::EventTrigger(const EventTrigger& other) : MonoBehaviour(other) {
    m_Delegates.reserve(other.m_Delegates.size());
    // Copying the callback would share the source's listener list, so each entry gets an empty
    // one: a Drop entry with two listeners becomes a Drop entry with none.
    for (const Entry& entry : other.m_Delegates) m_Delegates.push_back(Entry{entry.eventID, {}});
}

// The used flag is not read here, so a callback calling Use() doesn't stop later entries.
void EventTrigger::Execute(EventTriggerType id, BaseEventData& eventData) {
    // Index walk over a count taken first: callbacks may add entries.
    const size_t count = m_Delegates.size();
    // The size is checked again because callbacks may also remove entries: with count 3, clearing
    // the list during i = 0 ends the loop at i = 1.
    for (size_t i = 0; i < count && i < m_Delegates.size(); ++i) {
        if (m_Delegates[i].eventID != id) continue;
        TriggerEvent callback = m_Delegates[i].callback; // shares the listener list; survives erasure
        callback.Invoke(&eventData);
    }
}

void EventTrigger::OnPointerEnter(PointerEventData& d) { Execute(EventTriggerType::PointerEnter, d); }
void EventTrigger::OnPointerExit(PointerEventData& d) { Execute(EventTriggerType::PointerExit, d); }
void EventTrigger::OnPointerDown(PointerEventData& d) { Execute(EventTriggerType::PointerDown, d); }
void EventTrigger::OnPointerUp(PointerEventData& d) { Execute(EventTriggerType::PointerUp, d); }
void EventTrigger::OnPointerClick(PointerEventData& d) { Execute(EventTriggerType::PointerClick, d); }
void EventTrigger::OnInitializePotentialDrag(PointerEventData& d) {
    Execute(EventTriggerType::InitializePotentialDrag, d);
}
void EventTrigger::OnBeginDrag(PointerEventData& d) { Execute(EventTriggerType::BeginDrag, d); }
void EventTrigger::OnDrag(PointerEventData& d) { Execute(EventTriggerType::Drag, d); }
void EventTrigger::OnEndDrag(PointerEventData& d) { Execute(EventTriggerType::EndDrag, d); }
void EventTrigger::OnDrop(PointerEventData& d) { Execute(EventTriggerType::Drop, d); }
void EventTrigger::OnScroll(PointerEventData& d) { Execute(EventTriggerType::Scroll, d); }
void EventTrigger::OnUpdateSelected(BaseEventData& d) { Execute(EventTriggerType::UpdateSelected, d); }
void EventTrigger::OnSelect(BaseEventData& d) { Execute(EventTriggerType::Select, d); }
void EventTrigger::OnDeselect(BaseEventData& d) { Execute(EventTriggerType::Deselect, d); }
// Listeners receive a BaseEventData pointer and must downcast it to read moveDir.
void EventTrigger::OnMove(AxisEventData& d) { Execute(EventTriggerType::Move, d); }
void EventTrigger::OnSubmit(BaseEventData& d) { Execute(EventTriggerType::Submit, d); }
void EventTrigger::OnCancel(BaseEventData& d) { Execute(EventTriggerType::Cancel, d); }

} // namespace KilnEngine::EventSystems

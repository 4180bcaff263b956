#pragma once
// EventTrigger: takes every event the event system sends to its object and
// raises the callbacks of the entries listening to it, in entry order (an
// entry list changed by a callback counts from the next event). Subclasses
// override the handlers they care about; each handler's base raises the
// entries. Since it handles everything, its object takes every event and
// the event goes no further up the hierarchy.

#include "kiln/engine/eventsystems/BaseEventData.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/eventsystems/EventTriggerType.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/MonoBehaviour.h"

#include <vector>

namespace KilnEngine::EventSystems {

class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.EventSystems.EventTrigger";

    class TriggerEvent : public Events::KilnEvent<BaseEventData*> {};
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent callback;
    };

    EventTrigger() = default;
    // Copies keep the entries but not their run-time listeners (as buttons do).
    EventTrigger(const EventTrigger& other);

    std::vector<Entry>& triggers() noexcept { return m_Delegates; }
    const std::vector<Entry>& triggers() const noexcept { return m_Delegates; }
    void set_triggers(std::vector<Entry> value) { m_Delegates = std::move(value); }

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnDrop(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;

protected:
    void Execute(EventTriggerType id, BaseEventData& eventData);

private:
    std::vector<Entry> m_Delegates;
};

} // namespace KilnEngine::EventSystems

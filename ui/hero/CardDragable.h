#pragma once
// Hero.CardDragable: a card in a scroll view. A quick swipe scrolls the
// view; a press held still for TriggerDragTime seconds of real time (less
// than 20 pixels of summed movement) lifts the card, which then reports
// where it is dragged and the first drop target (Drop) under the pointer.
// A release with less than 10 pixels of movement while resting is a tap.
//
// Callbacks (each skipped when not set): onClicked(); onDragBegin(position)
// once per lift; onDragging(position, drop) per drag of a lifted card;
// onDragEnd(position, drop) once per release of a lifted card (the release
// comes before the drag end) or on focus loss (no drop target). Positions
// are screen pixels. The drop search reuses one hit list shared by every
// card.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/math/Vector2.h"

namespace KilnEngine::UI {
class ScrollRect;
}

namespace UC::Dropable {
class Drop;
}

namespace Hero {

class CardDragable : public KilnEngine::MonoBehaviour,
                     public KilnEngine::EventSystems::IPointerDownHandler,
                     public KilnEngine::EventSystems::IPointerUpHandler,
                     public KilnEngine::EventSystems::IBeginDragHandler,
                     public KilnEngine::EventSystems::IDragHandler,
                     public KilnEngine::EventSystems::IEndDragHandler {
public:
    using DropCallback = System::Action<KilnEngine::Vector2, KilnEngine::Ref<UC::Dropable::Drop>>;
    static constexpr const char* TypeName = "Hero.CardDragable";
    static constexpr float kLiftMovementSquared = 400.0f; // under 20 px
    static constexpr float kTapMovementSquared = 100.0f;  // under 10 px

    KilnEngine::Ref<KilnEngine::UI::ScrollRect> scrollRect;
    float TriggerDragTime = 0.5f;
    System::Action<> onClicked;
    System::Action<KilnEngine::Vector2> onDragBegin;
    DropCallback onDragging;
    DropCallback onDragEnd;

    bool isInDragState() const noexcept { return _isInDragState; }
    // The first drop target under the pointer (parents not searched).
    static KilnEngine::Ref<UC::Dropable::Drop> FindFirstDropable(KilnEngine::EventSystems::PointerEventData& data);

    void Start() override;
    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

private:
    bool CheckIsInDragState();
    KilnEngine::Routine WatchLift();

    float _pointerDownTime = 0.0f;
    KilnEngine::Vector2 _deltaSummary;
    bool _isInDragState = false;
    KilnEngine::Vector2 _lastPointerEvent;
};

} // namespace Hero

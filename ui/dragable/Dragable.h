/*
 * Declares a component that turns the event system's three drag callbacks into events carrying two
 * floats. The events exist as soon as the component does, so listeners can be added at once, and
 * the setters can exchange them later. IrregularityDragable and WorldPositionDragable use
 * PointEvent too, with world coordinates in place of pixels.
 */
#pragma once
// UC.Dragable.Dragable: raises OnBegin, OnDragging and OnEnd with the
// pointer's screen position in pixels, once per drag event of its object
// (the event system's own threshold decides when a drag begins).

#include "ui/input/EventObject.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

#include <memory>

namespace UC::Dragable {

using PointEvent = KilnEngine::Events::KilnEvent<float, float>;

class Dragable : public KilnEngine::MonoBehaviour,
                 public KilnEngine::EventSystems::IBeginDragHandler,
                 public KilnEngine::EventSystems::IDragHandler,
                 public KilnEngine::EventSystems::IEndDragHandler {
public:
    static constexpr const char* TypeName = "UC.Dragable.Dragable";

    Dragable() = default;
    Dragable(const Dragable& other);

    // Refers to the member itself, so copy the pointer to keep the event past a later set_OnBegin.
    const std::shared_ptr<PointEvent>& OnBegin() const noexcept { return m_OnBegin; }
    // Listeners stay with the old event and no longer hear this component; null silences it, as
    // OnBeginDrag tests before it invokes.
    void set_OnBegin(std::shared_ptr<PointEvent> value) { m_OnBegin = std::move(value); }
    const std::shared_ptr<PointEvent>& OnDragging() const noexcept { return m_OnDragging; }
    void set_OnDragging(std::shared_ptr<PointEvent> value) { m_OnDragging = std::move(value); }
    const std::shared_ptr<PointEvent>& OnEnd() const noexcept { return m_OnEnd; }
    void set_OnEnd(std::shared_ptr<PointEvent> value) { m_OnEnd = std::move(value); }

    void OnBeginDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    std::shared_ptr<PointEvent> m_OnBegin = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnDragging = std::make_shared<PointEvent>();
    std::shared_ptr<PointEvent> m_OnEnd = std::make_shared<PointEvent>();
};

} // namespace UC::Dragable

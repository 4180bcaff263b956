/*
 * Declares a component that offers click, down and up as replaceable shared events, each paired
 * with a flag for passing it on. The engine calls the pointer handlers, which raise the matching
 * event and then look at its flag.
 */
#pragma once
// UC.Clickable.Collider2DClickable: OnClick, OnPointDown and OnPointUp with
// the pointer's screen position in pixels and the pointer record; each can
// then be passed on to the nearest object behind (PassEvent) when its flag
// is set.

#include "ui/dragable/Ray2DDragable.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

#include <memory>

namespace UC::Clickable {

using UC::Dragable::PointerPointEvent;

class Collider2DClickable : public KilnEngine::MonoBehaviour,
                            public KilnEngine::EventSystems::IPointerClickHandler,
                            public KilnEngine::EventSystems::IPointerDownHandler,
                            public KilnEngine::EventSystems::IPointerUpHandler {
public:
    static constexpr const char* TypeName = "UC.Clickable.Collider2DClickable";

    Collider2DClickable() = default;
    // Written out because the default copy would share the event objects between the original and
    // the clone.
    Collider2DClickable(const Collider2DClickable& other);

    // Read at each pointer event, so changes take effect from the next one. With false, the event
    // reaches only this object's listeners.
    bool AllowPointerClickPass = false;
    bool AllowPointerDownPass = false;
    bool AllowPointerUpPass = false;

    // Returns a reference to the member, which a later set_OnClick changes; copy the shared_ptr to
    // hold on to the current event.
    const std::shared_ptr<PointerPointEvent>& OnClick() const noexcept { return m_OnClick; }
    // Replaces the whole event, so listeners added to the previous one are no longer called from
    // here. Null is accepted and silences the event.
    void set_OnClick(std::shared_ptr<PointerPointEvent> value) { m_OnClick = std::move(value); }
    const std::shared_ptr<PointerPointEvent>& OnPointDown() const noexcept { return m_OnPointDown; }
    void set_OnPointDown(std::shared_ptr<PointerPointEvent> value) { m_OnPointDown = std::move(value); }
    const std::shared_ptr<PointerPointEvent>& OnPointUp() const noexcept { return m_OnPointUp; }
    void set_OnPointUp(std::shared_ptr<PointerPointEvent> value) { m_OnPointUp = std::move(value); }

    void OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    // Created up front, so listeners can be added without calling a setter first.
    std::shared_ptr<PointerPointEvent> m_OnClick = std::make_shared<PointerPointEvent>();
    std::shared_ptr<PointerPointEvent> m_OnPointDown = std::make_shared<PointerPointEvent>();
    std::shared_ptr<PointerPointEvent> m_OnPointUp = std::make_shared<PointerPointEvent>();
};

} // namespace UC::Clickable

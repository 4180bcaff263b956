/*
 * Declares a component that receives pointer enter and exit through two handler interfaces and
 * passes them on as two replaceable events, which exist from construction until a setter swaps
 * them.
 */
#pragma once
// UC.Collisionable.Collider2DPointerOver: OnEnter and OnExit of the pointer
// over its object, each only while the primary button is held.

#include "ui/input/EventObject.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

#include <memory>

namespace UC::Collisionable {

class Collider2DPointerOver : public KilnEngine::MonoBehaviour,
                              public KilnEngine::EventSystems::IPointerEnterHandler,
                              public KilnEngine::EventSystems::IPointerExitHandler {
public:
    using PlainEvent = KilnEngine::Events::KilnEvent<>;
    static constexpr const char* TypeName = "UC.Collisionable.Collider2DPointerOver";

    Collider2DPointerOver() = default;
    // Written out because the implicit copy would copy the shared_ptrs and leave both components
    // raising the same event objects.
    Collider2DPointerOver(const Collider2DPointerOver& other);

    // Returns a reference to the field itself; copy the pointer to keep this event across a later
    // set_OnEnter.
    const std::shared_ptr<PlainEvent>& OnEnter() const noexcept { return m_OnEnter; }
    // Null is accepted: OnPointerEnter then raises nothing.
    void set_OnEnter(std::shared_ptr<PlainEvent> value) { m_OnEnter = std::move(value); }
    const std::shared_ptr<PlainEvent>& OnExit() const noexcept { return m_OnExit; }
    void set_OnExit(std::shared_ptr<PlainEvent> value) { m_OnExit = std::move(value); }

    void OnPointerEnter(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    std::shared_ptr<PlainEvent> m_OnEnter = std::make_shared<PlainEvent>();
    std::shared_ptr<PlainEvent> m_OnExit = std::make_shared<PlainEvent>();
};

} // namespace UC::Collisionable

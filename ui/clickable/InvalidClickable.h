#pragma once
// UC.Clickable.InvalidClickable: on a press of the primary button in this
// frame, anywhere, raises OnMouseDown with the world point and the object of
// the first valid hit that carries a component handling event-system events
// (plain images are skipped), or nothing. No event system: nothing.

#include "ui/clickable/MouseClickable.h"

namespace UC::Clickable {

class InvalidClickable : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Clickable.InvalidClickable";

    InvalidClickable() = default;
    InvalidClickable(const InvalidClickable& other);

    const std::shared_ptr<ObjectPointEvent>& OnMouseDown() const noexcept { return m_OnMouseDown; }
    void set_OnMouseDown(std::shared_ptr<ObjectPointEvent> value) { m_OnMouseDown = std::move(value); }

    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<ObjectPointEvent> m_OnMouseDown = std::make_shared<ObjectPointEvent>();
    PointerHitRelay m_Relay;
};

} // namespace UC::Clickable

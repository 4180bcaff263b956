#pragma once
// UC.Clickable.MouseClickable: polls the primary button each frame and
// reports a press (OnMouseDown) or else a release (OnMouseUp) in this frame,
// wherever it happens, with the world point (main camera, depth 0) and the
// object of the first valid hit under the pointer, or nothing. A press and
// release in one frame report only the press. No event system: nothing.

#include "ui/clickable/PointerHitRelay.h"
#include "ui/input/EventObject.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/events/KilnEvent.h"

#include <memory>

namespace UC::Clickable {

using ObjectPointEvent = KilnEngine::Events::KilnEvent<float, float, KilnEngine::Ref<KilnEngine::SceneObject>>;

class MouseClickable : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Clickable.MouseClickable";

    MouseClickable() = default;
    MouseClickable(const MouseClickable& other);

    const std::shared_ptr<ObjectPointEvent>& OnMouseDown() const noexcept { return m_OnMouseDown; }
    void set_OnMouseDown(std::shared_ptr<ObjectPointEvent> value) { m_OnMouseDown = std::move(value); }
    const std::shared_ptr<ObjectPointEvent>& OnMouseUp() const noexcept { return m_OnMouseUp; }
    void set_OnMouseUp(std::shared_ptr<ObjectPointEvent> value) { m_OnMouseUp = std::move(value); }

    void Update() override;
    void OnDestroy() override;

private:
    void Report(const std::shared_ptr<ObjectPointEvent>& event);

    std::shared_ptr<ObjectPointEvent> m_OnMouseDown = std::make_shared<ObjectPointEvent>();
    std::shared_ptr<ObjectPointEvent> m_OnMouseUp = std::make_shared<ObjectPointEvent>();
    PointerHitRelay m_Relay;
};

} // namespace UC::Clickable

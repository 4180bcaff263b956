#pragma once
// UC.Click.ClickHandler: calls onClick, onClickDown and onClickUp with the
// pointer record on pointer click, down and up on its object; a callback
// that is not set is skipped. Each call gets its own copy of the record.
// Destruction clears the three.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

#include <memory>

namespace UC::Click {

class ClickHandler : public KilnEngine::MonoBehaviour,
                     public KilnEngine::EventSystems::IPointerClickHandler,
                     public KilnEngine::EventSystems::IPointerDownHandler,
                     public KilnEngine::EventSystems::IPointerUpHandler {
public:
    using Callback = System::Action<std::shared_ptr<KilnEngine::EventSystems::PointerEventData>>;
    static constexpr const char* TypeName = "UC.Click.ClickHandler";

    Callback onClick;
    Callback onClickDown;
    Callback onClickUp;

    void OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;
};

} // namespace UC::Click

#pragma once
// UC.Dragable.WindowDragable: moves its own window with the drag. At drag
// begin it takes its rectangle's world x and y; each drag adds the
// pointer's screen delta in pixels and sets the world position to (x, y, 0),
// so the window follows the finger on a canvas drawn over the screen. No
// events; without a rectangle transform nothing moves.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/math/Vector3.h"

namespace KilnEngine {
class RectTransform;
}

namespace UC::Dragable {

class WindowDragable : public KilnEngine::MonoBehaviour,
                       public KilnEngine::EventSystems::IBeginDragHandler,
                       public KilnEngine::EventSystems::IDragHandler,
                       public KilnEngine::EventSystems::IEndDragHandler {
public:
    static constexpr const char* TypeName = "UC.Dragable.WindowDragable";

    void Awake() override;
    void OnBeginDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(KilnEngine::EventSystems::PointerEventData&) override {}

private:
    KilnEngine::Vector3 m_CachePoint;
    KilnEngine::Ref<KilnEngine::RectTransform> m_TargetRT;
};

} // namespace UC::Dragable

#pragma once
// UC.Dragable.Ray2DDragable: drag events as points on the world plane z = 0
// seen by the drag camera, with the pointer record; pointer enter and exit
// while the primary button is held. Each event can also be passed on to
// the nearest object behind (PassEvent), after the listeners ran.
//
// The depth of the conversion is fixed at drag begin (minus the camera's
// world z), so moving the camera along z during a drag moves the points
// but not the plane they were measured at.
//
// Drag camera (Cam): the cached one while alive; else the main camera when
// this object's layer is the main camera object's; else the camera at
// "CameraRoot/Camera" when there is one, else the main camera.

#include "ui/input/EventObject.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/math/Vector3.h"

#include <memory>

namespace KilnEngine {
class Camera;
}

namespace UC::Dragable {

// Listeners get their own copy of the pointer record (scripts keep it past the event).
using PointerPointEvent =
    KilnEngine::Events::KilnEvent<float, float, std::shared_ptr<KilnEngine::EventSystems::PointerEventData>>;
using PlainEvent = KilnEngine::Events::KilnEvent<>;

class Ray2DDragable : public KilnEngine::MonoBehaviour,
                      public KilnEngine::EventSystems::IBeginDragHandler,
                      public KilnEngine::EventSystems::IDragHandler,
                      public KilnEngine::EventSystems::IEndDragHandler,
                      public KilnEngine::EventSystems::IPointerEnterHandler,
                      public KilnEngine::EventSystems::IPointerExitHandler {
public:
    static constexpr const char* TypeName = "UC.Dragable.Ray2DDragable";
    static constexpr const char* kCameraPath = "CameraRoot/Camera";

    Ray2DDragable() = default;
    Ray2DDragable(const Ray2DDragable& other);

    bool AllowBeginDragPass = false;
    bool AllowDragPass = false;
    bool AllowEndDragPass = false;
    bool AllowPointEnterPass = false;
    bool AllowPointExitPass = false;

    const std::shared_ptr<PointerPointEvent>& OnBegin() const noexcept { return m_OnBegin; }
    void set_OnBegin(std::shared_ptr<PointerPointEvent> value) { m_OnBegin = std::move(value); }
    const std::shared_ptr<PointerPointEvent>& OnDragging() const noexcept { return m_OnDragging; }
    void set_OnDragging(std::shared_ptr<PointerPointEvent> value) { m_OnDragging = std::move(value); }
    const std::shared_ptr<PointerPointEvent>& OnEnd() const noexcept { return m_OnEnd; }
    void set_OnEnd(std::shared_ptr<PointerPointEvent> value) { m_OnEnd = std::move(value); }
    const std::shared_ptr<PlainEvent>& OnEnter() const noexcept { return m_OnEnter; }
    void set_OnEnter(std::shared_ptr<PlainEvent> value) { m_OnEnter = std::move(value); }
    const std::shared_ptr<PlainEvent>& OnExit() const noexcept { return m_OnExit; }
    void set_OnExit(std::shared_ptr<PlainEvent> value) { m_OnExit = std::move(value); }

    KilnEngine::Ref<KilnEngine::Camera> Cam();
    // Last screen x, y and the depth of the conversion.
    KilnEngine::Vector3 cachePoint() const noexcept { return m_CachePoint; }

    void OnBeginDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerEnter(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    void RaiseAt(const std::shared_ptr<PointerPointEvent>& event, KilnEngine::EventSystems::PointerEventData& data);

    std::shared_ptr<PointerPointEvent> m_OnBegin = std::make_shared<PointerPointEvent>();
    std::shared_ptr<PointerPointEvent> m_OnDragging = std::make_shared<PointerPointEvent>();
    std::shared_ptr<PointerPointEvent> m_OnEnd = std::make_shared<PointerPointEvent>();
    std::shared_ptr<PlainEvent> m_OnEnter = std::make_shared<PlainEvent>();
    std::shared_ptr<PlainEvent> m_OnExit = std::make_shared<PlainEvent>();
    KilnEngine::Vector3 m_CachePoint;
    KilnEngine::Ref<KilnEngine::Camera> m_Cam;
};

} // namespace UC::Dragable

#pragma once
// Physics2DRaycaster: on a camera's object, lets the event system hit 2D
// colliders under the pointer. The ray goes from the camera through the
// pointer for (far - near) clip distance; only layers in eventMask, the
// camera's eventMask and its cullingMask count. Hits carry the sorting layer
// and order of a renderer on the collider's object (0 without one), the
// distance along the ray and the world point where the ray met the shape.

#include "kiln/engine/eventsystems/BaseRaycaster.h"
#include "kiln/engine/eventsystems/Physics2DRayQuery.h"

#include <vector>

namespace KilnEngine {
class Camera;
}

namespace KilnEngine::EventSystems {

class Physics2DRaycaster : public BaseRaycaster {
public:
    static constexpr const char* TypeName = "KilnEngine.EventSystems.Physics2DRaycaster";

    Physics2DRaycaster() = default;
    Physics2DRaycaster(const Physics2DRaycaster& other) : BaseRaycaster(other), m_EventMask(other.m_EventMask) {}

    int eventMask() const noexcept { return m_EventMask; }
    void set_eventMask(int value) noexcept { m_EventMask = value; }
    // eventMask with the camera's event and culling masks.
    int finalEventMask() const;

    Ref<Camera> eventCamera() const override;
    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;

private:
    int m_EventMask = -1;
    std::vector<Physics2DRayHit> m_Hits;
};

} // namespace KilnEngine::EventSystems

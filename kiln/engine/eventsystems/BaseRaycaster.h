#pragma once
// BaseRaycaster: a component that finds what lies under a pointer (the UI
// graphics of a canvas, 2D colliders seen by a camera). Every raycaster
// that runs (enabled on an active object) is asked by
// EventSystem::RaycastAll; the event system sorts their hits by camera
// depth, the priorities below, sorting layer and order, depth, distance
// and index.

#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/eventsystems/RaycastResult.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <climits>
#include <vector>

namespace KilnEngine {
class Camera;
}

namespace KilnEngine::EventSystems {

class BaseRaycaster : public UIBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.EventSystems.BaseRaycaster";

    // Appends its hits for the pointer to `results` (never clears it).
    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    // The camera the hits are seen by; null for screen-space overlay.
    virtual Ref<Camera> eventCamera() const = 0;
    Camera* RawEventCamera() const;
    // Higher sorts first; INT_MIN when the raycaster has no say.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }
    // The raycaster of the root canvas above (itself when none): depths are
    // only compared between hits of the same root.
    virtual const BaseRaycaster* rootRaycaster() const { return this; }

    ~BaseRaycaster() override;
    void OnEnable() override;
    void OnDisable() override;

    // Running raycasters, in the order they started running.
    static const std::vector<BaseRaycaster*>& All() noexcept;
    static void ResetForTests() noexcept;

protected:
    BaseRaycaster() = default;
    BaseRaycaster(const BaseRaycaster& other) = default;
};

} // namespace KilnEngine::EventSystems

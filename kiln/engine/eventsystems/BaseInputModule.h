#pragma once
// BaseInputModule: turns input into events for the event system on its
// object. The event system calls Process once a frame; a module keeps its
// pointers' data between frames. It also holds the shared rules for
// pointer enter and exit (HandlePointerExitAndEnter): leaving an object
// sends exits up to the common ancestor of the old and new target, entering
// sends enters from the target up to that ancestor.

#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/eventsystems/RaycastResult.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <vector>

namespace KilnEngine::EventSystems {

class EventSystem;

class BaseInputModule : public UIBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.EventSystems.BaseInputModule";

    virtual void Process() = 0;
    virtual bool IsPointerOverGameObject(int pointerId) const { (void)pointerId; return false; }
    // Called when the module stops being the current one.
    virtual void DeactivateModule() {}

    EventSystem* eventSystem() const;

    // The first valid hit.
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
    static Ref<SceneObject> FindCommonRoot(const Ref<SceneObject>& a, const Ref<SceneObject>& b);

    void OnEnable() override;
    void OnDisable() override;

protected:
    BaseInputModule() = default;
    BaseInputModule(const BaseInputModule& other) : UIBehaviour(other) {}

    void HandlePointerExitAndEnter(PointerEventData& data, const Ref<SceneObject>& newEnterTarget);

    std::vector<RaycastResult> m_RaycastResultCache;
};

} // namespace KilnEngine::EventSystems

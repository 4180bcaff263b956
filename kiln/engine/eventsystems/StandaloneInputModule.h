#pragma once
// StandaloneInputModule: the pointer input of the event system, read from
// Input each frame. While fingers touch the screen each touch is a pointer
// of its own (its finger id); otherwise the mouse is, with its left, right
// and middle buttons as pointers -1, -2 and -3 sharing one raycast.
//
// Per pointer and frame: raycast, press (pointer-down up the hierarchy;
// clicks within 0.3 s on the same object count up clickCount; the drag
// handler gets OnInitializePotentialDrag), release, then move (exit and
// enter) and drag. Release order is fixed: pointer-up to the pressed
// object, click when released over it and still eligible, drop on the
// object under the pointer when dragging, end-drag. A drag begins once the
// pointer moved pixelDragThreshold from its press (or at once without
// useDragThreshold); when the drag object is not the pressed one, the
// pressed object gets its pointer-up then and no click.
// A finger's release also exits everything it entered; the mouse stays.
// An object destroyed (or scheduled for it) during a sequence drops out of
// it: it gets nothing more of that press or drag.

#include "kiln/engine/eventsystems/BaseInputModule.h"
#include "kiln/engine/Touch.h"

#include <memory>
#include <vector>

namespace KilnEngine::EventSystems {

class StandaloneInputModule : public BaseInputModule {
public:
    static constexpr const char* TypeName = "KilnEngine.EventSystems.StandaloneInputModule";
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;
    static constexpr float kDoubleClickSeconds = 0.3f;

    StandaloneInputModule() = default;
    StandaloneInputModule(const StandaloneInputModule& other) : BaseInputModule(other) {}

    void Process() override;
    bool IsPointerOverGameObject(int pointerId) const override;
    void DeactivateModule() override;

    // The data of a pointer seen before (null otherwise).
    PointerEventData* GetPointerData(int pointerId) const;
    // Touches are handled when present even with a mouse (default true).
    bool forceModuleActive() const noexcept { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) noexcept { m_ForceModuleActive = value; }

protected:
    PointerEventData& FindOrCreate(int pointerId, bool& created);
    void RemovePointerData(int pointerId);

    virtual void ProcessTouch(const Touch& touch);
    virtual void ProcessMouse();
    void ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void ProcessScroll(PointerEventData& data);
    void RaycastFor(PointerEventData& data);
    void DeselectIfSelectionChanged(const Ref<SceneObject>& currentOverGo, BaseEventData& data);

private:
    // Drops targets that were destroyed during the sequence.
    static void ForgetGone(PointerEventData& data);

    std::vector<std::unique_ptr<PointerEventData>> m_Pointers;
    std::vector<std::unique_ptr<PointerEventData>> m_Spare;
    bool m_ForceModuleActive = true;
};

} // namespace KilnEngine::EventSystems

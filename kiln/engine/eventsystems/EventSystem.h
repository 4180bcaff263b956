#pragma once
// EventSystem: routes pointer input to the UI and to objects in the world.
// Each frame (Update) its input module reads Input and raises the pointer
// events through ExecuteEvents; RaycastAll asks every running raycaster
// what lies under a pointer.
//
// - current: the event system of the game (the first one enabled; set to
//   choose another).
// - pixelDragThreshold: pixels a pointer must move from its press before a
//   drag begins (10).
// - The selected object gets OnUpdateSelected each frame; selecting another
//   sends OnDeselect to the old and OnSelect to the new one. A selection
//   made while one is being made is refused (logged), as in the engine.
// - RaycastAll sorts the hits: camera depth (higher first, between hits of
//   different raycasters with cameras), the raycasters' sort and render
//   priorities, sorting layer (by its place in the layer list), sorting
//   order, depth (between hits under the same root raycaster), distance
//   (nearer first), then index.

#include "kiln/engine/eventsystems/BaseEventData.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/eventsystems/RaycastResult.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <vector>

namespace KilnEngine::EventSystems {

class BaseInputModule;

class EventSystem : public UIBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.EventSystems.EventSystem";
    static constexpr int kDefaultPixelDragThreshold = 10;

    EventSystem() = default;
    EventSystem(const EventSystem& other);
    ~EventSystem() override;

    static Ref<EventSystem> current();
    static void set_current(const Ref<EventSystem>& value);
    static EventSystem* RawCurrent() noexcept;

    int pixelDragThreshold() const noexcept { return m_DragThreshold; }
    void set_pixelDragThreshold(int value) noexcept { m_DragThreshold = value; }
    bool sendNavigationEvents() const noexcept { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) noexcept { m_SendNavigationEvents = value; }
    Ref<SceneObject> firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(const Ref<SceneObject>& value) { m_FirstSelected = value; }

    Ref<SceneObject> currentSelectedGameObject() const { return m_CurrentSelected; }
    bool alreadySelecting() const noexcept { return m_SelectionGuard; }
    void SetSelectedGameObject(const Ref<SceneObject>& selected);
    void SetSelectedGameObject(const Ref<SceneObject>& selected, BaseEventData& pointer);

    BaseInputModule* currentInputModule() const noexcept { return m_CurrentInputModule; }
    // Looks for the input module on this object again.
    void UpdateModules();

    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results);
    // The hit order RaycastAll uses; true when a sorts before b.
    static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);
    // Whether the pointer (default: the mouse) is over an object a raycaster
    // hit in the last processed frame.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void ResetForTests() noexcept;

private:
    BaseEventData& DummyData();

    int m_DragThreshold = kDefaultPixelDragThreshold;
    bool m_SendNavigationEvents = true;
    bool m_SelectionGuard = false;
    Ref<SceneObject> m_FirstSelected;
    Ref<SceneObject> m_CurrentSelected;
    BaseInputModule* m_CurrentInputModule = nullptr;
    BaseEventData m_DummyData{this};
};

} // namespace KilnEngine::EventSystems

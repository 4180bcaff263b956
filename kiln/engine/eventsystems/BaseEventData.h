#pragma once
// BaseEventData: what every event handler receives: the event system that
// raised it, the input module, and whether a handler used it up.
// AxisEventData carries a move direction (navigation events).

#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Vector2.h"

namespace KilnEngine::EventSystems {

class EventSystem;
class BaseInputModule;

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class BaseEventData {
public:
    static constexpr const char* kTypeName = "BaseEventData";
    explicit BaseEventData(EventSystem* eventSystem) noexcept : m_EventSystem(eventSystem) {}
    virtual ~BaseEventData() = default;

    bool used() const noexcept { return m_Used; }
    void Use() noexcept { m_Used = true; }
    void Reset() noexcept { m_Used = false; }

    EventSystem* eventSystem() const noexcept { return m_EventSystem; }
    BaseInputModule* currentInputModule() const;
    Ref<SceneObject> selectedObject() const;
    void set_selectedObject(const Ref<SceneObject>& value);

private:
    EventSystem* m_EventSystem;
    bool m_Used = false;
};

class AxisEventData : public BaseEventData {
public:
    static constexpr const char* kTypeName = "AxisEventData";
    using BaseEventData::BaseEventData;
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

} // namespace KilnEngine::EventSystems

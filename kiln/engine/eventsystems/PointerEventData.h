#pragma once
// PointerEventData: one pointer (the mouse buttons as ids -1, -2, -3, each
// finger by its id) as the input module tracks it between frames: where it
// is and was pressed, what it is over, pressing and dragging, and the hits
// under it at the press and now.

#include "kiln/engine/Ref.h"
#include "kiln/engine/eventsystems/BaseEventData.h"
#include "kiln/engine/eventsystems/RaycastResult.h"
#include "kiln/engine/math/Vector2.h"

#include <string>
#include <vector>

namespace KilnEngine {
class Camera;
}

namespace KilnEngine::EventSystems {

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    enum class FramePressState { Pressed = 0, Released = 1, PressedAndReleased = 2, NotChanged = 3 };

    static constexpr const char* kTypeName = "PointerEventData";
    using BaseEventData::BaseEventData;

    // Objects that took the events (null when none).
    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> lastPress;
    Ref<SceneObject> rawPointerPress;
    Ref<SceneObject> pointerDrag;
    Ref<SceneObject> pointerClick;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The entered object and its parents up to the common root, entered first.
    std::vector<Ref<SceneObject>> hovered;
    // A click still counts on release (cleared when a drag starts elsewhere).
    bool eligibleForClick = false;
    int pointerId = -1;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    float clickTime = 0.0f;
    int clickCount = 0;
    Vector2 scrollDelta;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    Ref<SceneObject> pointerPress() const { return m_PointerPress; }
    // Remembers the previous press as lastPress, as the engine does.
    void set_pointerPress(const Ref<SceneObject>& value) {
        if (m_PointerPress == value) return;
        lastPress = m_PointerPress;
        m_PointerPress = value;
    }

    // The camera of the raycaster that hit the entered or pressed object
    // (null for a screen-space overlay canvas).
    Ref<Camera> enterEventCamera() const;
    Ref<Camera> pressEventCamera() const;

    bool IsPointerMoving() const noexcept { return delta.sqrMagnitude() > 0.0f; }
    bool IsScrolling() const noexcept { return scrollDelta.sqrMagnitude() > 0.0f; }

    std::string ToString() const;

private:
    Ref<SceneObject> m_PointerPress;
};

} // namespace KilnEngine::EventSystems

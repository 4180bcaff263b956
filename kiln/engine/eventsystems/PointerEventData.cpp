/*
 * Resolves the cameras behind a pointer's hits and prints its state as text. Both camera getters
 * go through the raw module pointer stored in a raycast result and ask it afresh on each call, so
 * that raycaster must still be alive when they are used.
 */
#include "kiln/engine/eventsystems/PointerEventData.h"

#include "kiln/engine/eventsystems/BaseRaycaster.h"
#include "kiln/engine/render/Camera.h"

#include <sstream>

namespace KilnEngine::EventSystems {

namespace {
Ref<Camera> CameraOf(const RaycastResult& result) {
    // A default or cleared result has no module and gives a null camera.
    return result.module ? result.module->eventCamera() : nullptr;
}
// Lets ToString print a pointer that has not entered, pressed or dragged anything.
std::string NameOf(const Ref<SceneObject>& object) { return object ? object->name() : "Null"; }
} // namespace

Ref<Camera> PointerEventData::enterEventCamera() const { return CameraOf(pointerCurrentRaycast); }
Ref<Camera> PointerEventData::pressEventCamera() const { return CameraOf(pointerPressRaycast); }

std::string PointerEventData::ToString() const {
    std::ostringstream out;
    out << "<b>Position</b>: (" << position.x << ", " << position.y << ")\n"
        << "<b>delta</b>: (" << delta.x << ", " << delta.y << ")\n"
        << "<b>eligibleForClick</b>: " << (eligibleForClick ? "True" : "False") << "\n"
        << "<b>pointerEnter</b>: " << NameOf(pointerEnter) << "\n"
        << "<b>pointerPress</b>: " << NameOf(m_PointerPress) << "\n"
        << "<b>lastPointerPress</b>: " << NameOf(lastPress) << "\n"
        << "<b>pointerDrag</b>: " << NameOf(pointerDrag) << "\n"
        << "<b>Use Drag Threshold</b>: " << (useDragThreshold ? "True" : "False") << "\n";
    return out.str();
}

} // namespace KilnEngine::EventSystems

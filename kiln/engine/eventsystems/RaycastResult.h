#pragma once
// RaycastResult: one object under a pointer, as a raycaster found it. The
// event system sorts the hits of all raycasters (EventSystem::RaycastAll)
// and the first one is what the pointer is over.

#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

namespace KilnEngine::EventSystems {

class BaseRaycaster;

struct RaycastResult {
    Ref<SceneObject> gameObject;
    // The raycaster that found it (valid while that raycaster lives).
    BaseRaycaster* module = nullptr;
    float distance = 0.0f;
    // Place among the raycaster's own hits, in the order it found them.
    float index = 0.0f;
    // Draw order within the canvas (graphics); higher is on top.
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    // Where the ray met the hit, in world space (drags are measured with it).
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int displayIndex = 0;

    bool isValid() const { return module != nullptr && gameObject != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

} // namespace KilnEngine::EventSystems

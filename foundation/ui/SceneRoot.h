#pragma once
// SceneRoot: the scene's fixed roots, each looked up by its object's name and
// cached while that object lives. Screens the shell builds itself (the
// launcher's alert box and age notice, the debug overlay) go under
// CanvasRoot.
//
// | property    | found as                                                  |
// | CanvasRoot  | the RectTransform of the object named "Panel"             |
// | rootScaler  | the CanvasScaler on CanvasRoot                            |
// | WorldRoot   | the Transform of the object named "World"                 |
// | UICamera    | the Camera on the object named "MainCamera"               |
// | SceneCamera | the Camera on the child "Camera" of the object "CameraRoot"|
// | PoolRoot    | the Transform of the object named "Pool" (deactivated     |
// |             | when the cache is filled)                                 |
//
// - A name search finds only objects active in hierarchy; the child "Camera"
//   is found whether active or not.
// - Nothing found: the property is null and nothing is cached, so the next
//   call searches again. Once the cached object is destroyed (a scene load,
//   say) the next call searches again.
// - The caches can be written (scripts replace them).
//
// Main thread only.

#include "kiln/engine/Ref.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/CanvasScaler.h"
#include "kiln/engine/ui/RectTransform.h"

class SceneRoot {
public:
    static constexpr const char* CanvasRootName = "Panel";
    static constexpr const char* WorldRootName = "World";
    static constexpr const char* UICameraName = "MainCamera";
    static constexpr const char* CameraRootName = "CameraRoot";
    static constexpr const char* SceneCameraName = "Camera";
    static constexpr const char* PoolRootName = "Pool";

    static KilnEngine::Ref<KilnEngine::RectTransform> CanvasRoot();
    static KilnEngine::Ref<KilnEngine::UI::CanvasScaler> rootScaler();
    static KilnEngine::Ref<KilnEngine::Transform> WorldRoot();
    static KilnEngine::Ref<KilnEngine::Camera> UICamera();
    static KilnEngine::Ref<KilnEngine::Camera> SceneCamera();
    static KilnEngine::Ref<KilnEngine::Transform> PoolRoot();

    // The caches themselves.
    static KilnEngine::Ref<KilnEngine::Transform>& _worldRoot();
    static KilnEngine::Ref<KilnEngine::Camera>& _uiCamera();
    static KilnEngine::Ref<KilnEngine::Camera>& _sceneCamera();
    static KilnEngine::Ref<KilnEngine::Transform>& _poolRoot();

    // Forgets every cache.
    static void ResetForTests();
};

/*
 * Finds the scene's fixed objects by name and remembers them in one shared Caches struct. A lookup
 * first returns its cached handle if that still tests true, and otherwise searches and stores what
 * it finds, null included, so a failed search is repeated on the next call. rootScaler builds on
 * CanvasRoot. Nothing locks the caches, which is why the lookups assert the main thread.
 */
#include "foundation/ui/SceneRoot.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/SceneObject.h"

using KilnEngine::Camera;
using KilnEngine::RectTransform;
using KilnEngine::Ref;
using KilnEngine::SceneObject;
using KilnEngine::Transform;
using KilnEngine::UI::CanvasScaler;

namespace {
struct Caches {
    Ref<RectTransform> canvasRoot;
    Ref<CanvasScaler> rootScaler;
    Ref<Transform> worldRoot;
    Ref<Camera> uiCamera;
    Ref<Camera> sceneCamera;
    Ref<Transform> poolRoot;
};
// Leaked: handles must not be released during static destruction, after the engine is gone.
Caches& Cached() {
    // Built on the first call and kept for the life of the process.
    static auto* s_Caches = new Caches();
    return *s_Caches;
}

// Null both when no object has the name and when the object found lacks a T.
template <class T>
Ref<T> ComponentOfNamed(const char* name) {
    const Ref<SceneObject> object = SceneObject::Find(name);
    return object ? object->GetComponent<T>() : nullptr;
}
} // namespace

Ref<RectTransform> SceneRoot::CanvasRoot() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<RectTransform>& cached = Cached().canvasRoot;
    if (cached) return cached;
    // Drops the handle of a destroyed object, which the early return below would otherwise leave
    // in the cache.
    cached = nullptr;
    const Ref<SceneObject> panel = SceneObject::Find(CanvasRootName);
    if (!panel) return nullptr;
    // A canvas object carries a RectTransform; a plain Transform is no canvas root.
    cached = panel->transform().Cast<RectTransform>();
    return cached;
}

Ref<CanvasScaler> SceneRoot::rootScaler() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<CanvasScaler>& cached = Cached().rootScaler;
    if (cached) return cached;
    const Ref<RectTransform> root = CanvasRoot();
    cached = root ? root->GetComponent<CanvasScaler>() : nullptr;
    return cached;
}

Ref<Transform> SceneRoot::WorldRoot() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<Transform>& cached = Cached().worldRoot;
    if (cached) return cached;
    const Ref<SceneObject> world = SceneObject::Find(WorldRootName);
    cached = world ? world->transform() : nullptr;
    return cached;
}

Ref<Camera> SceneRoot::UICamera() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<Camera>& cached = Cached().uiCamera;
    if (!cached) cached = ComponentOfNamed<Camera>(UICameraName);
    return cached;
}

// Searches in two steps because only the parent has to be active: the name search finds
// "CameraRoot", then its transform finds the child "Camera".
Ref<Camera> SceneRoot::SceneCamera() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<Camera>& cached = Cached().sceneCamera;
    if (cached) return cached;
    cached = nullptr;
    const Ref<SceneObject> root = SceneObject::Find(CameraRootName);
    if (!root) return nullptr;
    // Transform::Find reaches inactive children too.
    const Ref<Transform> child = root->transform()->Find(SceneCameraName);
    cached = child ? child->GetComponent<Camera>() : nullptr;
    return cached;
}

Ref<Transform> SceneRoot::PoolRoot() {
    KILN_ASSERT_MAIN_THREAD();
    Ref<Transform>& cached = Cached().poolRoot;
    if (cached) return cached;
    const Ref<SceneObject> pool = SceneObject::Find(PoolRootName);
    if (!pool) return cached = nullptr;
    cached = pool->transform();
    // Comes after the search and the caching, since a name search no longer finds the object once
    // it is inactive.
    pool->SetActive(false);
    return cached;
}

// These hand out the slots themselves: a live handle written here is what the matching lookup
// returns next, and null makes it search again.
Ref<Transform>& SceneRoot::_worldRoot() { return Cached().worldRoot; }
Ref<Camera>& SceneRoot::_uiCamera() { return Cached().uiCamera; }
Ref<Camera>& SceneRoot::_sceneCamera() { return Cached().sceneCamera; }
Ref<Transform>& SceneRoot::_poolRoot() { return Cached().poolRoot; }

// Assigns over the struct instead of replacing it, so references taken from the slot accessors
// stay valid.
void SceneRoot::ResetForTests() { Cached() = Caches(); }

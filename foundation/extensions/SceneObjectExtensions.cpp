/*
 * Finds canvases and components by walking the raw parent chain upward from an object; the camera
 * lookup builds on the root canvas result.
 */
#include "foundation/extensions/SceneObjectExtensions.h"

#include "kiln/engine/Component.h"

namespace KilnEngine {

Ref<Canvas> SceneObjectExtensions::GetRootCanvas(const Ref<SceneObject>& go) {
    const SceneObject* node = go.TryGet();
    if (!node) return {};
    Ref<Canvas> result = node->GetComponent<Canvas>();
    // Does not stop at the first canvas: each higher one replaces the result, so with canvases on
    // the object and its grandparent, the grandparent's is returned.
    for (const SceneObject* parent = node->RawParent(); parent; parent = parent->RawParent())
        if (Ref<Canvas> canvas = parent->GetComponent<Canvas>()) result = canvas;
    return result;
}

Ref<Camera> SceneObjectExtensions::GetCamera(const Ref<SceneObject>& go) {
    Ref<Canvas> canvas = GetRootCanvas(go);
    if (!canvas || canvas->renderMode() == RenderMode::ScreenSpaceOverlay) return {};
    return canvas->worldCamera();
}

Ref<Component> SceneObjectExtensions::GetComponentInParent(const Ref<SceneObject>& go, const ComponentType& t,
                                                           bool includeInactive) {
    const SceneObject* node = go.TryGet();
    if (!node) return {};
    if (!includeInactive) return node->GetComponentInParent(t, false);
    // The nearest ancestor wins; a match only on the object itself gives empty.
    for (const SceneObject* parent = node->RawParent(); parent; parent = parent->RawParent())
        if (Ref<Component> found = parent->GetComponent(t)) return found;
    return {};
}

} // namespace KilnEngine

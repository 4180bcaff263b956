#include "foundation/extensions/SceneObjectExtensions.h"

#include "kiln/engine/Component.h"

using Foundation::Seams::ICamera;
using Foundation::Seams::ICanvas;
using Foundation::Seams::RenderMode;

namespace KilnEngine {

Ref<ICanvas> SceneObjectExtensions::GetRootCanvas(const Ref<SceneObject>& go) {
    const SceneObject* node = go.TryGet();
    if (!node) return {};
    Ref<ICanvas> result = node->GetComponent<ICanvas>();
    for (const SceneObject* parent = node->RawParent(); parent; parent = parent->RawParent())
        if (Ref<ICanvas> canvas = parent->GetComponent<ICanvas>()) result = canvas;
    return result;
}

Ref<ICamera> SceneObjectExtensions::GetCamera(const Ref<SceneObject>& go) {
    Ref<ICanvas> canvas = GetRootCanvas(go);
    if (!canvas || canvas->renderMode() == RenderMode::ScreenSpaceOverlay) return {};
    return canvas->worldCamera();
}

Ref<Component> SceneObjectExtensions::GetComponentInParent(const Ref<SceneObject>& go, const ComponentType& t,
                                                           bool includeInactive) {
    const SceneObject* node = go.TryGet();
    if (!node) return {};
    if (!includeInactive) return node->GetComponentInParent(t, false);
    for (const SceneObject* parent = node->RawParent(); parent; parent = parent->RawParent())
        if (Ref<Component> found = parent->GetComponent(t)) return found;
    return {};
}

} // namespace KilnEngine

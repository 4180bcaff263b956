/*
 * Each lookup first turns the component into its scene object through OwnerOf; the camera and
 * canvas ones then go on to SceneObjectExtensions, while the parent search calls the engine's
 * method on the object itself.
 */
#include "foundation/extensions/ComponentExtensions.h"

#include "foundation/extensions/SceneObjectExtensions.h"
#include "kiln/engine/SceneObject.h"

namespace KilnEngine {

namespace {
Ref<SceneObject> OwnerOf(const Ref<Component>& com) {
    const Component* component = com.TryGet();
    return component ? component->gameObject() : Ref<SceneObject>();
}
} // namespace

Ref<Camera> ComponentExtensions::GetCamera(const Ref<Component>& com) {
    return SceneObjectExtensions::GetCamera(OwnerOf(com));
}

Ref<Canvas> ComponentExtensions::GetRootCanvas(const Ref<Component>& com) {
    return SceneObjectExtensions::GetRootCanvas(OwnerOf(com));
}

Ref<Component> ComponentExtensions::GetComponentInParent(const Ref<Component>& com, const ComponentType& t,
                                                         bool includeInactive) {
    // Not routed through SceneObjectExtensions: with includeInactive its search starts at the
    // parent and would miss a match on this object.
    Ref<SceneObject> owner = OwnerOf(com);
    if (!owner) return {};
    return owner->GetComponentInParent(t, includeInactive);
}

} // namespace KilnEngine

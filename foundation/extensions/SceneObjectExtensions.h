#pragma once
// Canvas and camera lookups on scene objects (Lua calls them as methods of
// every scene object). Main thread only; a null object gives empty results.

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Canvas.h"

namespace KilnEngine {

class SceneObjectExtensions {
public:
    // The topmost canvas at or above the object, or empty.
    static Ref<Canvas> GetRootCanvas(const Ref<SceneObject>& go);
    // The camera rendering the root canvas: empty without a root canvas or
    // for a screen-space overlay canvas, else its world camera (maybe empty).
    static Ref<Camera> GetCamera(const Ref<SceneObject>& go);

    // Without includeInactive: the engine's active-only search of the object
    // and its ancestors. With it: the ancestors only, from the parent up,
    // inactive ones included.
    static Ref<Component> GetComponentInParent(const Ref<SceneObject>& go, const ComponentType& t,
                                               bool includeInactive);
    template <class T>
    static Ref<T> GetComponentInParent(const Ref<SceneObject>& go, bool includeInactive) {
        return GetComponentInParent(go, TypeOf<T>(), includeInactive).template Cast<T>();
    }
};

} // namespace KilnEngine

#pragma once
// Canvas and camera lookups on components, through the component's scene
// object (Lua calls them as methods of every component). Main thread only; a
// null or detached component gives empty results.

#include "kiln/engine/Component.h"
#include "kiln/engine/ComponentType.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Canvas.h"

namespace KilnEngine {

class ComponentExtensions {
public:
    static Ref<Camera> GetCamera(const Ref<Component>& com);
    static Ref<Canvas> GetRootCanvas(const Ref<Component>& com);

    // The engine's own search: the component's object, then its ancestors;
    // inactive objects too when includeInactive.
    static Ref<Component> GetComponentInParent(const Ref<Component>& com, const ComponentType& t,
                                               bool includeInactive);
    template <class T>
    static Ref<T> GetComponentInParent(const Ref<Component>& com, bool includeInactive) {
        return GetComponentInParent(com, TypeOf<T>(), includeInactive).template Cast<T>();
    }
};

} // namespace KilnEngine

#pragma once
// Scene-object utilities: a whole subtree's layer (active or not), depth
// first or in one flat pass over a reused list, and a component of a type
// taken or added.

#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"

namespace GameKits {

void SetLayerRecursive(const KilnEngine::Ref<KilnEngine::SceneObject>& obj, int layer);
void SetLayerAll(const KilnEngine::Ref<KilnEngine::SceneObject>& obj, int layer);

// The object's live component of type T, or a new one; none for no object.
template <class T>
KilnEngine::Ref<T> GetOrAddComponent(const KilnEngine::Ref<KilnEngine::SceneObject>& obj) {
    if (!obj) return nullptr;
    if (KilnEngine::Ref<T> found = obj->GetComponent<T>()) return found;
    return obj->AddComponent<T>();
}

} // namespace GameKits

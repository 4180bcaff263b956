/*
 * Writes one layer number to an object and everything below it, either by recursing through the
 * transforms or by one flat pass over a shared list.
 */
#include "ui/sorting/SceneObjectLayers.h"

#include "kiln/engine/Transform.h"

#include <vector>

using namespace KilnEngine;

namespace GameKits {

namespace {
constexpr size_t kScratchCapacity = 128;

std::vector<Ref<Transform>>& TransformScratch() {
    static auto* s_List = [] {
        auto* list = new std::vector<Ref<Transform>>();
        list->reserve(kScratchCapacity);
        return list;
    }();
    return *s_List;
}

void SetLayerDepthFirst(Transform& at, int layer) {
    at.Owner()->set_layer(layer);
    for (int i = 0; i < at.childCount(); ++i) SetLayerDepthFirst(*at.GetChild(i), layer);
}
} // namespace

void SetLayerRecursive(const Ref<SceneObject>& obj, int layer) {
    if (!obj) return;
    SetLayerDepthFirst(*obj->transform(), layer);
}

void SetLayerAll(const Ref<SceneObject>& obj, int layer) {
    if (!obj) return;
    std::vector<Ref<Transform>>& all = TransformScratch();
    obj->GetComponentsInChildren<Transform>(true, all);
    for (const Ref<Transform>& each : all) each->Owner()->set_layer(layer);
    // Emptied after use so the static list keeps no references between calls, while its storage
    // stays for the next one.
    all.clear();
}

} // namespace GameKits

/*
 * Keeps a flat list of named nodes that the lookups scan from the front. RebuildRuntime gathers
 * candidates through the recursive Collect, compares them with BindedObjects and replaces the list
 * if they differ. GetTransform rests on GetGameObject and InstantiatePrefab on GetPrefab, so an
 * unknown name gives null from both.
 */
#include "ui/nodes/PrefabDesigner.h"

#include "kiln/engine/assets/ComponentSerialization.h"

#include <algorithm>

using namespace KilnEngine;

namespace {
// One list serves every designer so that its storage is reused; a rebuild must therefore not run
// inside another. It stays allocated until the program ends, so no destructor drops references at
// exit.
std::vector<Ref<SceneObject>>& NodeScratch() {
    static auto* s_List = new std::vector<Ref<SceneObject>>();
    return *s_List;
}
} // namespace

void PrefabDesigner::Collect(Transform& at, std::vector<Ref<SceneObject>>& out) const {
    for (int i = 0; i < at.childCount(); ++i) {
        const Ref<Transform> child = at.GetChild(i);
        SceneObject* object = child->Owner();
        const std::string_view name = object->name();
        // A plain name does not end the descent, so "_row" under "panel" is still found.
        if (name.starts_with("_")) out.emplace_back(object);
        const bool closed = name.starts_with("__") || (SkipChildDesigner && object->GetComponent<PrefabDesigner>());
        if (!closed) Collect(*child, out);
    }
}

void PrefabDesigner::RebuildRuntime() {
    std::vector<Ref<SceneObject>>& found = NodeScratch();
    found.clear();
    // The designer's own object is searched below whatever its name.
    if (std::string_view(Owner()->name()).starts_with("_")) found.emplace_back(Owner());
    Collect(*transform(), found);
    if (found.empty()) {
        BindedObjects.clear();
    } else if (BindedObjects.size() != found.size()) {
        BindedObjects = found;
    } else {
        // With equal counts the order is ignored: bound {A, B} stays as it is for found {B, A},
        // but {A, C} replaces it. A null entry also counts as a change.
        const bool changed = std::any_of(BindedObjects.begin(), BindedObjects.end(), [&found](const Ref<SceneObject>& old) {
            return !old || std::find(found.begin(), found.end(), old) == found.end();
        });
        if (changed) BindedObjects = found;
    }
    // Emptied now so that the scratch list does not hold references to nodes between rebuilds.
    found.clear();
}

Ref<SceneObject> PrefabDesigner::GetGameObject(std::string_view name) const {
    for (const Ref<SceneObject>& node : BindedObjects)
        if (node && node->name() == name) return node;
    return nullptr;
}

Ref<Transform> PrefabDesigner::GetTransform(std::string_view name) const {
    const Ref<SceneObject> node = GetGameObject(name);
    return node ? node->transform() : nullptr;
}

Ref<Prefab> PrefabDesigner::GetPrefab(std::string_view name) const {
    for (const Ref<Prefab>& prefab : dependPrefabs)
        if (prefab && prefab->name() == name) return prefab;
    return nullptr;
}

Ref<SceneObject> PrefabDesigner::InstantiatePrefab(std::string_view name, const Ref<Transform>& parent) const {
    const Ref<Prefab> prefab = GetPrefab(name);
    return prefab ? prefab->Instantiate(parent, false) : nullptr;
}

void PrefabDesigner::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void PrefabDesigner::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<PrefabDesigner>(TypeName, S::Field("BindedObjects", &PrefabDesigner::BindedObjects),
                                S::Field("dependPrefabs", &PrefabDesigner::dependPrefabs),
                                S::Field("SkipChildDesigner", &PrefabDesigner::SkipChildDesigner));
}

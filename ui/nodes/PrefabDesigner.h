#pragma once
// PrefabDesigner: on a template's root, binds the template's named nodes
// (objects whose names begin with "_") into BindedObjects so scripts fetch
// a node by name without walking paths, and keeps the templates scripts may
// instantiate by name. The search goes depth first in child order; it does
// not go below a node named "__..." nor, with SkipChildDesigner, below a
// node with a designer of its own (such nodes are bound themselves when
// their name begins with "_"). A rebuild that finds the same nodes keeps
// the array as it was.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/Prefab.h"

#include <string_view>
#include <vector>

class PrefabDesigner : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "PrefabDesigner";

    void RebuildRuntime();
    // The first bound node of exactly that name, or none.
    KilnEngine::Ref<KilnEngine::SceneObject> GetGameObject(std::string_view name) const;
    KilnEngine::Ref<KilnEngine::Transform> GetTransform(std::string_view name) const;
    KilnEngine::Ref<KilnEngine::Prefab> GetPrefab(std::string_view name) const;
    // A new instance under `parent`, its local placement kept; none when no template has that name.
    KilnEngine::Ref<KilnEngine::SceneObject> InstantiatePrefab(std::string_view name,
                                                               const KilnEngine::Ref<KilnEngine::Transform>& parent) const;

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    std::vector<KilnEngine::Ref<KilnEngine::SceneObject>> BindedObjects;
    std::vector<KilnEngine::Ref<KilnEngine::Prefab>> dependPrefabs;
    bool SkipChildDesigner = true;

private:
    void Collect(KilnEngine::Transform& at, std::vector<KilnEngine::Ref<KilnEngine::SceneObject>>& out) const;
};

#pragma once
// PrefabWriter: turns a live scene-object tree into prefab JSON
// (PrefabFormat.h) through the component serialization registry. Tests and
// the content build tool make prefabs with it; the game only reads them.
//
//   PrefabWriter writer;
//   writer.AddToBundle(bundleWriter, "Assets/UI/door.prefab", doorRoot);
//
// - Every object of the tree is written (inactive ones included) with its
//   name, activeSelf, tag, layer and components in order; every registered
//   field of each component; "enabled" for behaviours.
// - References to objects and components inside the tree become local ids;
//   references to assets go into the asset table under the name the asset
//   namer gives (the asset's own name by default: bundle assets are named
//   after their bundle entry). A reference to a scene object or component
//   outside the tree, or to an asset the namer can't name, is written as
//   null with a warning.
// - A component type without a registration is a System::NotSupportedException
//   naming it and the object: a prefab that silently lost a component would
//   be worse than none.

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/AssetType.h"
#include "kiln/engine/assets/SerializedField.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KilnEngine {

class PrefabWriter {
public:
    // The name an asset is stored under in the asset table; "" leaves the
    // reference out.
    using AssetNamer = std::function<std::string(const Object& asset, const AssetType& declaredType)>;

    void SetAssetNamer(AssetNamer namer) { m_Namer = std::move(namer); }

    // System::ArgumentNullException for a null or destroyed root.
    SerializedJson Write(const Ref<SceneObject>& root) const;
    std::string WriteText(const Ref<SceneObject>& root, bool indented = true) const;
    std::vector<uint8_t> WriteBytes(const Ref<SceneObject>& root) const;
    // Adds the prefab as asset `assetName` of type "Prefab".
    void AddToBundle(AssetBundleWriter& bundle, std::string assetName, const Ref<SceneObject>& root) const;

private:
    AssetNamer m_Namer;
};

} // namespace KilnEngine

#pragma once
// PrefabContent: a prefab's JSON (PrefabFormat.h) checked and read once, so
// instantiating it is only object creation and field setting.
//
// Parse refuses damaged input with one System::FormatException that names
// the prefab and, where it applies, the object path, component and field:
// bad JSON, a wrong format version, missing or repeated ids, a parent that is
// not an earlier object, a transform that is not the first component, a
// field value of the wrong shape, a reference to an id the prefab doesn't
// have, more objects, components, assets or depth than PrefabFormat allows.
//
// What it only logs (the prefab still loads):
// - a component type nobody registered (error; that component is skipped,
//   and references to it read null);
// - a field the registered type doesn't have (warning; ignored);
// - an asset of the table that can't be found (error; references to it read null).

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/AssetLoadContext.h"
#include "kiln/engine/assets/ComponentSerialization.h"

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KilnEngine {

struct PrefabComponentData {
    int64_t id = 0;
    ComponentSerialization::Entry type; // keeps the field descriptors below alive
    std::optional<bool> enabled;
    // In the registered field order.
    std::vector<std::pair<const SerializedField*, std::any>> values;
};

struct PrefabObjectData {
    int64_t id = 0;
    int64_t parentIndex = -1; // into PrefabContent::objects(); -1 for the root
    std::string name;
    std::string tag;
    int layer = 0;
    bool active = true;
    // The transform first when one was listed.
    std::vector<PrefabComponentData> components;
};

struct PrefabAssetReference {
    std::string name;
    std::string typeName;
    Ref<Object> asset; // null when it wasn't found at load
};

class PrefabContent {
public:
    // `prefabName` is for messages ("'Assets/UI/door.prefab' in 'ui.ab'");
    // `context` resolves the asset table, null for none (every entry then
    // reads null, with an error log).
    static PrefabContent Parse(std::string_view json, const std::string& prefabName,
                               const AssetLoadContext* context);

    // Pre-order: parents before children, siblings in order. Never empty.
    const std::vector<PrefabObjectData>& objects() const noexcept { return m_Objects; }
    const std::vector<PrefabAssetReference>& assets() const noexcept { return m_Assets; }
    // Components left out at load because their type is not registered.
    size_t skippedComponentCount() const noexcept { return m_Skipped; }
    // "Root/Child/Grandchild" of an object, for messages.
    std::string PathOf(size_t objectIndex) const;

private:
    std::vector<PrefabObjectData> m_Objects;
    std::vector<PrefabAssetReference> m_Assets;
    size_t m_Skipped = 0;
};

} // namespace KilnEngine

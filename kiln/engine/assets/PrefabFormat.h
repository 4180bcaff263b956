#pragma once
// The JSON a prefab is stored as (asset type "Prefab", files "*.prefab"):
//
// {
//   "kilnPrefab": 1,
//   "assets": [ {"name": "Assets/UI/icon.png", "type": "Sprite"} ],
//   "objects": [
//     {"id": 1, "name": "Door", "active": true, "tag": "Untagged", "layer": 0,
//      "components": [
//        {"id": 2, "type": "KilnEngine.Transform", "fields": {"localPosition": [0, 1, 0]}},
//        {"id": 3, "type": "Game.Door", "enabled": true, "fields": {"handle": {"ref": 5}, "icon": {"asset": 0}}}]},
//     {"id": 4, "parent": 1, "name": "Handle", "components": [...]}
//   ]
// }
//
// - Objects are listed parents first: the first is the root (no "parent"),
//   every other names an earlier object as its parent; siblings keep their
//   order. Ids are positive and unique across objects and components.
// - An object's transform, when listed, is its first component (a
//   RectTransform there replaces the plain Transform); without one the
//   object gets a default Transform.
// - "active", "tag", "layer", "enabled" and "fields" may be left out (true,
//   "Untagged", 0, true, none); fields left out keep the component's defaults.
// - Field values follow FieldCodec.h; {"asset": i} is entry i of "assets",
//   found by name (and type) in the loading bundle or the loaded bundles it
//   depends on, or among the packaged resources.

#include <cstddef>


namespace KilnEngine {

struct PrefabFormat {
    static constexpr const char* FormatKey = "kilnPrefab";
    static constexpr int Version = 1;

    static constexpr const char* Assets = "assets";
    static constexpr const char* AssetName = "name";
    static constexpr const char* AssetTypeKey = "type";
    static constexpr const char* Objects = "objects";
    static constexpr const char* Id = "id";
    static constexpr const char* Parent = "parent";
    static constexpr const char* Name = "name";
    static constexpr const char* Active = "active";
    static constexpr const char* Tag = "tag";
    static constexpr const char* Layer = "layer";
    static constexpr const char* Components = "components";
    static constexpr const char* Type = "type";
    static constexpr const char* Enabled = "enabled";
    static constexpr const char* Fields = "fields";

    // Bounds that keep a damaged or hostile file from exhausting memory or
    // the stack (hierarchy walks recurse by depth).
    static constexpr size_t MaxObjects = 100000;
    static constexpr size_t MaxComponents = 400000;
    static constexpr size_t MaxAssets = 100000;
    static constexpr size_t MaxDepth = 256;
    static constexpr size_t MaxJsonNesting = 128;
};

} // namespace KilnEngine

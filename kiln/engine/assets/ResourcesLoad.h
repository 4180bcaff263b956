#pragma once
// Typed loading of the packaged resources (Resources.Load(path, type)): the
// same folder and path safety rules as KilnEngine::Resources, with the file
// decoded into an asset through AssetTypeRegistry.
//
// The path has no extension; the type decides which files are tried, in order:
//   TextAsset  .txt .json .bytes .lua and the bare path   -> TextAsset
//   LuaObject  .lua .bytes                                -> LuaObject
//   Texture2D  .png                                       -> Texture2D
//   Sprite     .png (a sprite over the whole texture)     -> Sprite
//   AudioClip  .ogg .wav       Font .ttf .otf     Material .mat (JSON)
//   Prefab     .prefab (JSON; decoded once the prefab layer registers "Prefab")
//   Object (any) .prefab .png then the TextAsset list, .mat .ogg .wav .ttf .otf
// A path that names no file gives null quietly (as the engine does); a file
// its decoder refuses, an unsafe path: a log line and null.
//
// Loading the same file as the same type again returns the same object while
// it lives. Main thread only (decoded assets are engine objects).
//
// The static class is separate from KilnEngine::Resources, which reads raw
// text and bytes; ResourcesAssets::Load is what the engine calls Resources.Load.

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/AssetType.h"

#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class ResourcesAssets {
public:
    static Ref<Object> Load(std::string_view path) { return Load(path, AssetType::Any()); }
    static Ref<Object> Load(std::string_view path, const AssetType& type);
    template <class T>
    static Ref<T> Load(std::string_view path) {
        return Load(path, AssetType::Of<T>()).template Cast<T>();
    }

    // Forgets a cached asset and destroys it.
    static void UnloadAsset(const Ref<Object>& asset);
    // Drops the cache (objects stay alive).
    static void ResetForTests();
};

} // namespace KilnEngine

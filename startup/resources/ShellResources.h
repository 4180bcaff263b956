#pragma once
// The shell's own packaged resources: the prefabs "BuiltinMsgBox" and
// "AgeTips" and the logo textures "update/logo_<code>".
//
// Lookup: the packaged resources folder first (ResourcesAssets, so a build
// can ship its own versions as "BuiltinMsgBox.prefab" or
// "update/logo_en.png"), else the built-in one, made on first use from its
// source in the repository (ShellPrefabSources, ShellLogos) through the
// engine's asset layer and kept while it lives. A damaged packaged file is
// logged by the loader and the built-in one is used instead.
//
// The components the prefabs carry (AlertPanel) are registered with the
// prefab serialization before any prefab is read.
//
// Main thread only.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/Texture2D.h"

#include <string>
#include <string_view>
#include <vector>

namespace Launch {

class ShellResources {
public:
    static constexpr const char* BuiltinMsgBox = "BuiltinMsgBox";
    static constexpr const char* AgeTips = "AgeTips";
    // A logo's path is this prefix and a language code.
    static constexpr const char* LogoPathPrefix = "update/logo_";

    // Null (quietly) for a name that is neither packaged nor built in.
    static KilnEngine::Ref<KilnEngine::Prefab> LoadPrefab(std::string_view name);
    static KilnEngine::Ref<KilnEngine::Texture2D> LoadTexture(std::string_view path);

    // The paths of the built-in resources (prefab names and texture paths).
    static std::vector<std::string> BuiltInPaths();

    // Registers the serialization of the shell's prefab components.
    static void RegisterComponents();

    // Forgets the built-in copies (the engine reset destroys them anyway).
    static void ResetForTests();
};

} // namespace Launch

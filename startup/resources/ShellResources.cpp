/*
 * Resolves a name or path in three steps: the packaged asset, then the copy kept in one map shared
 * by prefabs and textures, then a fresh build that is put into that map. Packaged assets are not
 * copied into the map, so they are asked for on each call and win even after a built-in one was
 * made. Prefabs are built from a fixed table of JSON sources, textures from the logo descriptions.
 */
#include "startup/resources/ShellResources.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/ResourcesLoad.h"
#include "startup/launch/AlertPanel.h"
#include "startup/resources/ShellLogos.h"
#include "startup/resources/ShellPrefabSources.h"

#include <exception>
#include <map>

namespace Launch {

namespace {

using KilnEngine::Debug;
using KilnEngine::Object;
using KilnEngine::Prefab;
using KilnEngine::Ref;
using KilnEngine::ResourcesAssets;
using KilnEngine::Texture2D;

struct PrefabSource {
    const char* name;
    std::string_view (*source)();
};

constexpr PrefabSource kPrefabs[] = {
    {ShellResources::BuiltinMsgBox, &ShellPrefabSources::BuiltinMsgBox},
    {ShellResources::AgeTips, &ShellPrefabSources::AgeTips},
};

// Leaked: handles must not be released during static destruction, after the engine is gone.
std::map<std::string, Ref<Object>, std::less<>>& BuiltIns() {
    // The transparent std::less<> lets find() take a string_view without building a string; only
    // an insertion needs a std::string key.
    static auto* s_BuiltIns = new std::map<std::string, Ref<Object>, std::less<>>();
    return *s_BuiltIns;
}

template <class T>
Ref<T> Cached(std::string_view path) {
    auto& builtIns = BuiltIns();
    auto found = builtIns.find(path);
    if (found == builtIns.end()) return nullptr;
    // An entry that no longer casts to T is dropped, so the caller goes on to build a new one.
    if (Ref<T> alive = found->second.Cast<T>()) return alive;
    builtIns.erase(found);
    return nullptr;
}

Ref<Prefab> BuildPrefab(const PrefabSource& source) {
    try {
        Ref<Prefab> prefab = Prefab::FromJson(source.source(), source.name);
        prefab->set_name(source.name);
        return prefab;
    } catch (...) {
        // A source that fails to decode is logged and becomes null, so the exception does not
        // reach the caller.
        Debug::LogError(std::string("ShellResources.LoadPrefab> built-in prefab '") + source.name +
                        "' is damaged: " + System::DescribeException(std::current_exception()));
        return nullptr;
    }
}

} // namespace

void ShellResources::RegisterComponents() {
    // LoadPrefab comes through here on each call, so the lookup keeps the registration from being
    // repeated.
    if (!KilnEngine::ComponentSerialization::Find(AlertPanel::TypeName)) AlertPanel::RegisterSerialization();
}

Ref<Prefab> ShellResources::LoadPrefab(std::string_view name) {
    KILN_ASSERT_MAIN_THREAD();
    RegisterComponents();
    if (Ref<Prefab> packaged = ResourcesAssets::Load<Prefab>(name)) return packaged;
    if (Ref<Prefab> cached = Cached<Prefab>(name)) return cached;
    for (const PrefabSource& source : kPrefabs) {
        if (name != source.name) continue;
        Ref<Prefab> prefab = BuildPrefab(source);
        // A failed build is not stored, so the next request tries again and logs again.
        if (prefab) BuiltIns()[std::string(name)] = prefab;
        return prefab;
    }
    return nullptr;
}

Ref<Texture2D> ShellResources::LoadTexture(std::string_view path) {
    KILN_ASSERT_MAIN_THREAD();
    if (Ref<Texture2D> packaged = ResourcesAssets::Load<Texture2D>(path)) return packaged;
    if (Ref<Texture2D> cached = Cached<Texture2D>(path)) return cached;
    const std::string_view prefix = LogoPathPrefix;
    if (!path.starts_with(prefix)) return nullptr;
    // For "update/logo_en" the part after the prefix is "en".
    const ShellLogos::LogoSource* logo = ShellLogos::Find(path.substr(prefix.size()));
    if (!logo) return nullptr;
    Ref<Texture2D> texture = ShellLogos::Paint(*logo);
    BuiltIns()[std::string(path)] = texture;
    return texture;
}

std::vector<std::string> ShellResources::BuiltInPaths() {
    std::vector<std::string> paths;
    for (const PrefabSource& source : kPrefabs) paths.emplace_back(source.name);
    for (const ShellLogos::LogoSource& logo : ShellLogos::Sources())
        paths.push_back(std::string(LogoPathPrefix) + std::string(logo.code));
    return paths;
}

void ShellResources::ResetForTests() { BuiltIns().clear(); }

} // namespace Launch

// The asset layer as the Lua game sees it: Assets.AssetCacheLevel,
// Assets.AssetItem (constructor, LoadAsset with a type, with or without
// ignoreError, GetAllAssetPathInBundle, Unload, assetPath), Assets.AssetsManager
// with its delegate types (LoadAssetAsync with a cache level or with a type
// and a level number), Assets.BundleCache (AddBundle, HasBundle, GetPrefab)
// and Assets.AssetsSlientPreloader (AppendAsset, triggerPreloadThreshole).
// Types are class tables or names (LuaTypeArgs.h).

#include "luabind/BindingSupport.h"
#include "luabind/LuaDelegateConstructor.h"
#include "luabind/LuaTypeArgs.h"
#include "luabind/ModuleBindings.h"

#include "startup/assets/AssetCacheLevel.h"
#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetsManager.h"
#include "startup/assets/cache/AssetsSlientPreloader.h"
#include "startup/assets/cache/BundleCache.h"
#include "startup/lua/LuaUtil.h"

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/MonoBehaviour.h"

#include "luart/LuaArray.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using Assets::AssetCacheLevel;
using Assets::AssetItem;
using Assets::AssetsManager;
using LuaInterface::LuaCheck;
using LuaInterface::LuaCheckArgCount;
using LuaInterface::LuaPush;

// --- AssetItem ---

std::shared_ptr<AssetItem> Item(lua_State* L) {
    // Self is at index 1. The shared_ptr returned here keeps the item alive for the whole call,
    // even if Lua drops its own reference meanwhile.
    std::shared_ptr<AssetItem> item = LuaCheck<std::shared_ptr<AssetItem>>(L, 1);
    // A null item becomes an exception here, so the functions below can use the result without
    // testing it.
    if (!item) throw System::NullReferenceException("Assets.AssetItem: no item");
    return item;
}

// The item is created without a path; a script sets assetPath afterwards. The shared_ptr handed to
// Lua is the only owner at first.
int NewItem(lua_State* L) {
    LuaCheckArgCount(L, 0);
    LuaPush(L, std::make_shared<AssetItem>());
    return 1;
}

int GetAssetPath(lua_State* L) {
    LuaPush(L, Item(L)->assetPath());
    return 1;
}

int SetAssetPath(lua_State* L) {
    // Self is resolved before the argument is read, so a missing item is reported ahead of a wrong
    // value.
    Item(L)->set_assetPath(LuaCheck<std::string>(L, 2));
    return 0;
}

int GetAllAssetPathInBundle(lua_State* L) {
    LuaCheckArgCount(L, 1);
    std::optional<std::vector<std::string>> names = Item(L)->GetAllAssetPathInBundle();
    // No list at all becomes nil, while an empty list is still pushed as a value, so scripts can
    // tell the two apart.
    if (!names) lua_pushnil(L);
    else LuaPush(L, *names);
    return 1;
}

// LoadAsset(name, type [, ignoreError]).
int LoadAsset(lua_State* L) {
    std::shared_ptr<AssetItem> item = Item(L);
    const std::string name = LuaCheck<std::string>(L, 2);
    const KilnEngine::AssetType& type = LuaTypeArgs::CheckAssetType(L, 3);
    // The count includes self: item:LoadAsset(name, type) has 3 values and ignoreError is false,
    // without index 4 being read. With 4 values the last must pass the bool check.
    const bool ignoreError = lua_gettop(L) >= 4 && LuaCheck<bool>(L, 4);
    LuaPush(L, item->LoadAsset(name, type, ignoreError));
    return 1;
}

int UnloadItem(lua_State* L) {
    // Two values: self and the flag handed to Unload.
    LuaCheckArgCount(L, 2);
    std::shared_ptr<AssetItem> item = Item(L);
    item->Unload(LuaCheck<bool>(L, 2));
    return 0;
}

// --- AssetsManager ---

AssetsManager& Manager(lua_State* L) {
    // The manager is looked up again on each call because a script can hold its reference longer
    // than the object lives. An empty Ref throws instead of being dereferenced.
    KilnEngine::Ref<AssetsManager> self = LuaCheck<KilnEngine::Ref<AssetsManager>>(L, 1);
    if (!self) throw System::NullReferenceException("Assets.AssetsManager: the manager is gone");
    // The reference outlives the local Ref and doesn't keep the manager alive, so use it within
    // the call and don't store it.
    return *self.operator->();
}

int Prepare(lua_State* L) {
    LuaCheckArgCount(L, 2);
    AssetsManager& manager = Manager(L);
    manager.Prepare(LuaCheck<System::Action<>>(L, 2));
    return 0;
}

// The form with 4 values: self, path, cache level, callback. It checks no count itself, since
// LoadAssetAsyncForms picks it by count.
int LoadAssetAsync(lua_State* L) {
    AssetsManager& manager = Manager(L);
    const std::string path = LuaCheck<std::string>(L, 2);
    const AssetCacheLevel level = LuaCheck<AssetCacheLevel>(L, 3);
    manager.LoadAssetAsync(path, level, LuaCheck<AssetItem::Callback>(L, 4));
    return 0;
}

// (path, type, level number, AsyncLoadedDelegate).
int LoadTypedAssetAsync(lua_State* L) {
    AssetsManager& manager = Manager(L);
    const std::string path = LuaCheck<std::string>(L, 2);
    const KilnEngine::AssetType& type = LuaTypeArgs::CheckAssetType(L, 3);
    // Here the level is a plain number, not an AssetCacheLevel; together with the type it selects
    // the manager's other LoadAssetAsync overload. The callback moves to index 5 and has a
    // different delegate type.
    const int32_t level = LuaCheck<int32_t>(L, 4);
    manager.LoadAssetAsync(path, type, level, LuaCheck<AssetsManager::AsyncLoadedDelegate>(L, 5));
    return 0;
}

int LoadAssetAsyncForms(lua_State* L) {
    // The forms differ by count, self included: manager:LoadAssetAsync(path, level, callback)
    // makes 4 values and goes to the first, while adding a type makes 5 and goes to the second.
    // Another form with 4 or 5 values would need more than the count to be told apart.
    static constexpr LuaInterface::LuaForm kForms[] = {{4, 4, nullptr, LoadAssetAsync},
                                                       {5, 5, nullptr, LoadTypedAssetAsync}};
    return LuaInterface::LuaDispatch(L, kForms, "Assets.AssetsManager.LoadAssetAsync");
}

// Has the same layout as the form with 4 values above, but reads the level as a number and calls a
// manager method of its own. It is registered directly, without a dispatcher, so it checks the
// count itself.
int LuaLoadAssetAsync(lua_State* L) {
    LuaCheckArgCount(L, 4);
    AssetsManager& manager = Manager(L);
    const std::string path = LuaCheck<std::string>(L, 2);
    const int32_t level = LuaCheck<int32_t>(L, 3);
    manager.LuaLoadAssetAsync(path, level, LuaCheck<AssetItem::Callback>(L, 4));
    return 0;
}

int UnLoadAsset(lua_State* L) {
    LuaCheckArgCount(L, 3);
    AssetsManager& manager = Manager(L);
    // C++ doesn't fix the order in which the arguments are evaluated. That does no harm, as each
    // reads its own index; only which of two wrong values is reported first can vary.
    manager.UnLoadAsset(LuaCheck<std::string>(L, 2), LuaCheck<bool>(L, 3));
    return 0;
}

int UnloadAssetRefCount(lua_State* L) {
    LuaCheckArgCount(L, 4);
    AssetsManager& manager = Manager(L);
    // Index 4 is the number passed as the last argument, after the path and the flag that
    // UnLoadAsset also takes.
    manager.UnloadAssetRefCount(LuaCheck<std::string>(L, 2), LuaCheck<bool>(L, 3), LuaCheck<int32_t>(L, 4));
    return 0;
}

int UnLoadAllAssets(lua_State* L) {
    LuaCheckArgCount(L, 1);
    Manager(L).UnLoadAllAssets();
    return 0;
}

int UnloadUnuseAssets(lua_State* L) {
    LuaCheckArgCount(L, 1);
    Manager(L).UnloadUnuseAssets();
    return 0;
}

int DownloadTextureWithCache(lua_State* L) {
    AssetsManager& manager = Manager(L);
    // Leaves the last parameter out, so this form uses whatever the manager does without the flag.
    manager.DownloadTexture(LuaCheck<std::string>(L, 2), LuaCheck<AssetsManager::TextureCallback>(L, 3));
    return 0;
}

int DownloadTextureNoCache(lua_State* L) {
    AssetsManager& manager = Manager(L);
    // The flag is passed on as the script gave it; choosing the form with 4 values doesn't fix it
    // to true or false.
    manager.DownloadTexture(LuaCheck<std::string>(L, 2), LuaCheck<AssetsManager::TextureCallback>(L, 3),
                            LuaCheck<bool>(L, 4));
    return 0;
}

int DownloadTexture(lua_State* L) {
    static constexpr LuaInterface::LuaForm kForms[] = {{3, 3, nullptr, DownloadTextureWithCache},
                                                       {4, 4, nullptr, DownloadTextureNoCache}};
    return LuaInterface::LuaDispatch(L, kForms, "Assets.AssetsManager.DownloadTexture");
}

} // namespace

// Each Begin call opens a scope that the matching End call closes, and registrations go into the
// innermost open one. Keep the pairs nested: the classes and the enum must lie between BeginModule
// and EndModule to appear under Assets.
void BindAssets(LuaInterface::LuaState& state) {
    using LuaInterface::LuaMember;
    using LuaInterface::LuaVarGuard;
    state.BeginModule("Assets");

    state.BeginEnum<AssetCacheLevel>("AssetCacheLevel");
    // The levels are listed by hand, so a new enumerator stays invisible to scripts until it is
    // added here. The names come from AssetCacheLevelName and the numbers from the enum itself.
    for (AssetCacheLevel level : {AssetCacheLevel::None, AssetCacheLevel::Temp, AssetCacheLevel::Low,
                                  AssetCacheLevel::Normal, AssetCacheLevel::Important, AssetCacheLevel::Resident})
        state.RegEnumValue(Assets::AssetCacheLevelName(level), static_cast<int64_t>(level));
    state.EndEnum();

    // AssetItem has the root class as its base and is held by shared_ptr, whereas the manager
    // below derives from MonoBehaviour and is reached through a Ref.
    state.BeginClass<AssetItem>("AssetItem", LuaInterface::LuaState::kRootClassName);
    state.RegFunction("New", LuaMember<NewItem>);
    state.RegVar("assetPath", LuaVarGuard<"assetPath", GetAssetPath>, LuaVarGuard<"assetPath", SetAssetPath>);
    // The range 3 to 4 counts self and is what lets LoadAsset treat its fourth value as optional.
    // Change both together.
    Overloaded<"LoadAsset", "Assets.AssetItem.LoadAsset", RangeForm<3, 4, &LoadAsset>>(state);
    state.RegFunction("GetAllAssetPathInBundle", LuaMember<GetAllAssetPathInBundle>);
    state.RegFunction("Unload", LuaMember<UnloadItem>);
    state.EndClass();

    (void)KilnEngine::TypeOf<AssetsManager>();
    state.BeginClass<AssetsManager, KilnEngine::MonoBehaviour>("AssetsManager");
    state.RegFunction("Prepare", LuaMember<Prepare>);
    // The dispatcher is registered, not the two forms, because one Lua name has to serve both.
    state.RegFunction("LoadAssetAsync", LuaMember<LoadAssetAsyncForms>);
    state.RegFunction("LuaLoadAssetAsync", LuaMember<LuaLoadAssetAsync>);
    state.RegFunction("UnLoadAsset", LuaMember<UnLoadAsset>);
    state.RegFunction("UnloadAssetRefCount", LuaMember<UnloadAssetRefCount>);
    state.RegFunction("UnLoadAllAssets", LuaMember<UnLoadAllAssets>);
    state.RegFunction("UnloadUnuseAssets", LuaMember<UnloadUnuseAssets>);
    state.RegFunction("DownloadTexture", LuaMember<DownloadTexture>);
    // Statics: a replaced Lua callback lets go of its function.
    Static<"OnAssetDownloadFailed", &AssetsManager::OnAssetDownloadFailed>(state);
    Static<"onMemoryOverThreshold", &AssetsManager::onMemoryOverThreshold>(state);
    // These settings are static fields, so a script's write holds for the whole class and not for
    // one manager.
    Static<"EnableLoadLog", &AssetsManager::EnableLoadLog>(state);
    Static<"EnableMemoryCheck", &AssetsManager::EnableMemoryCheck>(state);
    Static<"MemorySize_Threshold", &AssetsManager::MemorySize_Threshold>(state);
    Static<"MemoryCheckInterval", &AssetsManager::MemoryCheckInterval>(state);
    Static<"AutoUnloadUnuseAssetsOnMemoryOut", &AssetsManager::AutoUnloadUnuseAssetsOnMemoryOut>(state);
    // Registered before EndClass, so scripts find both delegate types inside AssetsManager and not
    // directly under Assets.
    RegDelegateConstructor<AssetsManager::AsyncLoadedDelegate>(state, "AsyncLoadedDelegate");
    RegDelegateConstructor<AssetsManager::AsyncLoadAllDelegate>(state, "AsyncLoadAllDelegate");
    state.EndClass();

    // A table of plain functions: there is no object, so scripts call them with a dot and pass no
    // self.
    state.BeginStaticLibs("BundleCache");
    Function<"AddBundle", &Assets::BundleCache::AddBundle>(state);
    Function<"HasBundle", &Assets::BundleCache::HasBundle>(state);
    Function<"GetPrefab", &Assets::BundleCache::GetPrefab>(state);
    state.EndStaticLibs();

    using Assets::AssetsSlientPreloader;
    (void)KilnEngine::TypeOf<AssetsSlientPreloader>();
    state.BeginClass<AssetsSlientPreloader, KilnEngine::MonoBehaviour>("AssetsSlientPreloader");
    // AppendAsset is a member function and needs a preloader as self, while the threshold on the
    // next line is static and shared by all preloaders.
    Method<"AppendAsset", &AssetsSlientPreloader::AppendAsset>(state);
    Static<"triggerPreloadThreshole", &AssetsSlientPreloader::triggerPreloadThreshole>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings

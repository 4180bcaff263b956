#pragma once
// Type arguments from scripts. Where a member takes a type (ManagerBuilder.Get,
// CSdk.GetService, AssetItem.LoadAsset, Util.GetOrAddComponent ...), a script
// passes the class table of a registered class (Assets.AssetsManager, its
// Lua name is the type's name) or the type's name as text ("TextAsset",
// "KilnEngine.TextAsset"). The full binding registry brings type objects of
// its own; it puts a reader that knows them in place (Set), and the default
// reader knows class tables and texts only. Main thread only.

#include "luabind/BindingSupport.h"

#include "luart/LuaApi.h"

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/assets/AssetType.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace LuaFramework::Bindings {

class ITypeArgReader {
public:
    virtual ~ITypeArgReader() = default;
    // The full name of the type the value at idx stands for; nothing when
    // it stands for no type.
    virtual std::optional<std::string> TypeNameAt(lua_State* L, int idx) = 0;
};

class LuaTypeArgs {
public:
    static constexpr const char* kExpected = "System.Type";

    static std::optional<std::string> NameAt(lua_State* L, int idx);
    static bool IsType(lua_State* L, int idx) { return NameAt(L, idx).has_value(); }
    // LuaTypeError "System.Type expected, got <kind>" for anything else.
    static std::string CheckName(lua_State* L, int idx);
    // The C++ type of the registered class the name belongs to, if any.
    static std::optional<std::type_index> ClassTypeAt(lua_State* L, int idx);

    // System::ArgumentException naming the type when none is known by it.
    static const KilnEngine::ComponentType& CheckComponentType(lua_State* L, int idx);
    static const KilnEngine::AssetType& CheckAssetType(lua_State* L, int idx);
    // The engine's asset classes by name, bare or under "KilnEngine.".
    static const KilnEngine::AssetType* FindAssetType(std::string_view name);

    static void Set(std::shared_ptr<ITypeArgReader> reader);
    static void Reset();

private:
    static std::shared_ptr<ITypeArgReader>& Current();
};

namespace detail {

template <>
struct ArgReader<KilnEngine::ComponentType> {
    using Storage = std::reference_wrapper<const KilnEngine::ComponentType>;
    static Storage Read(lua_State* L, int idx) { return std::cref(LuaTypeArgs::CheckComponentType(L, idx)); }
    static bool Is(lua_State* L, int idx) { return LuaTypeArgs::IsType(L, idx); }
};

template <>
struct ArgReader<KilnEngine::AssetType> {
    using Storage = std::reference_wrapper<const KilnEngine::AssetType>;
    static Storage Read(lua_State* L, int idx) { return std::cref(LuaTypeArgs::CheckAssetType(L, idx)); }
    static bool Is(lua_State* L, int idx) { return LuaTypeArgs::IsType(L, idx); }
};

} // namespace detail

} // namespace LuaFramework::Bindings

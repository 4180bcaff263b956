/*
 * Turns a Lua value that stands for a type into a name, and the name into a registered C++ class,
 * a component type or an asset type. Lookups by stack index go through NameAt, which asks the
 * installed reader first and then the default rule for texts and class tables. The Check functions
 * build on that and throw where the plain ones return nothing. The reader sits in one static slot
 * shared by all Lua states and changed without a lock, so a Set or Reset takes effect from the
 * next lookup on.
 */
#include "luabind/LuaTypeArgs.h"

#include "luart/LuaStack.h"
#include "luart/LuaState.h"
#include "luart/LuaTypeError.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/SettingsAsset.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"

#include <map>

namespace LuaFramework::Bindings {

namespace {

constexpr std::string_view kEnginePrefix = "KilnEngine.";

// Class tables carry their full name in ".name"; enum tables do too, but
// an enumeration is no type a member takes.
std::optional<std::string> DefaultTypeNameAt(lua_State* L, int idx) {
    // The exact type is tested because lua_isstring also accepts numbers; the number 12 must not
    // pass as a type called "12".
    const int type = lua_type(L, idx);
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        if (length == 0) return std::nullopt;
        return std::string(text, length);
    }
    if (type != LUA_TTABLE) return std::nullopt;
    // The pushes below move the top of the stack, so a relative index such as -1 would then mean
    // the pushed key and no longer the table.
    idx = LuaInterface::LuaAbsIndex(L, idx);
    lua_pushstring(L, ".enum");
    // Raw access keeps a metatable's __index from answering for a key the table itself does not
    // hold.
    lua_rawget(L, idx);
    const bool isEnum = !lua_isnil(L, -1);
    lua_pop(L, 1);
    // The mere presence of ".enum" decides; even the value false marks the table as an
    // enumeration.
    if (isEnum) return std::nullopt;
    lua_pushstring(L, ".name");
    lua_rawget(L, idx);
    std::optional<std::string> name;
    // The text is copied into the std::string before the pop, since Lua only guarantees the
    // pointer while the value is on the stack.
    if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return name;
}

const std::map<std::string, const KilnEngine::AssetType*, std::less<>>& AssetTypes() {
    using KilnEngine::AssetType;
    // Built on the first call and kept for the whole run. The std::less<> comparator lets find
    // take a string_view without making a string first.
    static const std::map<std::string, const AssetType*, std::less<>> s_Types = {
        {"Object", &AssetType::Any()},
        {KilnEngine::TextAsset::AssetTypeName, &AssetType::Of<KilnEngine::TextAsset>()},
        {KilnEngine::Texture2D::AssetTypeName, &AssetType::Of<KilnEngine::Texture2D>()},
        {KilnEngine::Sprite::AssetTypeName, &AssetType::Of<KilnEngine::Sprite>()},
        {KilnEngine::AudioClip::AssetTypeName, &AssetType::Of<KilnEngine::AudioClip>()},
        {KilnEngine::Material::AssetTypeName, &AssetType::Of<KilnEngine::Material>()},
        {KilnEngine::Font::AssetTypeName, &AssetType::Of<KilnEngine::Font>()},
        {KilnEngine::Prefab::AssetTypeName, &AssetType::Of<KilnEngine::Prefab>()},
        {KilnEngine::LuaObject::AssetTypeName, &AssetType::Of<KilnEngine::LuaObject>()},
        {KilnEngine::AssetBundle::AssetTypeName, &AssetType::Of<KilnEngine::AssetBundle>()},
        {KilnEngine::ScriptableAsset::AssetTypeName, &AssetType::Of<KilnEngine::ScriptableAsset>()},
    };
    return s_Types;
}

} // namespace

std::shared_ptr<ITypeArgReader>& LuaTypeArgs::Current() {
    // A local static exists from its first use on, so Set also works while other static objects
    // are still being built.
    static std::shared_ptr<ITypeArgReader> s_Reader;
    return s_Reader;
}

void LuaTypeArgs::Set(std::shared_ptr<ITypeArgReader> reader) { Current() = std::move(reader); }
void LuaTypeArgs::Reset() { Current().reset(); }

std::optional<std::string> LuaTypeArgs::NameAt(lua_State* L, int idx) {
    if (const auto& reader = Current()) {
        // An empty answer from the reader does not end the search: the default rule still gets its
        // turn, so a reader needs to know only its own kinds of values.
        if (std::optional<std::string> name = reader->TypeNameAt(L, idx)) return name;
    }
    return DefaultTypeNameAt(L, idx);
}

std::string LuaTypeArgs::CheckName(lua_State* L, int idx) {
    std::optional<std::string> name = NameAt(L, idx);
    if (!name) throw LuaInterface::LuaTypeError(kExpected, LuaInterface::detail::LuaTypeNameAt(L, idx));
    return *name;
}

std::optional<std::type_index> LuaTypeArgs::ClassTypeAt(lua_State* L, int idx) {
    std::optional<std::string> name = NameAt(L, idx);
    LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
    if (!name || !state) return std::nullopt;
    const LuaInterface::LuaClassInfo* info = state->FindClass(*name);
    // An entry whose Type is void has no C++ class to report and is treated like a name that was
    // not found.
    if (!info || info->Type == std::type_index(typeid(void))) return std::nullopt;
    return info->Type;
}

const KilnEngine::ComponentType& LuaTypeArgs::CheckComponentType(lua_State* L, int idx) {
    // Two failures stay apart: a value that is no type fails here with LuaTypeError, while a
    // proper name without a component type ends in the ArgumentException below.
    const std::string name = CheckName(L, idx);
    if (const KilnEngine::ComponentType* type = KilnEngine::ComponentType::Find(name)) return *type;
    throw System::ArgumentException("no component type named " + name);
}

const KilnEngine::AssetType* LuaTypeArgs::FindAssetType(std::string_view name) {
    // The prefix is cut once, at the front only: "KilnEngine.TextAsset" is looked up as
    // "TextAsset", and "TextAsset" stays as it is. A name under some other module keeps its prefix
    // and so matches no bare key.
    if (name.starts_with(kEnginePrefix)) name.remove_prefix(kEnginePrefix.size());
    const auto& types = AssetTypes();
    auto found = types.find(name);
    return found == types.end() ? nullptr : found->second;
}

const KilnEngine::AssetType& LuaTypeArgs::CheckAssetType(lua_State* L, int idx) {
    const std::string name = CheckName(L, idx);
    if (const KilnEngine::AssetType* type = FindAssetType(name)) return *type;
    throw System::ArgumentException("no asset type named " + name);
}

} // namespace LuaFramework::Bindings

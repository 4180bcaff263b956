#include "luart/LuaDelegatePush.h"

#include "luart/detail/LuaClassMeta.h"

namespace LuaInterface::detail {

namespace {
// Registry keys: the shared metatable and the weak-valued cache
// (list identity -> userdata) of this state.
const char s_MetaKey = 0;
const char s_CacheKey = 0;
constexpr const char* kDelegateClassName = "System.Delegate";

void PushCache(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&s_CacheKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<char*>(&s_CacheKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}
} // namespace

void PushDelegateMetatable(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&s_MetaKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    PushNewClassTable(L, kDelegateClassName, 0);
    FinishClassTable(L, -1);
    lua_pushlightuserdata(L, const_cast<char*>(&s_MetaKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushDelegateBox(lua_State* L, const void* identity, std::shared_ptr<void> owner, void* raw,
                     const std::type_info& type) {
    PushCache(L);
    const int cache = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_rawget(L, cache);
    // One list stored as two delegate types must not come back as the other.
    if (const ObjectBox* found = ToBox(L, -1); found && *found->Type == type) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    PushDelegateMetatable(L);
    ObjectBox* box = NewBox(L, -1);
    lua_remove(L, -2);
    box->BoxKind = ObjectBox::Kind::Program;
    box->Owner = std::move(owner);
    box->Raw = raw;
    box->Type = &type;
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
}

} // namespace LuaInterface::detail

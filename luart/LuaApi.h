#pragma once
// LuaJIT's C API plus the few helpers Lua 5.1 lacks.

#include <lua.hpp>

namespace LuaInterface {

// Stack index that stays valid while values are pushed above it.
inline int LuaAbsIndex(lua_State* L, int idx) noexcept {
    return (idx > 0 || idx <= LUA_REGISTRYINDEX) ? idx : lua_gettop(L) + idx + 1;
}

} // namespace LuaInterface

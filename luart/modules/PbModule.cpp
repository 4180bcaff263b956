#include "luart/modules/LuaModules.h"

#include <lua.hpp>

extern "C" int luaopen_pb(lua_State* L) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "pb");
    return 1;
}

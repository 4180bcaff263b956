#pragma once
// Every C function the run time registers goes through LuaGuard: C++
// exceptions never cross a Lua frame. The body runs inside a C++ scope; a
// caught exception's text is kept, the scope unwinds (destroying every C++
// local), and only then is the Lua error raised.

#include "luart/LuaApi.h"

namespace LuaInterface {

using LuaBody = int (*)(lua_State*);

namespace detail {
// Runs body; on a C++ exception leaves its text on the Lua stack and
// returns -1.
int RunGuarded(lua_State* L, LuaBody body);
} // namespace detail

template <LuaBody Body>
int LuaGuard(lua_State* L) {
    const int results = detail::RunGuarded(L, Body);
    if (results >= 0) return results;
    return lua_error(L);
}

} // namespace LuaInterface

#pragma once
// Parameter arrays and optional parameters of bound members.
//
// A parameter array takes every argument from its position on, so its form
// has MaxArgs = kLuaAnyCount; an optional parameter widens the form's
// argument range and reads its default when the caller left it out.

#include "luart/LuaStack.h"

#include <vector>

namespace LuaInterface {

// All arguments from `from` to the top as one array (empty when none).
template <class T>
std::vector<T> LuaCheckParams(lua_State* L, int from) {
    std::vector<T> values;
    const int top = lua_gettop(L);
    if (top >= from) values.reserve(static_cast<size_t>(top - from + 1));
    for (int i = from; i <= top; ++i) values.push_back(LuaCheck<T>(L, i));
    return values;
}

// Type test of every argument from `from` on; true when there are none.
template <class T>
bool LuaParamsAre(lua_State* L, int from) {
    const int top = lua_gettop(L);
    for (int i = from; i <= top; ++i)
        if (!LuaIs<T>(L, i)) return false;
    return true;
}

// The argument at idx, or `fallback` when the caller passed fewer.
template <class T>
T LuaOptional(lua_State* L, int idx, T fallback) {
    if (lua_gettop(L) < idx) return fallback;
    return LuaCheck<T>(L, idx);
}

} // namespace LuaInterface

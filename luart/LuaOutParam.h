#pragma once
// Out parameters. Lua passes a placeholder (any value, usually nil) at the
// out parameter's position, so the argument count matches the C++ form; the
// member never reads it, and the out values come back as extra results
// after the result:   local ok, host, port = Helper.TryGetHost(url, nil, nil)
//
//   LuaOut<std::string> host;  LuaOut<int> port;
//   const bool ok = TryGetHost(LuaCheck<std::string>(L, 1), host.Value, port.Value);
//   return LuaReturn(L, ok, host, port);

#include "luart/LuaStack.h"

namespace LuaInterface {

template <class T>
struct LuaOut {
    T Value{};
};

template <class T>
struct LuaStackTraits<LuaOut<T>> {
    static void Push(lua_State* L, const LuaOut<T>& out) { LuaPush(L, out.Value); }
    // The placeholder carries nothing in.
    static LuaOut<T> Check(lua_State*, int) { return {}; }
    static bool Is(lua_State*, int) { return true; }
};

// Pushes the result, then each out value; returns the number pushed.
template <class... Ts>
int LuaReturn(lua_State* L, const Ts&... values) {
    (LuaPush(L, values), ...);
    return static_cast<int>(sizeof...(Ts));
}

} // namespace LuaInterface

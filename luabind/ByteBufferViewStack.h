#pragma once
// The stack trait of the game connection's payload view: pushed as a byte
// string of exactly Length bytes; read from a Lua string as a view of that
// string's bytes, valid while the string stays on the stack (the length of
// the call). Included wherever the receive-callback delegate type is bound.

#include "client/gameserver/ByteBufferView.h"

#include "luart/LuaStack.h"

namespace LuaInterface {

template <>
struct LuaStackTraits<Networking::ByteBufferView> {
    static void Push(lua_State* L, const Networking::ByteBufferView& view) {
        if (!view.Data || view.Length <= 0) lua_pushlstring(L, "", 0);
        else lua_pushlstring(L, reinterpret_cast<const char*>(view.Data), static_cast<size_t>(view.Length));
    }
    static Networking::ByteBufferView Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) detail::ThrowTypeError(L, idx, "string");
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        return Networking::ByteBufferView{reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(length)};
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

} // namespace LuaInterface

/*
 * PushSelf leaves the table on the stack for its caller to pop: Length pops one value, while Get
 * pops two because PushField adds the field.
 */
#include "luart/LuaTable.h"

#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

namespace LuaInterface {

lua_State* LuaTable::PushSelf() const {
    LuaState* state = GetLuaState();
    if (!state) throw System::ObjectDisposedException("LuaTable: the table reference was released or its state closed");
    Push(state->L());
    return state->L();
}

lua_State* LuaTable::PushField(const std::string& key) const {
    lua_State* L = PushSelf();
    lua_pushlstring(L, key.data(), key.size());
    // A raw read skips __index, so a missing key gives nil.
    lua_rawget(L, -2);
    return L;
}

size_t LuaTable::Length() const {
    lua_State* L = PushSelf();
    const size_t length = lua_objlen(L, -1);
    lua_pop(L, 1);
    return length;
}

} // namespace LuaInterface

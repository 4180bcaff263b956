#pragma once
// Enumerations as Lua sees them: one metatable per enum type, which is also
// the enum's table (Kind.Red, Kind.IntToEnum(n)). Values are boxed once:
// named values are kept in the table, others in a weak cache, so equal
// values push the same userdata while it lives. e:ToInt() and e.value give
// the number; tostring gives the value's name.

#include "luart/LuaApi.h"

#include <cstdint>
#include <string>

namespace LuaInterface::detail {

// New enum table on the stack.
void PushNewEnumTable(lua_State* L, const std::string& fullName);
// Adds a named value to the enum table at enumIdx.
void AddEnumValue(lua_State* L, int enumIdx, const std::string& name, int64_t value);
// Pushes the boxed value of the enum table at enumIdx.
void PushEnumBox(lua_State* L, int enumIdx, int64_t value);
// The value when idx holds a box of the enum at enumIdx.
bool TryEnumValue(lua_State* L, int idx, int enumIdx, int64_t& value);
// Whether idx is any enum box; the enum's name in that case.
bool IsEnumBox(lua_State* L, int idx, std::string* enumName);

} // namespace LuaInterface::detail

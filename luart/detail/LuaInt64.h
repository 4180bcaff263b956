#pragma once
// The run time's 64-bit integers: userdata "int64" and "uint64" with
// arithmetic, comparison and __tostring, and the global tables int64 and
// uint64 (new, tonum, equals). Arithmetic wraps like the C# types; division
// by zero is a Lua error. Lua 5.1 only calls __eq for two userdata, so
// compare with a number through int64.equals.

#include "luart/LuaApi.h"

namespace LuaInterface::detail {

void InstallInt64(lua_State* L);

} // namespace LuaInterface::detail

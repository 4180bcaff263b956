#pragma once
// Any value a script hands the SDK (a payload field, an account event's
// payload) as JSON: nil is null, booleans, numbers (whole numbers as
// integers) and strings as they are, a table whose keys are 1..n as an
// array, any other table as an object (keys as text). Other Lua values
// (functions, userdata) have no JSON form and read as their text. Pushing
// goes the other way, arrays 1-based. Include this wherever such a value
// crosses the bridge, so every translation unit sees the same trait.

#include "luart/LuaStack.h"

#include <nlohmann/json.hpp>

namespace LuaInterface {

template <>
struct LuaStackTraits<nlohmann::ordered_json> {
    static void Push(lua_State* L, const nlohmann::ordered_json& value);
    static nlohmann::ordered_json Check(lua_State* L, int idx);
    static bool Is(lua_State*, int) { return true; }
};

} // namespace LuaInterface

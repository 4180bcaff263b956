#pragma once
// The bridge's delegate-type check at a stack position, used by overload
// tests. True for nil, for a bridge userdata holding a delegate of exactly
// the type asked for (equal signatures do not make types equal), and for a
// bridge userdata whose object is gone; false for everything else, a plain
// Lua function and a position above the top included. It converts, creates
// and raises nothing.

#include "luart/LuaApi.h"
#include "luart/LuaDelegateType.h"

#include <typeinfo>

namespace LuaInterface {

bool LuaCheckDelegateType(const std::type_info& type, lua_State* L, int idx) noexcept;

template <class D>
bool LuaCheckDelegateType(lua_State* L, int idx) noexcept {
    static_assert(IsLuaDelegateType<D>::value, "not a delegate type");
    return LuaCheckDelegateType(typeid(D), L, idx);
}

} // namespace LuaInterface

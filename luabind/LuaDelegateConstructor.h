#pragma once
// The Lua-callable constructor of a delegate type: `Ctor(fn [, self])`
// gives a delegate of the type over the Lua function (with the self table
// passed first when given). It goes through DelegateFactory's table, so a
// type Init has not registered fails with its error.

#include "luabind/DelegateFactory.h"

#include "luart/LuaMemberGuard.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include <typeinfo>

namespace LuaFramework {

namespace detail {
template <class D>
int DelegateConstructorBody(lua_State* L) {
    const int count = lua_gettop(L);
    if (count < 1 || count > 2) LuaInterface::ThrowNoOverload(count);
    if (lua_type(L, 1) != LUA_TFUNCTION) LuaInterface::detail::ThrowTypeError(L, 1, "function");
    int selfIdx = 0;
    if (count == 2 && !lua_isnil(L, 2)) {
        if (!lua_istable(L, 2)) LuaInterface::detail::ThrowTypeError(L, 2, "table");
        selfIdx = 2;
    }
    DelegateFactory::CreateDelegate(typeid(D), L, 1, selfIdx);
    return 1;
}
} // namespace detail

// Registers D's constructor under `name` in the table open for registration.
template <class D>
void RegDelegateConstructor(LuaInterface::LuaState& state, const char* name) {
    state.RegFunction(name, LuaInterface::LuaMember<detail::DelegateConstructorBody<D>>);
}

} // namespace LuaFramework

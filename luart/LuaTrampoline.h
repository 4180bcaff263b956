#pragma once
// Every C function the run time registers goes through LuaGuard: C++
// exceptions never cross a Lua frame. The body runs inside a try; by the
// time the handler runs, unwinding has destroyed every C++ local of the
// body; the handler leaves the text on the Lua stack, and only after the
// handler has finished (and the exception object is gone) is the Lua error
// raised. Lua errors raised inside the body (LuaJIT unwinds them as foreign
// exceptions) pass through untouched.

#include "luart/LuaApi.h"

namespace LuaInterface {

using LuaBody = int (*)(lua_State*);

namespace detail {
// Called from a catch(...) handler: pushes the current exception's text,
// or rethrows it when it is a Lua error.
void PushCurrentException(lua_State* L);
} // namespace detail

template <LuaBody Body>
int LuaGuard(lua_State* L) {
    int results = -1;
    try {
        results = Body(L);
    } catch (...) {
        detail::PushCurrentException(L);
    }
    if (results >= 0) return results;
    return lua_error(L);
}

} // namespace LuaInterface

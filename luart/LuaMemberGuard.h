#pragma once
// The error return of bound members. Like LuaGuard, no C++ exception
// crosses a Lua frame; in addition every caught failure becomes a
// LuaException (which notifies the host's exception hook once) and is kept
// as the most recent one. A failure that already is a LuaException (the
// count and mismatch errors) is kept as it is and notifies nobody again.
//
// LuaVarGuard adds the instance-variable rule: when a getter or setter fails
// and position 1 holds no live object, Lua sees
// "attempt to index <name> on a nil value" whatever failed.

#include "luart/LuaApi.h"
#include "luart/LuaException.h"
#include "luart/LuaName.h"
#include "luart/LuaTrampoline.h"

#include <memory>

namespace LuaInterface {

namespace detail {
// From a catch(...) handler: pushes the failure's text (or rethrows a Lua
// error unwinding through us).
void PushMemberFailure(lua_State* L);
// As above, but with the nil-object text when position 1 holds no object.
void PushVarFailure(lua_State* L, const char* varName);
// Anything but a live object: nil, nothing, a non-object value, or an
// engine object that has been destroyed.
bool HoldsNoObject(lua_State* L, int idx);
} // namespace detail

// The most recent exception the error return kept; nullptr when none.
std::shared_ptr<const LuaException> LastMemberException();
void ResetLastMemberException();

template <LuaBody Body>
int LuaMember(lua_State* L) {
    int results = -1;
    try {
        results = Body(L);
    } catch (...) {
        detail::PushMemberFailure(L);
    }
    if (results >= 0) return results;
    return lua_error(L);
}

template <LuaName VarName, LuaBody Body>
int LuaVarGuard(lua_State* L) {
    int results = -1;
    try {
        results = Body(L);
    } catch (...) {
        detail::PushVarFailure(L, VarName.c_str());
    }
    if (results >= 0) return results;
    return lua_error(L);
}

} // namespace LuaInterface

/*
 * Implements the part of delegate userdata that does not depend on the delegate type. Each box
 * points to its type's DelegateOps, and the metamethods look that table up from an operand and
 * forward to it. The shared metatable and the box cache live in the Lua registry, keyed by the
 * addresses of two static chars, and are built on first use. A push consults the cache by
 * invocation list address before making a box.
 */
#include "luart/LuaDelegatePush.h"

#include "luart/LuaStack.h"
#include "luart/LuaTrampoline.h"
#include "luart/detail/LuaClassMeta.h"

#include "kiln/base/Exceptions.h"

namespace LuaInterface::detail {

namespace {
// Registry keys: the shared metatable and the weak-valued cache
// (list identity -> userdata) of this state.
const char s_MetaKey = 0;
const char s_CacheKey = 0;
constexpr const char* kDelegateClassName = "System.Delegate";

void PushCache(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&s_CacheKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    // Weak values let a userdata be collected once scripts drop it; strong ones would keep each
    // pushed delegate alive.
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<char*>(&s_CacheKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The ops of the delegate userdata at idx, nullptr when it is none.
const DelegateOps* OpsAt(lua_State* L, int idx) {
    const ObjectBox* box = ToBox(L, idx);
    if (!box || box->OpsFor != ObjectBox::OpsKind::Delegate) return nullptr;
    return static_cast<const DelegateOps*>(box->Ops);
}

const DelegateOps& CheckOps(lua_State* L, int idx) {
    const DelegateOps* ops = OpsAt(L, idx);
    if (!ops) ThrowTypeError(L, idx, kDelegateClassName);
    return *ops;
}

int DelegateCall(lua_State* L) { return CheckOps(L, 1).Call(L, ToBox(L, 1)->Raw); }

int DelegateAdd(lua_State* L) {
    // Lua takes __add from whichever operand has it: the delegate may be
    // on either side.
    if (const DelegateOps* ops = OpsAt(L, 1)) return ops->Add(L, 1, 2);
    // For f + d the function is at 1, so Add receives (2, 1). With no delegate on either side
    // CheckOps throws.
    return CheckOps(L, 2).Add(L, 2, 1);
}

int DelegateSub(lua_State* L) {
    // Lua also calls this for f - d, where only the right operand is a delegate.
    if (!OpsAt(L, 1))
        throw System::InvalidOperationException(std::string("cannot remove a delegate from a ") +
                                                LuaTypeNameAt(L, 1));
    return CheckOps(L, 1).Sub(L);
}

int DelegateEq(lua_State* L) {
    const DelegateOps* a = OpsAt(L, 1);
    const DelegateOps* b = OpsAt(L, 2);
    // Each delegate type has one ops table, so matching pointers prove matching types, which the
    // casts inside Equal rely on.
    const bool equal = a && a == b && a->Equal(ToBox(L, 1)->Raw, ToBox(L, 2)->Raw);
    lua_pushboolean(L, equal ? 1 : 0);
    return 1;
}

int DelegateDestroy(lua_State* L) {
    CheckOps(L, 1).Release(ToBox(L, 1)->Raw);
    return 0;
}
} // namespace

void ThrowDelegateTypeMismatch() { throw System::ArgumentException("Delegates must be of the same type."); }

void PushDelegateMetatable(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&s_MetaKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    PushNewClassTable(L, kDelegateClassName, 0);
    RawSetFunction(L, -1, "__call", LuaGuard<DelegateCall>);
    RawSetFunction(L, -1, "__add", LuaGuard<DelegateAdd>);
    RawSetFunction(L, -1, "__sub", LuaGuard<DelegateSub>);
    RawSetFunction(L, -1, "__eq", LuaGuard<DelegateEq>);
    RawSetFunction(L, -1, "Destroy", LuaGuard<DelegateDestroy>);
    FinishClassTable(L, -1);
    lua_pushlightuserdata(L, const_cast<char*>(&s_MetaKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool IsDelegateBox(lua_State* L, int idx) {
    const ObjectBox* box = ToBox(L, idx);
    return box && box->OpsFor == ObjectBox::OpsKind::Delegate;
}

void PushDelegateBox(lua_State* L, const void* identity, std::shared_ptr<void> owner, void* raw,
                     const std::type_info& type, const DelegateOps* ops) {
    PushCache(L);
    // Kept as an absolute index because the pushes below shift relative ones.
    const int cache = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_rawget(L, cache);
    // One list stored as two delegate types must not come back as the other.
    if (const ObjectBox* found = ToBox(L, -1); found && *found->Type == type) {
        lua_remove(L, cache);
        return;
    }
    // Reached on a miss or a type mismatch; in the latter case the new box replaces the cached one
    // under the same key.
    lua_pop(L, 1);
    PushDelegateMetatable(L);
    ObjectBox* box = NewBox(L, -1);
    lua_remove(L, -2);
    box->BoxKind = ObjectBox::Kind::Program;
    // The owned copy shares the list whose address is the key, so no other list can take that
    // address while this box lives.
    box->Owner = std::move(owner);
    box->Raw = raw;
    box->Type = &type;
    box->OpsFor = ObjectBox::OpsKind::Delegate;
    box->Ops = ops;
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
}

} // namespace LuaInterface::detail

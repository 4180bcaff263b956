#pragma once
// The bridge's push of a delegate: nil for a missing one, otherwise the
// userdata that stands for it. Copies of one delegate share its invocation
// list, and that list is the identity: a second push gives the same
// userdata while the state still holds it. Every delegate userdata, of any
// type, carries the one shared delegate metatable, which gives scripts:
//
//   d(...)       invokes the delegate (arguments and result by kind)
//   d + f, f + d a Lua function becomes a delegate of d's own type, appended
//   d + e        e of d's type is appended
//   d - f        removes the first Lua-backed entry over f
//   d - e        removes the first entry equal to e's (Lua-backed: an entry
//                over an equal event object; otherwise the platform's removal)
//   d == e       the delegates' equality (same type, equal entries)
//   d:Destroy()  releases d's Lua-backed entries (others are left alone)
//
// A removed Lua-backed entry's hold is released at the state's next
// collection step, so the entry works until then. The result of + and -
// holds its Lua-backed entries itself: releasing either operand later (a
// component dropping the callback it replaced) leaves the result working.
// nil on the right of + or - gives the delegate unchanged; a delegate of
// another type fails with "Delegates must be of the same type.".

#include "luart/LuaApi.h"
#include "luart/LuaDelegateType.h"

#include <memory>
#include <optional>
#include <typeinfo>

namespace LuaInterface {

namespace detail {

// What the shared metatable needs of each delegate type.
struct DelegateOps {
    // Arguments at 2..top; returns the number of results pushed.
    int (*Call)(lua_State* L, const void* raw);
    // `+` with the delegate at delegateIdx and the other operand at otherIdx.
    int (*Add)(lua_State* L, int delegateIdx, int otherIdx);
    // `-` with the delegate at 1.
    int (*Sub)(lua_State* L);
    bool (*Equal)(const void* a, const void* b);
    void (*Release)(const void* raw);
};

// Defined in LuaDelegateOps.h (included below).
template <class D>
const DelegateOps* DelegateOpsOf() noexcept;

// `identity` keys the reuse; `owner` keeps the delegate alive in the box.
void PushDelegateBox(lua_State* L, const void* identity, std::shared_ptr<void> owner, void* raw,
                     const std::type_info& type, const DelegateOps* ops);
// The delegate metatable of this state (made on first use).
void PushDelegateMetatable(lua_State* L);
// Whether idx holds a delegate userdata (of any type).
bool IsDelegateBox(lua_State* L, int idx);

[[noreturn]] void ThrowDelegateTypeMismatch();
} // namespace detail

template <class D>
void LuaPushDelegate(lua_State* L, const D* value) {
    static_assert(IsLuaDelegateType<D>::value, "not a delegate type");
    if (!value || value->IsNull()) {
        lua_pushnil(L);
        return;
    }
    const void* identity = &static_cast<const LuaDelegateBase<D>&>(*value).Entries();
    auto owner = std::make_shared<D>(*value);
    D* raw = owner.get();
    detail::PushDelegateBox(L, identity, std::move(owner), raw, typeid(D), detail::DelegateOpsOf<D>());
}

template <class D>
void LuaPushDelegate(lua_State* L, const D& value) {
    LuaPushDelegate<D>(L, &value);
}

// The delegate held by the bridge userdata at idx when it is of type D;
// nullptr for anything else (and for a userdata whose delegate is gone).
template <class D>
const D* LuaToDelegate(lua_State* L, int idx);

} // namespace LuaInterface

#include "luart/detail/LuaClassMeta.h"

namespace LuaInterface {

template <class D>
const D* LuaToDelegate(lua_State* L, int idx) {
    const detail::ObjectBox* box = detail::ToBox(L, idx);
    if (!box || box->BoxKind != detail::ObjectBox::Kind::Program || !box->Owner || *box->Type != typeid(D))
        return nullptr;
    return static_cast<const D*>(box->Raw);
}

} // namespace LuaInterface

#include "luart/LuaDelegateOps.h"

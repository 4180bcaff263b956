#pragma once
// The bridge's push of a delegate: nil for a missing one, otherwise the
// userdata that stands for it. Copies of one delegate share its invocation
// list, and that list is the identity: a second push gives the same
// userdata while the state still holds it. Every delegate userdata, of any
// type, carries the one shared delegate metatable.

#include "luart/LuaApi.h"
#include "luart/LuaDelegateType.h"

#include <memory>
#include <optional>
#include <typeinfo>

namespace LuaInterface {

namespace detail {
// `identity` keys the reuse; `owner` keeps the delegate alive in the box.
void PushDelegateBox(lua_State* L, const void* identity, std::shared_ptr<void> owner, void* raw,
                     const std::type_info& type);
// The delegate metatable of this state (made on first use).
void PushDelegateMetatable(lua_State* L);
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
    detail::PushDelegateBox(L, identity, std::move(owner), raw, typeid(D));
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

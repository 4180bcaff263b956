#pragma once
// The Lua class of an engine event object (KilnEvent<A...> or a class
// derived from it): New, AddListener, RemoveListener, RemoveAllListeners and
// Invoke. The members check the object as the registered class itself, so
// event classes nested in components are met as such.

#include "luabind/BindingSupport.h"

#include "luart/LuaState.h"

#include <cstddef>
#include <utility>

namespace LuaFramework::Bindings {

namespace EventClassDetail {

template <class E>
int AddListenerBody(lua_State* L) {
    if (lua_gettop(L) != 2) LuaInterface::ThrowNoOverload(lua_gettop(L) - 1);
    detail::Self<E>(L).AddListener(detail::Reader<typename E::Listener>::Read(L, 2));
    return 0;
}
template <class E>
int RemoveListenerBody(lua_State* L) {
    if (lua_gettop(L) != 2) LuaInterface::ThrowNoOverload(lua_gettop(L) - 1);
    detail::Self<E>(L).RemoveListener(detail::Reader<typename E::Listener>::Read(L, 2));
    return 0;
}
template <class E>
int RemoveAllListenersBody(lua_State* L) {
    if (lua_gettop(L) != 1) LuaInterface::ThrowNoOverload(lua_gettop(L) - 1);
    detail::Self<E>(L).RemoveAllListeners();
    return 0;
}
template <class E, class... A, size_t... I>
void InvokeWith(lua_State* L, std::index_sequence<I...>) {
    detail::Self<E>(L).Invoke(detail::Reader<A>::Read(L, static_cast<int>(I) + 2)...);
}
template <class E, class... A>
int InvokeBody(lua_State* L) {
    if (lua_gettop(L) != static_cast<int>(sizeof...(A)) + 1) LuaInterface::ThrowNoOverload(lua_gettop(L) - 1);
    InvokeWith<E, A...>(L, std::index_sequence_for<A...>{});
    return 0;
}

template <class E, class... A>
void EventClass(LuaInterface::LuaState& state, const char* name) {
    state.BeginClass<E>(name, LuaInterface::LuaState::kRootClassName);
    Constructor<E>(state);
    Custom<"AddListener", &AddListenerBody<E>>(state);
    Custom<"RemoveListener", &RemoveListenerBody<E>>(state);
    Custom<"RemoveAllListeners", &RemoveAllListenersBody<E>>(state);
    Custom<"Invoke", &InvokeBody<E, A...>>(state);
    state.EndClass();
}

} // namespace EventClassDetail

using EventClassDetail::EventClass;

} // namespace LuaFramework::Bindings

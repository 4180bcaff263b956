#pragma once
// The per-type operations behind the shared delegate metatable (see
// LuaDelegatePush.h for what scripts see). Included by LuaDelegatePush.h.

#include "luart/LuaDelegatePush.h"
#include "luart/LuaDelegateRemove.h"
#include "luart/LuaDelegateStack.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace LuaInterface::detail {

template <class D, class Sig = LuaDelegateSignature<D>>
struct DelegateOpsImpl;

template <class D, class R, class... A>
struct DelegateOpsImpl<D, R(A...)> {
    using Base = System::Delegate<R(A...)>;

    static const D& At(const void* raw) { return *static_cast<const D*>(raw); }

    template <size_t... I>
    static int CallWith(lua_State* L, const D& d, std::index_sequence<I...>) {
        // Braced initialisation reads the arguments left to right.
        std::tuple<std::decay_t<A>...> args{LuaCheck<std::decay_t<A>>(L, static_cast<int>(I) + 2)...};
        // The entries in order, as Invoke does, without its copy of the list:
        // the box's delegate is never reassigned.
        const auto& entries = static_cast<const Base&>(d).Entries();
        if (entries.empty()) throw System::NullReferenceException("the delegate is null (no entries to call)");
        const size_t last = entries.size() - 1;
        for (size_t i = 0; i < last; ++i) entries[i].call(std::get<I>(args)...);
        if constexpr (std::is_void_v<R>) {
            entries[last].call(std::get<I>(args)...);
            return 0;
        } else {
            const std::decay_t<R> result = entries[last].call(std::get<I>(args)...);
            LuaPush(L, result);
            return 1;
        }
    }
    static int Call(lua_State* L, const void* raw) {
        // The box stays on the stack (argument 1) for the whole call, so its
        // delegate cannot go away meanwhile; no copy.
        return CallWith(L, At(raw), std::index_sequence_for<A...>{});
    }

    static void PushResult(lua_State* L, const Base& result) { LuaPush(L, MakeLuaDelegate<D>(result)); }

    static int Add(lua_State* L, int delegateIdx, int otherIdx) {
        const D self = *LuaToDelegate<D>(L, delegateIdx);
        switch (lua_type(L, otherIdx)) {
        case LUA_TNIL:
            lua_pushvalue(L, delegateIdx);
            return 1;
        case LUA_TFUNCTION: {
            // Made through D's creation slot, appended whichever side it was on.
            const D added = LuaCheck<D>(L, otherIdx);
            PushResult(L, LuaRehold<R(A...)>(self) + added);
            return 1;
        }
        default:
            break;
        }
        if (const D* other = LuaToDelegate<D>(L, otherIdx)) {
            const Base left = LuaRehold<R(A...)>(delegateIdx < otherIdx ? self : *other);
            const Base right = LuaRehold<R(A...)>(delegateIdx < otherIdx ? *other : self);
            PushResult(L, left + right);
            return 1;
        }
        if (IsDelegateBox(L, otherIdx)) ThrowDelegateTypeMismatch();
        ThrowTypeError(L, otherIdx, "function");
    }

    static int Sub(lua_State* L) {
        const D self = *LuaToDelegate<D>(L, 1);
        Base result;
        switch (lua_type(L, 2)) {
        case LUA_TNIL:
            lua_pushvalue(L, 1);
            return 1;
        case LUA_TFUNCTION: {
            LuaState* state = LuaState::Get(L);
            if (!state) throw System::InvalidOperationException("delegate - function: no LuaState for this lua_State");
            result = LuaRemoveDelegate<R(A...)>(self, state->ToLuaFunction(2));
            break;
        }
        default:
            if (const D* other = LuaToDelegate<D>(L, 2)) {
                result = LuaRemoveDelegate<R(A...)>(self, *other);
                break;
            }
            if (IsDelegateBox(L, 2)) ThrowDelegateTypeMismatch();
            ThrowTypeError(L, 2, "function");
        }
        // Nothing removed: the same delegate, so the same userdata.
        if (result.Count() == self.Count()) {
            lua_pushvalue(L, 1);
            return 1;
        }
        PushResult(L, LuaRehold(result));
        return 1;
    }

    static bool Equal(const void* a, const void* b) {
        return static_cast<const Base&>(At(a)) == static_cast<const Base&>(At(b));
    }
    static void Release(const void* raw) { ReleaseLuaEntries(static_cast<const Base&>(At(raw))); }

    static constexpr DelegateOps kOps{&Call, &Add, &Sub, &Equal, &Release};
};

template <class D>
const DelegateOps* DelegateOpsOf() noexcept {
    return &DelegateOpsImpl<D>::kOps;
}

} // namespace LuaInterface::detail

#pragma once
// The stack trait of every delegate type D, for bound members once a form
// is chosen. Check: nil gives a missing delegate (not the default one), a
// Lua function is made into a D through D's creation slot (or the creator
// itself before Register has run), a bridge userdata gives its D (a gone
// one gives a missing delegate), anything else is a type error. Is is the
// delegate-type check and Push the push of a delegate, each through D's
// per-type slot when it is filled.

#include "luart/LuaDelegateSlots.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <type_traits>

namespace LuaInterface {

template <class D>
struct LuaStackTraits<D, std::enable_if_t<IsLuaDelegateType<D>::value>> {
    // Through the per-type slots once Register filled them.
    static void Push(lua_State* L, const D& value) {
        const auto& push = LuaDelegateSlots<D>::Push();
        if (push) push(L, &value);
        else LuaPushDelegate<D>(L, &value);
    }
    static bool Is(lua_State* L, int idx) {
        const auto& check = LuaDelegateSlots<D>::Check();
        return check ? check(L, idx) : LuaCheckDelegateType<D>(L, idx);
    }
    static D Check(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
        case LUA_TNIL:
            return D{};
        case LUA_TFUNCTION: {
            LuaState* state = LuaState::Get(L);
            if (!state) throw System::InvalidOperationException("delegate from a Lua function: no LuaState for this lua_State");
            const auto& create = LuaDelegateSlots<D>::Create();
            const auto fn = state->ToLuaFunction(idx);
            return create ? create(*state, fn, nullptr) : LuaCreateDelegate<D>(*state, fn);
        }
        case LUA_TUSERDATA:
            if (const D* held = LuaToDelegate<D>(L, idx)) return *held;
            // A userdata whose object is gone reads as missing.
            if (LuaCheckDelegateType<D>(L, idx)) return D{};
            break;
        default:
            break;
        }
        detail::ThrowTypeError(L, idx, kExpected);
    }

private:
    static constexpr const char* kExpected = "delegate";
};

} // namespace LuaInterface

#pragma once
// Calling a Lua function from a typed callback: begin, push each argument by
// its kind, call, read the first result, end. The stack is back where it was
// on success and on failure alike. Every failure after the function was
// found (a Lua error, a released function, a result of the wrong kind, a
// failed push) reaches the caller as LuaException.
//
// Numeric results are read as a Lua number and converted after the call
// ended, with the pinned rules of LuaNumber.h (uint -1 gives 4294967295, a
// char is the low 16 bits of the int32). A value-class result (a rectangle)
// is read as an object, nil as none; no object fails with
// System::NullReferenceException once the call has ended.

#include "luart/LuaException.h"
#include "luart/LuaFunction.h"
#include "luart/LuaNumber.h"
#include "luart/LuaTable.h"

#include "kiln/base/Exceptions.h"

#include <cstdint>
#include <type_traits>

namespace LuaInterface {

namespace detail {

// Results that go through a plain Lua number and a conversion afterwards.
template <class R>
inline constexpr bool kIsNumberResult =
    std::is_arithmetic_v<R> && !std::is_same_v<R, bool> && (std::is_floating_point_v<R> || sizeof(R) <= 4);

template <class R>
R ConvertNumberResult(double value) noexcept {
    if constexpr (std::is_same_v<R, float>) return LuaToFloat(value);
    else if constexpr (std::is_floating_point_v<R>) return static_cast<R>(value);
    else if constexpr (std::is_same_v<R, char16_t>) return LuaToChar(value);
    else if constexpr (std::is_same_v<R, uint32_t>) return LuaToUInt32(value);
    else return static_cast<R>(LuaToInt32(value));
}

// A held reference as an argument: its value, nil when missing or released.
struct RefArgument {
    const LuaBaseRef* Ref = nullptr;
};

[[noreturn]] inline void RethrowAsLuaException(const System::Exception& e) { throw LuaException(e.Message()); }

// The null-value error of a value-class result; not turned into a
// LuaException (the call itself succeeded).
[[noreturn]] inline void ThrowMissingResult(const std::type_info& type) {
    throw System::NullReferenceException("the Lua function returned no " +
                                         KilnEngine::detail::ReadableTypeNameOf(type) + " value");
}

} // namespace detail

template <>
struct LuaStackTraits<detail::RefArgument> {
    static void Push(lua_State* L, const detail::RefArgument& arg) {
        if (arg.Ref) arg.Ref->Push(L);
        else lua_pushnil(L);
    }
};

// Runs fn (with self first when withSelf; a missing or released self table
// arrives as nil) on args and returns its first result as R.
template <class R, class... A>
R CallLuaFunction(LuaFunction& fn, bool withSelf, const LuaTable* self, const A&... args) {
    if constexpr (std::is_void_v<R> && sizeof...(A) == 0) {
        // Nothing to push or read: the one-step call.
        if (!withSelf) {
            try {
                fn.Call();
                return;
            } catch (const LuaException&) {
                throw;
            } catch (const System::Exception& e) {
                detail::RethrowAsLuaException(e);
            }
        }
    }
    try {
        fn.BeginPCall();
    } catch (const LuaException&) {
        throw;
    } catch (const System::Exception& e) {
        detail::RethrowAsLuaException(e);
    }
    // From here on every failing step of LuaFunction has already ended the
    // call, so the handlers below must not end it again (that would close an
    // outer call open through the same function).
    [[maybe_unused]] std::shared_ptr<R> held;
    try {
        if (withSelf) fn.Push(detail::RefArgument{self});
        (fn.Push(args), ...);
        fn.PCall();
        if constexpr (std::is_void_v<R>) {
            fn.EndPCall();
        } else if constexpr (detail::kIsNumberResult<R>) {
            const double value = fn.CheckValue<double>();
            fn.EndPCall();
            return detail::ConvertNumberResult<R>(value);
        } else if constexpr (LuaIsValueClass<R>::value) {
            held = fn.CheckValue<std::shared_ptr<R>>();
            fn.EndPCall();
        } else {
            R value = fn.CheckValue<R>();
            fn.EndPCall();
            return value;
        }
    } catch (const LuaException&) {
        throw;
    } catch (const System::Exception& e) {
        detail::RethrowAsLuaException(e);
    }
    if constexpr (LuaIsValueClass<R>::value) {
        if (!held) detail::ThrowMissingResult(typeid(R));
        return *held;
    }
}

} // namespace LuaInterface

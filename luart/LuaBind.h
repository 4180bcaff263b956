#pragma once
// A bound free function: static methods and extension methods (whose first
// parameter is the extended object, so `obj:SetGray(true)` passes it as
// argument 1). One form: the count is checked, each argument goes through
// its strict reader in order, and the result (if any) is pushed.
//
//   state.RegFunction("SetGray", LuaBound<&GameKits::SetGray>);

#include "luart/LuaMemberGuard.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace LuaInterface {

namespace detail {
template <class F>
struct FreeFunction;
template <class R, class... A>
struct FreeFunction<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr int Arity = static_cast<int>(sizeof...(A));
};

template <auto Fn, size_t... I>
int CallBound(lua_State* L, std::index_sequence<I...>) {
    using Traits = FreeFunction<decltype(Fn)>;
    // Braced initialisation reads the arguments left to right.
    typename Traits::Args args{LuaCheck<std::tuple_element_t<I, typename Traits::Args>>(L, static_cast<int>(I) + 1)...};
    if constexpr (std::is_void_v<typename Traits::Result>) {
        std::apply(Fn, std::move(args));
        return 0;
    } else {
        LuaPush(L, std::apply(Fn, std::move(args)));
        return 1;
    }
}
} // namespace detail

// The unguarded body, for use as a LuaForm's Call.
template <auto Fn>
int LuaBind(lua_State* L) {
    using Traits = detail::FreeFunction<decltype(Fn)>;
    LuaCheckArgCount(L, Traits::Arity);
    return detail::CallBound<Fn>(L, std::make_index_sequence<Traits::Arity>{});
}

// The registrable function.
template <auto Fn>
int LuaBound(lua_State* L) {
    return LuaMember<LuaBind<Fn>>(L);
}

} // namespace LuaInterface

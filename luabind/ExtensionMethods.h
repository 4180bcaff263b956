#pragma once
// Extension operations as methods: a static function whose first parameter
// is the extended object (T&) is called as obj:Name(...), and a static
// function as Class.Name(...). Non-const references to numbers and texts are
// out parameters: the script passes a placeholder for each, and their values
// come back after the result, in order.
//
//   ExtensionForm<&Ops::GetPosition3>      t:GetPosition(nil, nil, nil) -> x, y, z
//
// A nil or destroyed object is "<Class>: no object (nil or destroyed)".

#include "luabind/BindingSupport.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace LuaFramework::Bindings {

namespace detail {

template <class P>
inline constexpr bool kIsOut =
    std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> &&
    (std::is_arithmetic_v<std::remove_reference_t<P>> || std::is_same_v<std::remove_cvref_t<P>, std::string>);

template <class P>
struct ExtArg {
    using Storage = typename Reader<P>::Storage;
    static Storage Read(lua_State* L, int idx) { return Reader<P>::Read(L, idx); }
    static bool Is(lua_State* L, int idx) { return Reader<P>::Is(L, idx); }
};
template <class P>
    requires kIsOut<P>
struct ExtArg<P> {
    using Storage = std::remove_reference_t<P>;
    static Storage Read(lua_State*, int) { return {}; }
    static bool Is(lua_State*, int) { return true; }
};

// Reads the arguments of A... from `first` on (out parameters take only a
// placeholder), calls `call` with them, pushes the result and the outs.
template <class R, class... A, class Call, size_t... I>
int CallWithOuts(lua_State* L, [[maybe_unused]] int first, Call&& call, std::index_sequence<I...>) {
    // Braced initialisation reads left to right.
    std::tuple<typename ExtArg<A>::Storage...> args{ExtArg<A>::Read(L, first + static_cast<int>(I))...};
    int pushed = 0;
    if constexpr (std::is_void_v<R>) {
        call(std::get<I>(args)...);
    } else {
        PushValue(L, call(std::get<I>(args)...));
        pushed = 1;
    }
    auto pushOut = [&]<size_t J>() {
        if constexpr (kIsOut<std::tuple_element_t<J, std::tuple<A...>>>) {
            LuaInterface::LuaPush(L, std::get<J>(args));
            ++pushed;
        }
    };
    (pushOut.template operator()<I>(), ...);
    (void)pushOut;
    return pushed;
}

template <class... A, size_t... I>
bool ArgsAcceptedFrom([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
    return (ExtArg<A>::Is(L, first + static_cast<int>(I)) && ...);
}

// An extension: the object at position 1.
template <auto Fn>
struct Extension;
template <class T, class R, class... A, R (*Fn)(T&, A...)>
struct Extension<Fn> {
    static constexpr int kCount = static_cast<int>(sizeof...(A)) + 1;
    static int Body(lua_State* L) {
        LuaInterface::LuaCheckArgCount(L, kCount);
        T& self = Self<T>(L);
        return CallWithOuts<R, A...>(
            L, 2, [&](auto&... a) -> R { return Fn(self, a...); }, std::index_sequence_for<A...>{});
    }
    static bool Accepts(lua_State* L) { return ArgsAcceptedFrom<A...>(L, 2, std::index_sequence_for<A...>{}); }
};

// A static function with out parameters: arguments from position 1.
template <auto Fn>
struct StaticOut;
template <class R, class... A, R (*Fn)(A...)>
struct StaticOut<Fn> {
    static constexpr int kCount = static_cast<int>(sizeof...(A));
    static int Body(lua_State* L) {
        LuaInterface::LuaCheckArgCount(L, kCount);
        return CallWithOuts<R, A...>(
            L, 1, [](auto&... a) -> R { return Fn(a...); }, std::index_sequence_for<A...>{});
    }
    static bool Accepts(lua_State* L) { return ArgsAcceptedFrom<A...>(L, 1, std::index_sequence_for<A...>{}); }
};

} // namespace detail

template <auto Fn>
struct StaticOutForm {
    static constexpr LuaForm kForm{detail::StaticOut<Fn>::kCount, detail::StaticOut<Fn>::kCount,
                                   &detail::StaticOut<Fn>::Accepts, &detail::StaticOut<Fn>::Body};
};
template <LuaName Name, auto Fn>
void StaticWithOut(LuaInterface::LuaState& state) {
    state.RegFunction(Name.c_str(), LuaInterface::LuaMember<detail::StaticOut<Fn>::Body>);
}

template <auto Fn>
int ExtensionBody(lua_State* L) {
    return detail::Extension<Fn>::Body(L);
}

template <auto Fn>
struct ExtensionForm {
    static constexpr LuaForm kForm{detail::Extension<Fn>::kCount, detail::Extension<Fn>::kCount,
                                   &detail::Extension<Fn>::Accepts, &detail::Extension<Fn>::Body};
};

template <LuaName Name, auto Fn>
void Extension(LuaInterface::LuaState& state) {
    state.RegFunction(Name.c_str(), LuaInterface::LuaMember<ExtensionBody<Fn>>);
}

} // namespace LuaFramework::Bindings

/*
 * Turns a member pointer known at compile time into a MethodInfo that works on boxes.
 * MemberFunction splits the pointer's type into class, result and parameters, BindMember records
 * their descriptors, and InvokeMember unboxes, calls and boxes the result. Each parameter type and
 * non-void result type therefore needs a descriptor trait.
 */
#pragma once
// Dispatch-table entries from member functions:
//
//   MethodOf<&IPushListener::onRespond>("onRespond")
//
// gives the operation with the declared types of its parameters and result
// (references and const dropped) and an invoker that reads the target as a
// std::shared_ptr<C> and each argument as its declared type.

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/types/Boxed.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

namespace Wendal::Cross::Api {

namespace Detail {

template <class M>
struct MemberFunction;

template <class C, class R, class... P>
struct MemberFunction<R (C::*)(P...)> {
    using Class = C;
    using Result = R;
    // A parameter pack cannot be a member alias by itself, so the caller names the template that
    // receives it; MethodOf passes ParameterList.
    template <template <class...> class List>
    using Parameters = List<P...>;
};
template <class C, class R, class... P>
struct MemberFunction<R (C::*)(P...) const> : MemberFunction<R (C::*)(P...)> {};

template <class... P>
struct ParameterList {};

template <auto M, class C, class R, class... P, size_t... I>
Boxed InvokeMember(const Boxed& target, std::span<const Boxed> arguments, std::index_sequence<I...>) {
    std::shared_ptr<C> self = target.As<std::shared_ptr<C>>();
    // Only a null target gets here with an empty pointer; a target of an unrelated type has
    // already thrown InvalidCastException in As.
    if (!self) throw System::NullReferenceException("Object reference not set to an instance of an object.");
    // Checked before arguments[I] indexes the span. Surplus arguments are ignored: with one
    // parameter, two arguments pass and none throws.
    if (arguments.size() < sizeof...(P)) {
        throw System::ArgumentOutOfRangeException("the call needs " + std::to_string(sizeof...(P)) +
                                                  " arguments, got " + std::to_string(arguments.size()));
    }
    // All arguments are converted before the call starts, so a failed conversion leaves the method
    // uncalled.
    if constexpr (std::is_void_v<R>) {
        ((*self).*M)(arguments[I].template As<std::remove_cvref_t<P>>()...);
        return {};
    } else {
        return Boxed::Of<std::remove_cvref_t<R>>(((*self).*M)(arguments[I].template As<std::remove_cvref_t<P>>()...));
    }
}

template <auto M, class C, class R, class... P>
MethodInfo BindMember(std::string name, ParameterList<P...>) {
    MethodInfo info;
    info.Name = std::move(name);
    info.Parameters = {TypeOf<std::remove_cvref_t<P>>()...};
    if constexpr (!std::is_void_v<R>) info.ReturnType = TypeOf<std::remove_cvref_t<R>>();
    info.Invoke = [](const Boxed& target, std::span<const Boxed> arguments) {
        return InvokeMember<M, C, R, P...>(target, arguments, std::index_sequence_for<P...>{});
    };
    return info;
}

} // namespace Detail

template <auto M>
MethodInfo MethodOf(std::string name) {
    using Traits = Detail::MemberFunction<decltype(M)>;
    return Detail::BindMember<M, typename Traits::Class, typename Traits::Result>(
        std::move(name), typename Traits::template Parameters<Detail::ParameterList>{});
}

} // namespace Wendal::Cross::Api

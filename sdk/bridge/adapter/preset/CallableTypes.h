/*
 * Gives callables run-time descriptions, so that code holding only a Type and Boxed values can
 * call one, implement one or close a wrapper over its arguments. The TypeTraits specialisations
 * fill the descriptor parts from the name tables, the arity tags and the Detail helpers.
 * CallableMethods leads from boxed arguments to a typed call, and ImplementCallable leads from a
 * typed call back to boxed arguments. Action tags count the arguments alone, while Func tags also
 * count the result.
 */
#pragma once
// Descriptors of the callables and of their bridge wrappers.
//
// System::Action<A...> is "System.Action" (no arguments) or a closed
// "System.Action`n"; System::Func<R, A...> a closed "System.Func`n" with the
// result as its last argument. Each has one operation, "Invoke", and can be
// made from erased parts. Describing a callable also describes its wrappers
// (EngineAction, ProxyAction or ProxyFunc of the same arguments), so the
// adapter's converters find them closed over those arguments.

#include "kiln/base/Delegate.h"
#include "sdk/bridge/adapter/preset/EngineAction.h"
#include "sdk/bridge/adapter/preset/IProxyAction.h"
#include "sdk/bridge/adapter/preset/IProxyFunc.h"
#include "sdk/bridge/adapter/preset/ProxyAction.h"
#include "sdk/bridge/adapter/preset/ProxyFunc.h"
#include "sdk/bridge/impl/ProxyClassType.h"
#include "sdk/bridge/types/MethodOf.h"
#include "sdk/bridge/types/TypeOf.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

namespace Brenn::Adapter::Preset::Definitions {

// The name tables here and the definition tables of the converters are sized for this limit, so
// raising it means extending them all.
inline constexpr size_t MaxCallableArguments = 4;

// The index is the number of generic arguments, which is also the number after the backquote.
inline constexpr const char* ActionNames[] = {"System.Action", "System.Action`1", "System.Action`2", "System.Action`3",
                                              "System.Action`4"};
// Slot 0 is only a filler that keeps index and arity equal: a Func has at least its result as a
// generic argument.
inline constexpr const char* FuncNames[] = {"", "System.Func`1", "System.Func`2", "System.Func`3", "System.Func`4",
                                            "System.Func`5"};
inline constexpr const char* EngineActionNames[] = {
    "Brenn.Adapter.Preset.EngineAction", "Brenn.Adapter.Preset.EngineAction`1", "Brenn.Adapter.Preset.EngineAction`2",
    "Brenn.Adapter.Preset.EngineAction`3", "Brenn.Adapter.Preset.EngineAction`4"};
inline constexpr const char* ProxyActionNames[] = {
    "Brenn.Adapter.Preset.ProxyAction", "Brenn.Adapter.Preset.ProxyAction`1", "Brenn.Adapter.Preset.ProxyAction`2",
    "Brenn.Adapter.Preset.ProxyAction`3", "Brenn.Adapter.Preset.ProxyAction`4"};
// Slot 0 is a filler here too, since the result counts as an argument.
inline constexpr const char* ProxyFuncNames[] = {
    "", "Brenn.Adapter.Preset.ProxyFunc`1", "Brenn.Adapter.Preset.ProxyFunc`2", "Brenn.Adapter.Preset.ProxyFunc`3",
    "Brenn.Adapter.Preset.ProxyFunc`4", "Brenn.Adapter.Preset.ProxyFunc`5"};

// The generic definition of arity N of a family, named from its table.
template <const auto& Names, size_t N>
struct Arity {
    static constexpr const char* Name = Names[N];
};

// The name table is part of the template argument, so tags of equal arity from different families
// are different types: Action<1> is not EngineAction<1>.
template <size_t N>
using Action = Arity<ActionNames, N>;
template <size_t N>
using Func = Arity<FuncNames, N>;
template <size_t N>
using EngineAction = Arity<EngineActionNames, N>;
template <size_t N>
using ProxyAction = Arity<ProxyActionNames, N>;
template <size_t N>
using ProxyFunc = Arity<ProxyFuncNames, N>;

} // namespace Brenn::Adapter::Preset::Definitions

namespace Wendal::Cross::Api {

namespace Detail {

// "Name`n[A,B]" of a closed generic type; the plain name without arguments.
inline std::string ClosedName(const char* definition, std::span<const Type> arguments) {
    if (arguments.empty()) return definition;
    return std::string(definition) + "[" + DescribeTypes(arguments) + "]";
}

// Fills the identity of a type that may or may not be generic. Without arguments only the plain
// name is set, and Definition and Arguments keep their defaults.
template <class Tag, class... A>
void SetGeneric(TypeDescriptor::Parts& parts, std::string plainName) {
    if constexpr (sizeof...(A) == 0) {
        parts.Name = std::move(plainName);
    } else {
        parts.Definition = DefinitionOf<Tag>();
        parts.Arguments = {TypeOf<A>()...};
        // Reads the arguments stored on the line before, so the order matters.
        parts.Name = ClosedName(Tag::Name, parts.Arguments);
    }
}

// Unboxes the arguments by position and calls the delegate. Surplus arguments are ignored and too
// few throw: a callable of two arguments given three uses the first two, and given one it raises
// ArgumentOutOfRangeException. A void call returns an empty Boxed.
template <class R, class... A, size_t... I>
Boxed InvokeCallable(const Boxed& target, std::span<const Boxed> arguments, std::index_sequence<I...>) {
    auto callable = target.As<System::Delegate<R(A...)>>();
    if (!callable) throw System::NullReferenceException("Object reference not set to an instance of an object.");
    // Checked before the call because indexing a span is not bounds-checked.
    if (arguments.size() < sizeof...(A)) {
        throw System::ArgumentOutOfRangeException("the callable needs " + std::to_string(sizeof...(A)) + " arguments");
    }
    if constexpr (std::is_void_v<R>) {
        callable(arguments[I].template As<A>()...);
        return {};
    } else {
        return Boxed::Of<R>(callable(arguments[I].template As<A>()...));
    }
}

template <class R, class... A>
std::vector<MethodInfo> CallableMethods() {
    MethodInfo invoke;
    invoke.Name = "Invoke";
    invoke.Parameters = {TypeOf<A>()...};
    // For a void callable ReturnType keeps its default value.
    if constexpr (!std::is_void_v<R>) invoke.ReturnType = TypeOf<R>();
    // Captures nothing; the callable arrives as the target on each call, so one MethodInfo serves
    // all callables of this signature.
    invoke.Invoke = [](const Boxed& target, std::span<const Boxed> arguments) {
        return InvokeCallable<R, A...>(target, arguments, std::index_sequence_for<A...>{});
    };
    return {std::move(invoke)};
}

// The reverse of InvokeCallable: makes a delegate that boxes its arguments and passes them to the
// receiver under the name "Invoke". The delegate holds the receiver by shared pointer, so the
// receiver lives at least as long as the delegate does.
template <class R, class... A>
Boxed ImplementCallable(std::shared_ptr<IErasedReceiver> receiver) {
    using D = System::Delegate<R(A...)>;
    return Boxed::Of<D>(D([receiver](A... a) -> R {
        // A braced list is evaluated from left to right, so the boxes stand in parameter order.
        // Without parameters the array is empty.
        std::array<Boxed, sizeof...(A)> arguments = {Boxed::Of<A>(std::move(a))...};
        if constexpr (std::is_void_v<R>) {
            receiver->Receive("Invoke", arguments);
        } else {
            return receiver->Receive("Invoke", arguments).template As<R>();
        }
    }));
}

// The base list of a class with one described base. The cast unboxes the pointer to C and boxes it
// again as a pointer to To; both share ownership of the same object.
template <class C, class To>
std::vector<BaseCast> SingleBase() {
    return {BaseCast{TypeOf<std::shared_ptr<To>>(), [](const Boxed& value) {
                         return Boxed::Of<std::shared_ptr<To>>(value.As<std::shared_ptr<C>>());
                     }}};
}

} // namespace Detail

// Describes a callable as an Action when R is void and as a Func otherwise. It holds for every
// delegate signature up to the limit, so a new combination of arguments needs no code here.
template <class R, class... A>
struct TypeTraits<System::Delegate<R(A...)>> {
    // Stops a longer signature at compile time, before the arity tags would index past the end of
    // the name tables.
    static_assert(sizeof...(A) <= Brenn::Adapter::Preset::Definitions::MaxCallableArguments,
                  "the bridge carries callables of at most 4 arguments");

    static TypeDescriptor::Parts Describe() {
        namespace Defs = Brenn::Adapter::Preset::Definitions;
        namespace Preset = Brenn::Adapter::Preset;
        TypeDescriptor::Parts parts;
        if constexpr (std::is_void_v<R>) {
            Detail::SetGeneric<Defs::Action<sizeof...(A)>, A...>(parts, "System.Action");
            // The results are dropped on purpose. The converters close wrappers from run-time
            // types and cannot instantiate a template, so the wrapper types for these arguments
            // have to be instantiated here.
            TypeOf<std::shared_ptr<Preset::EngineAction<A...>>>();
            TypeOf<std::shared_ptr<Preset::ProxyAction<A...>>>();
        } else {
            parts.Definition = DefinitionOf<Defs::Func<sizeof...(A) + 1>>();
            // The result goes last: a delegate bool(int, int) gets the definition System.Func`3
            // and the arguments int, int, bool.
            parts.Arguments = {TypeOf<A>()..., TypeOf<R>()};
            parts.Name = Detail::ClosedName(Defs::Func<sizeof...(A) + 1>::Name, parts.Arguments);
            TypeOf<std::shared_ptr<Preset::ProxyFuncOf<R(A...)>>>();
        }
        parts.TypeFlags = TypeDescriptor::Callable;
        // Methods and Implement are stored as functions, so describing the type does not yet build
        // its method list.
        parts.Methods = &Detail::CallableMethods<R, A...>;
        parts.Implement = &Detail::ImplementCallable<R, A...>;
        return parts;
    }
};

template <class... T>
struct TypeTraits<std::shared_ptr<Brenn::Adapter::Preset::IEngineAction<T...>>> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        const std::string name = "Brenn.Adapter.Preset.IEngineAction";
        // The name is put together by hand because this interface gets no generic definition. Two
        // arguments give the ending `2 followed by both type names in brackets.
        parts.Name = sizeof...(T) == 0 ? name : name + "`" + std::to_string(sizeof...(T)) + "[" +
                                                    DescribeTypes(std::array<Type, sizeof...(T)>{TypeOf<T>()...}) + "]";
        parts.TypeFlags = TypeDescriptor::Interface;
        parts.Methods = [] {
            return std::vector<MethodInfo>{MethodOf<&Brenn::Adapter::Preset::IEngineAction<T...>::call>("call")};
        };
        return parts;
    }
};

template <class... T>
struct TypeTraits<std::shared_ptr<Brenn::Adapter::Preset::EngineAction<T...>>> {
    static TypeDescriptor::Parts Describe() {
        namespace Preset = Brenn::Adapter::Preset;
        TypeDescriptor::Parts parts;
        Detail::SetGeneric<Preset::Definitions::EngineAction<sizeof...(T)>, T...>(parts, Preset::Definitions::EngineAction<0>::Name);
        // A callback with arguments is registered under this class and not under the interface, so
        // "call" has to be listed here as well.
        parts.Methods = [] { return std::vector<MethodInfo>{MethodOf<&Preset::IEngineAction<T...>::call>("call")}; };
        parts.Bases = &Detail::SingleBase<Preset::EngineAction<T...>, Preset::IEngineAction<T...>>;
        // Lets the converter make the wrapper without knowing T: the first boxed value must hold
        // the matching Action, further ones are ignored, and an empty span throws.
        parts.Construct = [](std::span<const Boxed> arguments) {
            if (arguments.empty()) throw System::ArgumentException("EngineAction takes the callback");
            return Boxed::Of<std::shared_ptr<Preset::EngineAction<T...>>>(
                std::make_shared<Preset::EngineAction<T...>>(arguments[0].As<System::Action<T...>>()));
        };
        return parts;
    }
};

// Not generic, so the converter can treat proxies of any argument list alike through this one
// type.
template <>
struct TypeTraits<std::shared_ptr<Brenn::Adapter::Preset::IProxyAction>> {
    static TypeDescriptor::Parts Describe() { return InterfaceParts("Brenn.Adapter.Preset.IProxyAction"); }
};

template <>
struct TypeTraits<std::shared_ptr<Brenn::Adapter::Preset::IProxyFunc>> {
    static TypeDescriptor::Parts Describe() { return InterfaceParts("Brenn.Adapter.Preset.IProxyFunc"); }
};

template <class... T>
struct TypeTraits<std::shared_ptr<Brenn::Adapter::Preset::ProxyAction<T...>>> {
    static TypeDescriptor::Parts Describe() {
        namespace Preset = Brenn::Adapter::Preset;
        // The empty name is a placeholder that SetGeneric replaces on the next line, with the
        // plain name or the closed one.
        auto parts = Impl::ProxyClassParts<Preset::ProxyAction<T...>, Preset::IProxyAction>("");
        Detail::SetGeneric<Preset::Definitions::ProxyAction<sizeof...(T)>, T...>(parts, Preset::Definitions::ProxyAction<0>::Name);
        return parts;
    }
};

template <class R, class... A>
struct TypeTraits<std::shared_ptr<Brenn::Adapter::Preset::ProxyFuncOf<R(A...)>>> {
    static TypeDescriptor::Parts Describe() {
        namespace Preset = Brenn::Adapter::Preset;
        using Tag = Preset::Definitions::ProxyFunc<sizeof...(A) + 1>;
        // The same placeholder name, filled in below. SetGeneric is not used because the result
        // has to be added after the arguments, and with it there is always a definition to set.
        auto parts = Impl::ProxyClassParts<Preset::ProxyFuncOf<R(A...)>, Preset::IProxyFunc>("");
        parts.Definition = DefinitionOf<Tag>();
        parts.Arguments = {TypeOf<A>()..., TypeOf<R>()};
        parts.Name = Detail::ClosedName(Tag::Name, parts.Arguments);
        return parts;
    }
};

} // namespace Wendal::Cross::Api

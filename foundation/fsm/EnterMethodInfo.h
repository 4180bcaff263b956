#pragma once
// FSMing::EnterMethodInfo: a state class's entry operation, found once per
// class from the member function named Enter that the class itself declares
// (one, not overloaded, not inherited; any return type; by-value, const&,
// & or && parameters). Its parameter types are what a checked move compares
// the arguments with; Invoke passes the arguments without that check, as an
// unchecked move does, and only refuses what it cannot pass.

#include "foundation/fsm/Arguments.h"
#include "foundation/fsm/Type.h"

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace FSMing {

namespace detail {

template <class... P>
struct ParameterList {};

template <class Ptr>
struct MemberFunction {
    static constexpr bool Valid = false;
};
template <class R, class C, class... P>
struct MemberFunction<R (C::*)(P...)> {
    static constexpr bool Valid = true;
    using Class = C;
    using Parameters = ParameterList<P...>;
};
template <class R, class C, class... P>
struct MemberFunction<R (C::*)(P...) const> : MemberFunction<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct MemberFunction<R (C::*)(P...) noexcept> : MemberFunction<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct MemberFunction<R (C::*)(P...) const noexcept> : MemberFunction<R (C::*)(P...)> {};

// Whether Ptr is a member function pointer of class T itself.
template <class Ptr, class T>
constexpr bool IsOwnMemberFunction() {
    if constexpr (MemberFunction<Ptr>::Valid) {
        return std::is_same_v<typename MemberFunction<Ptr>::Class, T>;
    } else {
        return false;
    }
}

} // namespace detail

class EnterMethodInfo {
public:
    using Invoker = std::function<void(const EnterMethodInfo& method, IState& target, Arguments& args)>;

    EnterMethodInfo(const Type& declaringType, std::vector<const Type*> parameterTypes, Invoker invoke);

    static constexpr const char* Name() noexcept { return "Enter"; }
    const Type& DeclaringType() const noexcept { return *m_DeclaringType; }
    const std::vector<const Type*>& ParameterTypes() const noexcept { return m_ParameterTypes; }

    // Calls Enter on the target with the arguments. A null argument passes
    // a default value (null for pointers); throws System::ArgumentException
    // for a wrong count or an argument of another type, before Enter runs.
    void Invoke(IState& target, Arguments& args) const { m_Invoke(*this, target, args); }

    // The entry operation of state class T from its own Enter.
    template <class T, class Ptr>
    static EnterMethodInfo From(Ptr enter) {
        return FromList<T>(enter, typename detail::MemberFunction<Ptr>::Parameters{});
    }

    // Errors of Invoke (shared by every instantiation).
    [[noreturn]] void ThrowCountMismatch(size_t given) const;
    [[noreturn]] void ThrowTypeMismatch(size_t index, const std::any& given) const;
    [[noreturn]] static void ThrowNotTheDeclaringType(const EnterMethodInfo& method, const IState& target);

private:
    template <class D>
    static D* Slot(const EnterMethodInfo& method, Arguments& args, size_t index) {
        std::any& slot = args[index];
        if (!slot.has_value()) {
            if constexpr (std::is_default_constructible_v<D> && std::is_copy_constructible_v<D>) {
                slot.emplace<D>();
            } else {
                method.ThrowTypeMismatch(index, slot);
            }
        }
        D* value = std::any_cast<D>(&slot);
        if (value == nullptr) method.ThrowTypeMismatch(index, slot);
        return value;
    }

    template <class T, class Ptr, class... P, size_t... I>
    static void Call(const EnterMethodInfo& method, T& self, Ptr enter, Arguments& args, std::index_sequence<I...>) {
        // Braced lists evaluate left to right: the first bad argument is the one reported.
        std::tuple<std::remove_cvref_t<P>*...> values{Slot<std::remove_cvref_t<P>>(method, args, I)...};
        (void)values;
        (self.*enter)(std::forward<P>(*std::get<I>(values))...);
    }

    template <class T, class Ptr, class... P>
    static EnterMethodInfo FromList(Ptr enter, detail::ParameterList<P...>) {
        static_assert((std::is_copy_constructible_v<std::remove_cvref_t<P>> && ...),
                      "Enter parameters must be copyable types (arguments travel in std::any)");
        std::vector<const Type*> parameters{&TypeOf<std::remove_cvref_t<P>>()...};
        Invoker invoke = [enter](const EnterMethodInfo& method, IState& target, Arguments& args) {
            T* self = dynamic_cast<T*>(&target);
            if (self == nullptr) ThrowNotTheDeclaringType(method, target);
            if (args.size() != sizeof...(P)) method.ThrowCountMismatch(args.size());
            Call<T, Ptr, P...>(method, *self, enter, args, std::index_sequence_for<P...>{});
        };
        return EnterMethodInfo(TypeOf<T>(), std::move(parameters), std::move(invoke));
    }

    const Type* m_DeclaringType;
    std::vector<const Type*> m_ParameterTypes;
    Invoker m_Invoke;
};

} // namespace FSMing

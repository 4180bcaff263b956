#pragma once
// TypeOf<T>(): the one FSMing::Type of T, made on first use. For a state
// class it also knows how to make the state and where its Enter is.
// StateAccess is what a state class befriends when its constructor or its
// Enter is not public.

#include "foundation/fsm/EnterMethodInfo.h"
#include "foundation/fsm/FSMExceptions.h"
#include "foundation/fsm/IState.h"
#include "foundation/fsm/Type.h"

#include <memory>
#include <string>
#include <type_traits>

namespace FSMing {

class StateBase;

struct StateAccess {
    template <class T>
    static std::unique_ptr<IState> Create() {
        if constexpr (std::is_abstract_v<T>) {
            throw MissingMethodException("Cannot create an abstract class '" + TypeOf<T>().FullName() + "'.");
        } else if constexpr (requires { new T(); }) {
            return std::unique_ptr<IState>(new T());
        } else {
            throw MissingMethodException("No parameterless constructor defined for type '" + TypeOf<T>().FullName() +
                                         "'.");
        }
    }

    template <class T>
    static const EnterMethodInfo* FindEnter() {
        if constexpr (requires { &T::Enter; }) {
            if constexpr (detail::IsOwnMemberFunction<decltype(&T::Enter), T>()) {
                static const EnterMethodInfo method = EnterMethodInfo::From<T>(&T::Enter);
                return &method;
            } else {
                return nullptr;
            }
        } else {
            return nullptr;
        }
    }

    // The machine tells a state which class it made it as.
    static void Bind(StateBase& state, const Type& type);
};

template <class T>
const Type& TypeOf() {
    using U = std::remove_cvref_t<T>;
    static_assert(std::is_object_v<U>, "TypeOf takes an object type");
    if constexpr (!std::is_same_v<T, U>) {
        return TypeOf<U>();
    } else {
        static const Type type = [] {
            if constexpr (std::is_base_of_v<IState, U>) {
                return Type(typeid(U), detail::TypeNameOf<U>(), &detail::IsInstanceOf<U>, &StateAccess::Create<U>,
                            &StateAccess::FindEnter<U>);
            } else {
                return Type(typeid(U), detail::TypeNameOf<U>(), &detail::IsInstanceOf<U>, nullptr, nullptr);
            }
        }();
        return type;
    }
}

} // namespace FSMing

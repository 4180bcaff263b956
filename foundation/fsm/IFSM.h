#pragma once
// FSMing::IFSM: a state machine: one instance per state type, the current
// state and the context object its states work for.

#include "foundation/fsm/Arguments.h"
#include "foundation/fsm/IState.h"
#include "foundation/fsm/Type.h"

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace FSMing {

using StateMap = std::unordered_map<std::type_index, std::unique_ptr<IState>>;

class IFSM {
    FSMING_TYPE_NAME(IFSM, "FSMing.IFSM")

public:
    virtual ~IFSM() = default;

    virtual const std::any& Context() const = 0;
    // Null before the first move and after Stop.
    virtual IState* Current() const = 0;
    virtual void set_Current(IState* state) = 0;
    virtual const StateMap& States() const = 0;
    virtual bool Unconstrained() const = 0;
    virtual IFSM& Entry(const Type& target, Arguments args) = 0;
    virtual IState& GetState(const Type& type) = 0;
    virtual void Stop() = 0;

    template <class T, class... A>
    IFSM& Entry(A&&... args) {
        return Entry(TypeOf<T>(), MakeArguments(std::forward<A>(args)...));
    }
    template <class T>
    T& State() {
        static_assert(std::is_base_of_v<IState, T>, "State<T> takes a state class");
        return dynamic_cast<T&>(GetState(TypeOf<T>()));
    }
    // The context as a T, or null when it holds something else.
    template <class T>
    const T* ContextAs() const noexcept {
        return std::any_cast<T>(&Context());
    }
};

} // namespace FSMing

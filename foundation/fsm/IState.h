#pragma once
// FSMing::IState: one state of a machine. Moves by target type (Transit,
// Entry, SetNext, ...) have a run-time form taking a Type and the typed
// templates the game code writes: `Transit<UpdateHotFilesState>(text, files)`.

#include "foundation/fsm/Arguments.h"
#include "foundation/fsm/Type.h"

#include <memory>
#include <utility>
#include <vector>

namespace FSMing {

class IFSM;
class ITransition;
class EnterMethodInfo;

class IState {
    FSMING_TYPE_NAME(IState, "FSMing.IState")

public:
    virtual ~IState() = default;

    // The entry operation (throws MethodAccessException when the class declares none).
    virtual const EnterMethodInfo& EnterMethod() = 0;
    virtual IFSM* FSM() const = 0;
    virtual void set_FSM(IFSM* fsm) = 0;
    // Declared transitions, in declaration order.
    virtual const std::vector<std::unique_ptr<ITransition>>& Transitions() const = 0;
    // The entry operation's parameter types, in order.
    virtual const std::vector<const Type*>& TypeArguments() = 0;
    virtual void Enter(Arguments args) = 0;
    virtual IFSM& Entry(const Type& target, Arguments args) = 0;
    virtual void Exit() = 0;
    virtual IState& MakeTransition(const Type& target) = 0;
    virtual void Next(Arguments args) = 0;
    virtual IState& SetNext(const Type& target) = 0;
    virtual IState& State(const Type& target) = 0;
    virtual void Transit(const Type& target, Arguments args) = 0;
    // The state's own class.
    virtual const Type& GetType() const = 0;

    template <class T, class... A>
    IFSM& Entry(A&&... args) {
        return Entry(TypeOf<T>(), MakeArguments(std::forward<A>(args)...));
    }
    template <class T>
    bool Is() const {
        return dynamic_cast<const T*>(this) != nullptr;
    }
    template <class T>
    IState& MakeTransition() {
        return MakeTransition(TypeOf<T>());
    }
    // An Arguments list given alone is the list itself, not one argument.
    template <class... A>
    void Next(A&&... args) {
        Next(MakeArguments(std::forward<A>(args)...));
    }
    template <class T>
    T& SetNext() {
        return dynamic_cast<T&>(SetNext(TypeOf<T>()));
    }
    template <class T>
    T& State() {
        return dynamic_cast<T&>(State(TypeOf<T>()));
    }
    template <class T, class... A>
    void Transit(A&&... args) {
        Transit(TypeOf<T>(), MakeArguments(std::forward<A>(args)...));
    }
};

} // namespace FSMing

#include "foundation/fsm/TypeOf.h"

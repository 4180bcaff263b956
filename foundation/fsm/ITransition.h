#pragma once
// FSMing::ITransition: a declared move from one state to a state type. It
// carries no logic of its own; Trigger is the move itself.

#include "foundation/fsm/Arguments.h"
#include "foundation/fsm/Type.h"

#include <vector>

namespace FSMing {

class IFSM;
class IState;

class ITransition {
    FSMING_TYPE_NAME(ITransition, "FSMing.ITransition")

public:
    virtual ~ITransition() = default;

    virtual IState* FromState() const = 0;
    virtual void set_FromState(IState* state) = 0;
    virtual IFSM* FSM() const = 0;
    virtual void set_FSM(IFSM* fsm) = 0;
    virtual const Type* ToState() const = 0;
    virtual void set_ToState(const Type* state) = 0;
    // The target state's parameter types.
    virtual const std::vector<const Type*>& TypeArguments() = 0;
    virtual void Trigger(Arguments args) = 0;
};

} // namespace FSMing

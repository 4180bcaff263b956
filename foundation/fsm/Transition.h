#pragma once
// FSMing::Transition: the declared move from a state to a state type of the
// same machine.

#include "foundation/fsm/Arguments.h"
#include "foundation/fsm/IFSM.h"
#include "foundation/fsm/IState.h"
#include "foundation/fsm/ITransition.h"
#include "foundation/fsm/Type.h"

#include <memory>
#include <vector>

namespace FSMing {

class Transition : public ITransition {
    FSMING_TYPE_NAME(Transition, "FSMing.Transition")

public:
    Transition(IFSM* fsm, IState* from, const Type* to);

    // A transition from `from` to state type T in `fsm`.
    template <class T>
    static std::unique_ptr<Transition> New(IFSM& fsm, IState& from) {
        return New(TypeOf<T>(), fsm, from);
    }
    static std::unique_ptr<Transition> New(const Type& to, IFSM& fsm, IState& from);

    IState* FromState() const override { return m_FromState; }
    void set_FromState(IState* state) override { m_FromState = state; }
    IFSM* FSM() const override { return m_FSM; }
    void set_FSM(IFSM* fsm) override;
    const Type* ToState() const override { return m_ToState; }
    void set_ToState(const Type* state) override;
    // The target's parameter types; makes the target state when needed.
    const std::vector<const Type*>& TypeArguments() override;
    // Exits the machine's current state, makes the target current, then
    // enters it with the arguments (unchecked).
    void Trigger(Arguments args) override;

private:
    IFSM& Machine(const char* operation) const;
    const Type& Target(const char* operation) const;

    IState* m_FromState;
    IFSM* m_FSM;
    const Type* m_ToState;
    const std::vector<const Type*>* m_TypeArguments = nullptr;
};

} // namespace FSMing

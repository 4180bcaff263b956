#pragma once
// FSMing::FSM: the state machine. Declare the transitions, then start it:
//
//   FSMing::FSM fsm(std::any(this), false);
//   fsm.State<A>().SetNext<B>().SetNext<C>();   // A -> B, B -> C
//   fsm.State<A>().MakeTransition<C>();          // and a branch A -> C
//   fsm.Entry<A>();
//
// It moves only when a state calls Transit, Next or Entry; there is no
// per-frame step. An unconstrained machine declares a missing transition
// when a state transits. Main thread only.

#include "foundation/fsm/Arguments.h"
#include "foundation/fsm/IFSM.h"
#include "foundation/fsm/IState.h"
#include "foundation/fsm/Type.h"

#include <any>

namespace FSMing {

class FSM : public IFSM {
    FSMING_TYPE_NAME(FSM, "FSMing.FSM")

public:
    // `context` is what the states work for (the launcher passes itself).
    FSM(std::any context, bool unconstrained);
    ~FSM() override;
    FSM(const FSM&) = delete;
    FSM& operator=(const FSM&) = delete;

    const std::any& Context() const override { return m_Context; }
    IState* Current() const override { return m_Current; }
    void set_Current(IState* state) override { m_Current = state; }
    const StateMap& States() const override { return m_States; }
    bool Unconstrained() const override { return m_Unconstrained; }
    // Declares a transition from the machine's EntryState to the target and
    // transits along it (checked); returns the machine.
    IFSM& Entry(const Type& target, Arguments args) override;
    // The machine's instance of the type, made and registered on first
    // request. Throws System::ArgumentException "创建状态失败:{0}" for a type
    // that is not a state, MissingMethodException for one that can't be made.
    IState& GetState(const Type& type) override;
    // Exits the current state, if any, and clears Current.
    void Stop() override;

    using IFSM::Entry;
    using IFSM::State;

private:
    std::any m_Context;
    IState* m_Current = nullptr;
    StateMap m_States;
    bool m_Unconstrained;
};

} // namespace FSMing

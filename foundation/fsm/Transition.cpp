/*
 * Performs a declared move on the machine and answers which parameters its target takes. The
 * parameter list is borrowed from the target state and cached until the machine or the target type
 * changes.
 */
#include "foundation/fsm/Transition.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"

#include <string>
#include <utility>

namespace FSMing {

Transition::Transition(IFSM* fsm, IState* from, const Type* to) : m_FromState(from), m_FSM(fsm), m_ToState(to) {}

std::unique_ptr<Transition> Transition::New(const Type& to, IFSM& fsm, IState& from) {
    return std::make_unique<Transition>(&fsm, &from, &to);
}

void Transition::set_FSM(IFSM* fsm) {
    m_FSM = fsm;
    m_TypeArguments = nullptr;
}

void Transition::set_ToState(const Type* state) {
    m_ToState = state;
    // The cached list describes the old target; kept, it would check arguments against the wrong
    // Enter.
    m_TypeArguments = nullptr;
}

IFSM& Transition::Machine(const char* operation) const {
    if (m_FSM == nullptr) throw System::InvalidOperationException(std::string("Transition.") + operation + ", no machine");
    return *m_FSM;
}

const Type& Transition::Target(const char* operation) const {
    if (m_ToState == nullptr) {
        throw System::InvalidOperationException(std::string("Transition.") + operation + ", no target state");
    }
    return *m_ToState;
}

const std::vector<const Type*>& Transition::TypeArguments() {
    if (m_TypeArguments == nullptr) {
        m_TypeArguments = &Machine("TypeArguments").GetState(Target("TypeArguments")).TypeArguments();
    }
    return *m_TypeArguments;
}

void Transition::Trigger(Arguments args) {
    KILN_ASSERT_MAIN_THREAD();
    // Machine and target are both checked before Exit, so a transition lacking either throws with
    // the current state untouched.
    IFSM& fsm = Machine("Trigger");
    const Type& to = Target("Trigger");
    if (IState* current = fsm.Current()) current->Exit();
    IState& target = fsm.GetState(to);
    // Set before Enter, so a move made from inside Enter exits this target and not the state
    // already left.
    fsm.set_Current(&target);
    target.Enter(std::move(args));
}

} // namespace FSMing

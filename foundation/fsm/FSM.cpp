/*
 * Creates states on first request, keeps one per type id in m_States, and starts or stops the
 * machine. Entry declares the transition before transiting, since the move along it is checked.
 */
#include "foundation/fsm/FSM.h"

#include "foundation/fsm/EntryState.h"
#include "foundation/fsm/StateBase.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"

#include <utility>

namespace FSMing {

FSM::FSM(std::any context, bool unconstrained) : m_Context(std::move(context)), m_Unconstrained(unconstrained) {}

FSM::~FSM() = default;

IState& FSM::GetState(const Type& type) {
    auto found = m_States.find(type.Id());
    if (found != m_States.end()) return *found->second;
    if (!type.IsState()) throw System::ArgumentException(System::Format("创建状态失败:{0}", type.FullName()));
    std::unique_ptr<IState> state = type.CreateInstance();
    if (auto* base = dynamic_cast<StateBase*>(state.get())) StateAccess::Bind(*base, type);
    state->set_FSM(this);
    // Taken before the pointer moves into the map; the state itself stays put, so the reference
    // remains valid. Registering last means a failed creation leaves no entry behind.
    IState& made = *state;
    m_States.emplace(type.Id(), std::move(state));
    return made;
}

IFSM& FSM::Entry(const Type& target, Arguments args) {
    KILN_ASSERT_MAIN_THREAD();
    IState& entry = GetState(TypeOf<EntryState>());
    entry.MakeTransition(target);
    entry.Transit(target, std::move(args));
    return *this;
}

void FSM::Stop() {
    KILN_ASSERT_MAIN_THREAD();
    if (m_Current == nullptr) return;
    // Current still points at the state while its Exit runs.
    m_Current->Exit();
    m_Current = nullptr;
}

} // namespace FSMing

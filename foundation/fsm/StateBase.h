#pragma once
// FSMing::StateBase: the base of every state class. A state declares one
// Enter of its own, public or reachable by befriending FSMing::StateAccess,
// with the parameters its entry needs, and a name:
//
//   class UpdateHotFilesState : public FSMing::StateBase {
//       FSMING_TYPE_NAME(UpdateHotFilesState, "Launch.UpdateHotFilesState")
//   public:
//       void Enter(std::string hotFilesInfo, std::vector<DownloadFile> downloadFiles);
//   };
//
// Transit<T>(args...) is the checked move: the transition must be declared
// (an unconstrained machine declares it on the spot), and the arguments
// must match T's Enter in number and in exact run-time type (no conversion,
// no base class, null never matches). A failed check throws
// System::ArgumentException and leaves the machine as it was; the current
// state is not exited. Next(args...) takes the first declared transition
// without checks. States are made by their machine, once each, and live as
// long as it does; one runs on the main thread only.

#include "foundation/fsm/Arguments.h"
#include "foundation/fsm/IFSM.h"
#include "foundation/fsm/IState.h"
#include "foundation/fsm/ITransition.h"
#include "foundation/fsm/Type.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace FSMing {

class StateBase : public IState {
    FSMING_TYPE_NAME(StateBase, "FSMing.StateBase")

public:
    // Pure so the base itself is never a state the machine can make.
    ~StateBase() override = 0;
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;

    const EnterMethodInfo& EnterMethod() override;
    IFSM* FSM() const override { return m_FSM; }
    void set_FSM(IFSM* fsm) override { m_FSM = fsm; }
    const std::vector<std::unique_ptr<ITransition>>& Transitions() const override { return m_Transitions; }
    const std::vector<const Type*>& TypeArguments() override;
    void Enter(Arguments args) override;
    IFSM& Entry(const Type& target, Arguments args) override;
    // Does nothing unless a state overrides it.
    void Exit() override {}
    IState& MakeTransition(const Type& target) override;
    void Next(Arguments args) override;
    IState& SetNext(const Type& target) override;
    IState& State(const Type& target) override;
    void Transit(const Type& target, Arguments args) override;
    // Throws System::InvalidOperationException for a state no machine made.
    const Type& GetType() const override;

    using IState::Entry;
    using IState::MakeTransition;
    using IState::Next;
    using IState::SetNext;
    using IState::State;
    using IState::Transit;

protected:
    StateBase();

private:
    friend struct StateAccess;

    IFSM& Machine(const char* operation) const;
    ITransition* FindTransition(const Type& target);

    std::unordered_map<std::type_index, ITransition*> m_NextStateToTransition;
    IFSM* m_FSM = nullptr;
    const EnterMethodInfo* m_EnterMethod = nullptr;
    const std::vector<const Type*>* m_TypeArguments = nullptr;
    std::vector<std::unique_ptr<ITransition>> m_Transitions;
    const Type* m_Type = nullptr;
};

} // namespace FSMing

/*
 * Carries out a state's side of a move: finds the declared transition to a target type, checks the
 * arguments against the target's Enter, then hands over to the transition, which does the exit and
 * entry. Operations that need the machine go through one guard that throws when none is set. The
 * entry operation and its parameter list are looked up on first use and kept as pointers. That
 * lookup starts from the bound Type, so Bind has to run before a state is entered.
 */
#include "foundation/fsm/StateBase.h"

#include "foundation/fsm/EnterMethodInfo.h"
#include "foundation/fsm/FSMExceptions.h"
#include "foundation/fsm/Transition.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"

#include <utility>

namespace FSMing {

namespace {
// {0} is the full name of the state being left, {1} that of the target.
constexpr const char* kNoTransition = "请先设置状态间的传递。{0}->{1}";
constexpr const char* kCountMismatch = "参数数量不匹配。{0}->{1}";
constexpr const char* kTypeMismatch = "参数类型不匹配。{0}->{1}";
constexpr const char* kNoNext = "请先设置{0}的下一个状态。";
constexpr const char* kNoEnter = "StateBase.EnterMethod, 请在状态派生类实现Enter方法。";
} // namespace

// Keeps only the address, so the Type must outlive the state; those from TypeOf are function
// statics and do.
void StateAccess::Bind(StateBase& state, const Type& type) { state.m_Type = &type; }

StateBase::StateBase() = default;
StateBase::~StateBase() = default;

IFSM& StateBase::Machine(const char* operation) const {
    if (m_FSM == nullptr) {
        throw System::InvalidOperationException(System::Format("StateBase.{0}, {1} belongs to no machine", operation,
                                                               DemangledTypeName(typeid(*this))));
    }
    return *m_FSM;
}

const Type& StateBase::GetType() const {
    if (m_Type == nullptr) {
        throw System::InvalidOperationException("StateBase.GetType, " + DemangledTypeName(typeid(*this)) +
                                                " was not made by a machine");
    }
    return *m_Type;
}

const EnterMethodInfo& StateBase::EnterMethod() {
    if (m_EnterMethod == nullptr) {
        const EnterMethodInfo* declared = GetType().DeclaredEnterMethod();
        if (declared == nullptr) throw MethodAccessException(kNoEnter);
        m_EnterMethod = declared;
    }
    return *m_EnterMethod;
}

const std::vector<const Type*>& StateBase::TypeArguments() {
    if (m_TypeArguments == nullptr) m_TypeArguments = &EnterMethod().ParameterTypes();
    return *m_TypeArguments;
}

void StateBase::Enter(Arguments args) { EnterMethod().Invoke(*this, args); }

IFSM& StateBase::Entry(const Type& target, Arguments args) { return Machine("Entry").Entry(target, std::move(args)); }

IState& StateBase::MakeTransition(const Type& target) {
    IFSM& fsm = Machine("MakeTransition");
    m_Transitions.push_back(Transition::New(target, fsm, *this));
    return *this;
}

// Returns the target, where MakeTransition returns this state: a.SetNext(B).SetNext(C) declares
// a->B and B->C, while a.MakeTransition(B).MakeTransition(C) declares both from a.
IState& StateBase::SetNext(const Type& target) {
    IFSM& fsm = Machine("SetNext");
    MakeTransition(target);
    return fsm.GetState(target);
}

IState& StateBase::State(const Type& target) { return Machine("State").GetState(target); }

ITransition* StateBase::FindTransition(const Type& target) {
    auto cached = m_NextStateToTransition.find(target.Id());
    if (cached != m_NextStateToTransition.end()) {
        // A transition re-aimed through set_ToState no longer answers for this target.
        const Type* to = cached->second->ToState();
        if (to != nullptr && *to == target) return cached->second;
        // emplace below does not overwrite an existing key, so a stale entry left here would keep
        // the new one out.
        m_NextStateToTransition.erase(cached);
    }
    for (const auto& transition : m_Transitions) {
        const Type* to = transition->ToState();
        if (to != nullptr && *to == target) {
            m_NextStateToTransition.emplace(target.Id(), transition.get());
            return transition.get();
        }
    }
    return nullptr;
}

void StateBase::Transit(const Type& target, Arguments args) {
    IFSM& fsm = Machine("Transit");
    ITransition* transition = FindTransition(target);
    if (transition == nullptr) {
        if (!fsm.Unconstrained()) {
            throw System::ArgumentException(System::Format(kNoTransition, GetType().FullName(), target.FullName()));
        }
        // The new transition stays in the list, so later moves to this target find it, even when
        // the argument checks below refuse this move.
        MakeTransition(target);
        transition = FindTransition(target);
    }
    // Every check runs before the current state is exited, so a refused move changes nothing.
    const std::vector<const Type*>& expected = transition->TypeArguments();
    // Equal counts also keep expected[i] in range in the loop below.
    if (args.size() != expected.size()) {
        throw System::ArgumentException(System::Format(kCountMismatch, GetType().FullName(), target.FullName()));
    }
    // For Enter(int, std::string), arguments holding a long and a string pass the count check, 2
    // against 2, and are refused here at i = 0.
    for (size_t i = 0; i < args.size(); ++i) {
        if (!expected[i]->IsInstance(args[i])) {
            throw System::ArgumentException(System::Format(kTypeMismatch, GetType().FullName(), target.FullName()));
        }
    }
    transition->Trigger(std::move(args));
}

void StateBase::Next(Arguments args) {
    // Called only for its throw when no machine is set.
    Machine("Next");
    if (m_Transitions.empty()) throw System::ArgumentException(System::Format(kNoNext, GetType().FullName()));
    // The transition object outlives a reallocation of the list by a nested move.
    ITransition* first = m_Transitions.front().get();
    first->Trigger(std::move(args));
}

} // namespace FSMing

/*
 * Runs small states through the state machine and judges it by two things: the journal the states
 * write and the state left current. The fixture hands the machine a pointer to its journal as
 * context, and Enter and Exit reach it through JournalOf. Checked moves (Entry and Transit)
 * compare the declared transition and the arguments before anything changes, so a refusal leaves
 * the journal and the current state alone. Next skips those checks, so its failures can surface
 * after the old state has exited. The later tests cover state lifetime, declaration chaining,
 * states that cannot be entered or made, and type names.
 */
#include "foundation/fsm/EnterMethodInfo.h"
#include "foundation/fsm/EntryState.h"
#include "foundation/fsm/FSM.h"
#include "foundation/fsm/FSMExceptions.h"
#include "foundation/fsm/StateBase.h"
#include "foundation/fsm/Transition.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace FsmTests {

// What the states did, in order; the machine's context points at it.
struct Journal {
    // Tests clear this after their setup moves, so that later checks see only the move in
    // question.
    std::vector<std::string> lines;
    void Write(std::string line) { lines.push_back(std::move(line)); }
    size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(lines.begin(), lines.end(), line)); }
};

// ContextAs gives access to the stored Journal*, so the first dereference yields that pointer and
// the second the journal itself. This works only for a state that belongs to a machine whose
// context was built from a Journal*.
Journal& JournalOf(FSMing::IState& state) { return **state.FSM()->ContextAs<Journal*>(); }

class A : public FSMing::StateBase {
    FSMING_TYPE_NAME(A, "Tests.A")
public:
    void Enter() {
        ++entries;
        JournalOf(*this).Write("A.Enter");
    }
    void Exit() override { JournalOf(*this).Write("A.Exit"); }
    // Counts entries into this one instance. The machine reuses its states, so the number survives
    // leaving and coming back.
    int entries = 0;
};

class B : public FSMing::StateBase {
    FSMING_TYPE_NAME(B, "Tests.B")
public:
    void Enter() {
        ++entries;
        JournalOf(*this).Write("B.Enter");
    }
    void Exit() override { JournalOf(*this).Write("B.Exit"); }
    int entries = 0;
};

class TextState : public FSMing::StateBase {
    FSMING_TYPE_NAME(TextState, "Tests.TextState")
public:
    void Enter(std::string text) { JournalOf(*this).Write("Text.Enter:" + text); }
};

// The reference parameter is matched as plain std::string, since TypeOf drops const and reference;
// the number must be exactly an int.
class PairState : public FSMing::StateBase {
    FSMING_TYPE_NAME(PairState, "Tests.PairState")
public:
    void Enter(const std::string& text, int number) {
        JournalOf(*this).Write("Pair.Enter:" + text + "," + std::to_string(number));
    }
};

struct Payload {
    virtual ~Payload() = default;
    std::string tag;
};
// C++ would convert a shared_ptr to this into a shared_ptr<Payload>, but the machine compares
// exact types and refuses it.
struct DerivedPayload : Payload {};

class PayloadState : public FSMing::StateBase {
    FSMING_TYPE_NAME(PayloadState, "Tests.PayloadState")
public:
    // Dereferences without a null test, relying on the checked move to turn an empty pointer away
    // before Enter runs.
    void Enter(std::shared_ptr<Payload> payload) { JournalOf(*this).Write("Payload.Enter:" + payload->tag); }
};

struct FileItem {
    std::string path;
    // Found by argument-dependent lookup through the tag. It gives the type the name that later
    // shows up inside the list type's full name; Payload has no such function and is reported
    // under its C++ name.
    friend std::string FsmTypeName(FSMing::TypeTag<FileItem>) { return "Tests.FileItem"; }
};

class FilesState : public FSMing::StateBase {
    FSMING_TYPE_NAME(FilesState, "Tests.FilesState")
public:
    void Enter(std::string listText, std::vector<FileItem> files) {
        JournalOf(*this).Write("Files.Enter:" + listText + "," + std::to_string(files.size()));
    }
};

// Compiles without an Enter; the lack shows only when a move asks for the entry method.
class NoEnterState : public FSMing::StateBase {
    FSMING_TYPE_NAME(NoEnterState, "Tests.NoEnterState")
};

// Enter belongs to A, not to this class: the entry lookup is on the class itself.
class InheritedEnterState : public A {
    FSMING_TYPE_NAME(InheritedEnterState, "Tests.InheritedEnterState")
};

class PrivateEnterState : public FSMing::StateBase {
    FSMING_TYPE_NAME(PrivateEnterState, "Tests.PrivateEnterState")
    friend struct FSMing::StateAccess;
    // Constructor and Enter are both private, so the machine can make and enter this state only
    // through the StateAccess friendship.
    PrivateEnterState() = default;
    void Enter(int value) { JournalOf(*this).Write("Private.Enter:" + std::to_string(value)); }
};

class NoDefaultConstructorState : public FSMing::StateBase {
    FSMING_TYPE_NAME(NoDefaultConstructorState, "Tests.NoDefaultConstructorState")
public:
    // Declaring this constructor removes the default one, which the machine needs to make a state
    // by itself.
    explicit NoDefaultConstructorState(int) {}
    void Enter() {}
};

class ThrowingState : public FSMing::StateBase {
    FSMING_TYPE_NAME(ThrowingState, "Tests.ThrowingState")
public:
    void Enter() { throw std::runtime_error("enter failed"); }
};

// Moves on from inside its own Enter, as the launcher's first state does.
class ForwardingState : public FSMing::StateBase {
    FSMING_TYPE_NAME(ForwardingState, "Tests.ForwardingState")
public:
    void Enter() {
        JournalOf(*this).Write("Forwarding.Enter");
        // Starts a second move while the first is still inside Enter. The journal line is written
        // before it, so the order reads Enter, Exit, then the next state's Enter.
        Next();
    }
    void Exit() override { JournalOf(*this).Write("Forwarding.Exit"); }
};

using FSMing::FSM;
using FSMing::TypeOf;

class FSMTest : public ::testing::Test {
protected:
    // The context holds the journal's address, not a copy, so the journal must outlive the
    // machine. Tests keep the machine in a local variable, which is destroyed before the fixture.
    // With unconstrained set, Transit declares a missing transition itself instead of refusing the
    // move.
    std::unique_ptr<FSM> Machine(bool unconstrained) {
        return std::make_unique<FSM>(std::any(&journal), unconstrained);
    }
    Journal journal;
};

// ---- checked moves: mode x declared transition x arguments ----

struct TransitCase {
    const char* name;
    bool unconstrained;
    // Runs before Entry<A>, so that transitions can be declared while no state is current.
    std::function<void(FSM&)> declare;            // beyond A being current
    std::function<void(FSMing::IState&)> move;    // from A
    // Compared in full, including the "from->to" names at its end.
    const char* error;                            // null: the move succeeds
    const FSMing::Type& expectedCurrent;
    // True exactly when the move succeeds, since a refusal must come before A's Exit.
    bool exitRan;
    // Read only when error is null, which is why the refused cases leave it null.
    const char* entered;                          // journal line of the target's Enter
    // Lets the test framework print a failing case by name instead of dumping its bytes.
    friend std::ostream& operator<<(std::ostream& out, const TransitCase& c) { return out << c.name; }
};

class TransitTable : public FSMTest, public ::testing::WithParamInterface<TransitCase> {};

TEST_P(TransitTable, OutcomeMessageCurrentAndExit) {
    const TransitCase& c = GetParam();
    auto fsm = Machine(c.unconstrained);
    c.declare(*fsm);
    fsm->Entry<A>();
    ASSERT_EQ(fsm->Current(), &fsm->State<A>());
    // Drops the "A.Enter" line from the setup; otherwise the empty-journal check for refused moves
    // could not hold.
    journal.lines.clear();

    FSMing::IState& a = *fsm->Current();
    if (c.error == nullptr) {
        EXPECT_NO_THROW(c.move(a));
        EXPECT_EQ(journal.Count(c.entered), 1u);
    } else {
        try {
            c.move(a);
            ADD_FAILURE() << "the move should fail";
        } catch (const System::ArgumentException& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        // The whole journal is compared, not just A's lines, so a target entered by mistake would
        // show up too.
        EXPECT_EQ(journal.lines, std::vector<std::string>{}) << "a refused move neither exits nor enters";
    }
    ASSERT_NE(fsm->Current(), nullptr);
    EXPECT_EQ(fsm->Current()->GetType(), c.expectedCurrent);
    EXPECT_EQ(journal.Count("A.Exit"), c.exitRan ? 1u : 0u);
}

// These helpers exist per target because the target type is a template argument and the table
// needs plain functions. Each declares exactly one transition out of A.
void DeclareAB(FSM& fsm) { fsm.State<A>().MakeTransition<B>(); }
void DeclareAText(FSM& fsm) { fsm.State<A>().MakeTransition<TextState>(); }
void DeclareAPair(FSM& fsm) { fsm.State<A>().MakeTransition<PairState>(); }
void DeclareAPayload(FSM& fsm) { fsm.State<A>().MakeTransition<PayloadState>(); }
void DeclareAFiles(FSM& fsm) { fsm.State<A>().MakeTransition<FilesState>(); }
void DeclareNothing(FSM&) {}

std::shared_ptr<Payload> Tagged(std::string tag) {
    auto payload = std::make_shared<Payload>();
    payload->tag = std::move(tag);
    return payload;
}

// The messages say, in order of first use: declare the transition first, argument count mismatch,
// argument type mismatch. Types must match exactly, so 2L is refused for an int and a null for a
// text or shared object; a string literal does count as text. For example, B's Enter takes no
// parameters, so one text gives the count message. The lambdas take auto&, hence the "template"
// keyword before Transit. The last argument turns the case name into the test name, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    FSM, TransitTable,
    ::testing::Values(
        TransitCase{"declared_no_args", false, DeclareAB, [](auto& s) { s.template Transit<B>(); }, nullptr,
                    TypeOf<B>(), true, "B.Enter"},
        TransitCase{"undeclared_constrained", false, DeclareNothing, [](auto& s) { s.template Transit<B>(); },
                    "请先设置状态间的传递。Tests.A->Tests.B", TypeOf<A>(), false, nullptr},
        TransitCase{"undeclared_unconstrained", true, DeclareNothing, [](auto& s) { s.template Transit<B>(); },
                    nullptr, TypeOf<B>(), true, "B.Enter"},
        TransitCase{"text_to_no_parameters", false, DeclareAB, [](auto& s) { s.template Transit<B>("text"); },
                    "参数数量不匹配。Tests.A->Tests.B", TypeOf<A>(), false, nullptr},
        TransitCase{"int_for_text", false, DeclareAText, [](auto& s) { s.template Transit<TextState>(1); },
                    "参数类型不匹配。Tests.A->Tests.TextState", TypeOf<A>(), false, nullptr},
        TransitCase{"text_literal_for_text", false, DeclareAText,
                    [](auto& s) { s.template Transit<TextState>("hello"); }, nullptr, TypeOf<TextState>(), true,
                    "Text.Enter:hello"},
        TransitCase{"null_for_text", false, DeclareAText, [](auto& s) { s.template Transit<TextState>(nullptr); },
                    "参数类型不匹配。Tests.A->Tests.TextState", TypeOf<A>(), false, nullptr},
        TransitCase{"missing_second_argument", false, DeclareAPair,
                    [](auto& s) { s.template Transit<PairState>(std::string("x")); },
                    "参数数量不匹配。Tests.A->Tests.PairState", TypeOf<A>(), false, nullptr},
        TransitCase{"long_for_int", false, DeclareAPair, [](auto& s) { s.template Transit<PairState>("x", 2L); },
                    "参数类型不匹配。Tests.A->Tests.PairState", TypeOf<A>(), false, nullptr},
        TransitCase{"text_and_int", false, DeclareAPair, [](auto& s) { s.template Transit<PairState>("x", 2); },
                    nullptr, TypeOf<PairState>(), true, "Pair.Enter:x,2"},
        TransitCase{"null_shared_object", false, DeclareAPayload,
                    [](auto& s) { s.template Transit<PayloadState>(std::shared_ptr<Payload>()); },
                    "参数类型不匹配。Tests.A->Tests.PayloadState", TypeOf<A>(), false, nullptr},
        TransitCase{"derived_object_for_base", false, DeclareAPayload,
                    [](auto& s) { s.template Transit<PayloadState>(std::make_shared<DerivedPayload>()); },
                    "参数类型不匹配。Tests.A->Tests.PayloadState", TypeOf<A>(), false, nullptr},
        TransitCase{"exact_object", false, DeclareAPayload,
                    [](auto& s) { s.template Transit<PayloadState>(Tagged("p1")); }, nullptr, TypeOf<PayloadState>(),
                    true, "Payload.Enter:p1"},
        TransitCase{"list_text_and_files", false, DeclareAFiles,
                    [](auto& s) { s.template Transit<FilesState>("list", std::vector<FileItem>(3)); }, nullptr,
                    TypeOf<FilesState>(), true, "Files.Enter:list,3"},
        TransitCase{"files_as_text", false, DeclareAFiles,
                    [](auto& s) { s.template Transit<FilesState>("list", "files"); },
                    "参数类型不匹配。Tests.A->Tests.FilesState", TypeOf<A>(), false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FSMTest, UnconstrainedMachineKeepsTheTransitionItDeclaredEvenWhenTheArgumentsFail) {
    auto fsm = Machine(true);
    fsm->Entry<A>();
    A& a = fsm->State<A>();
    // TextState needs one argument and gets none. The transition is declared first and the
    // arguments checked second, so the refusal leaves one transition behind.
    EXPECT_THROW(a.Transit<TextState>(), System::ArgumentException);
    ASSERT_EQ(a.Transitions().size(), 1u);
    EXPECT_EQ(*a.Transitions()[0]->ToState(), TypeOf<TextState>());
    // Finds the transition left by the failed call and uses it; a second one would make the count
    // 2.
    a.Transit<TextState>("now");
    EXPECT_EQ(a.Transitions().size(), 1u);
    EXPECT_EQ(fsm->Current(), &fsm->State<TextState>());
}

TEST_F(FSMTest, EntryChecksArgumentsFromTheEntryState) {
    auto fsm = Machine(false);
    try {
        fsm->Entry<TextState>(7);
        ADD_FAILURE() << "Entry should refuse an int for a text";
    } catch (const System::ArgumentException& e) {
        // Entry is checked like any other move, with the entry state as its source, so that name
        // stands where Tests.A would.
        EXPECT_EQ(e.Message(), std::string("参数类型不匹配。FSMing.EntryState->Tests.TextState"));
    }
    // The refusal happens before any state becomes current, and the same machine can still be
    // entered correctly afterwards.
    EXPECT_EQ(fsm->Current(), nullptr);
    fsm->Entry<TextState>("go");
    EXPECT_EQ(journal.lines, std::vector<std::string>{"Text.Enter:go"});
}

// ---- unchecked moves ----

TEST_F(FSMTest, NextTakesTheFirstDeclaredTransitionWithoutChecks) {
    auto fsm = Machine(false);
    // MakeTransition returns the source state, so both transitions start at A. TextState comes
    // first, and B, declared second, is never taken by Next.
    fsm->State<A>().MakeTransition<TextState>().MakeTransition<B>();
    fsm->State<TextState>().MakeTransition<A>();
    fsm->Entry<A>();

    fsm->State<A>().Next("first");
    fsm->State<TextState>().Next();
    fsm->State<A>().Next(std::string("second"));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"A.Enter", "A.Exit", "Text.Enter:first", "A.Enter", "A.Exit",
                                                        "Text.Enter:second"}));
    EXPECT_EQ(fsm->Current(), &fsm->State<TextState>());
    EXPECT_EQ(fsm->State<B>().entries, 0);

    // Unchecked: a null passes the parameter's default; a wrong type fails in the entry call itself,
    // after the move has exited A and made the target current.
    fsm->State<TextState>().Next();
    // The step back to A has just logged "A.Enter"; clearing leaves only what the next move does.
    // TextState logs no exit because it does not override Exit.
    journal.lines.clear();
    fsm->State<A>().Next(nullptr);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"A.Exit", "Text.Enter:"}));
    fsm->State<TextState>().Next();
    journal.lines.clear();
    EXPECT_THROW(fsm->State<A>().Next(42), System::ArgumentException);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"A.Exit"});
    EXPECT_EQ(fsm->Current(), &fsm->State<TextState>());
    // TextState's next state is A, whose Enter takes no parameters, so two arguments cannot be
    // passed on.
    EXPECT_THROW(fsm->State<TextState>().Next(1, 2), System::ArgumentException);
}

TEST_F(FSMTest, NextWithoutATransitionNamesTheState) {
    // Even an unconstrained machine cannot help here: Transit names a target to declare, while
    // Next has only the declared list to go by. The message asks for the next state of Tests.A to
    // be set.
    auto fsm = Machine(true);
    fsm->Entry<A>();
    try {
        fsm->State<A>().Next();
        ADD_FAILURE();
    } catch (const System::ArgumentException& e) {
        EXPECT_EQ(e.Message(), std::string("请先设置Tests.A的下一个状态。"));
    }
    EXPECT_EQ(journal.Count("A.Exit"), 0u);
}

TEST_F(FSMTest, AStateMovingOnInsideItsEnterLeavesTheLaterStateCurrent) {
    auto fsm = Machine(false);
    fsm->State<ForwardingState>().SetNext<B>();
    fsm->Entry<ForwardingState>();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Forwarding.Enter", "Forwarding.Exit", "B.Enter"}));
    // The inner move made B current before the outer Entry returned, so the machine must not set
    // the current state again after Enter comes back.
    EXPECT_EQ(fsm->Current(), &fsm->State<B>());
}

// ---- life of states and the machine ----

TEST_F(FSMTest, StatesAreMadeOncePerMachineAndKeepTheirFields) {
    auto fsm = Machine(false);
    // SetNext returns the target, so this chain declares A->B and then B->A.
    fsm->State<A>().SetNext<B>().SetNext<A>();
    fsm->Entry<A>();
    A* first = &fsm->State<A>();
    fsm->State<A>().Transit<B>();
    fsm->State<B>().Transit<A>();
    EXPECT_EQ(&fsm->State<A>(), first);
    EXPECT_EQ(first->entries, 2);
    EXPECT_EQ(fsm->State<B>().entries, 1);
    // The entry state is made by the first Entry and stays in the map with the others.
    EXPECT_EQ(fsm->States().size(), 3u); // A, B and the entry state
    EXPECT_EQ(first->FSM(), fsm.get());
    EXPECT_TRUE(first->Is<FSMing::StateBase>());
    EXPECT_TRUE(first->Is<A>());
    EXPECT_FALSE(first->Is<B>());

    auto other = Machine(false);
    // Instances belong to their machine: the same type in a second machine is another object with
    // its own fields.
    EXPECT_NE(static_cast<FSMing::IState*>(&other->State<A>()), static_cast<FSMing::IState*>(first));
}

TEST_F(FSMTest, EntryTwiceExitsTheCurrentStateAndEntersAgain) {
    auto fsm = Machine(false);
    fsm->Entry<A>();
    // No A->A transition is declared and the machine is constrained, yet this works, because Entry
    // starts from the entry state and not from the current one. The current state still gets its
    // Exit.
    fsm->Entry<A>();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"A.Enter", "A.Exit", "A.Enter"}));
    EXPECT_EQ(fsm->State<A>().entries, 2);
    fsm->Entry<B>();
    EXPECT_EQ(journal.lines.back(), "B.Enter");
    EXPECT_EQ(fsm->Current(), &fsm->State<B>());
}

TEST_F(FSMTest, StopExitsTheCurrentStateOnceAndDoesNothingWithout) {
    auto fsm = Machine(false);
    // Before any Entry there is nothing to exit, so the call is harmless.
    fsm->Stop();
    EXPECT_EQ(fsm->Current(), nullptr);
    fsm->Entry<A>();
    fsm->Stop();
    // The first Stop cleared the current state, so this one finds none and A.Exit stays at one.
    fsm->Stop();
    EXPECT_EQ(journal.Count("A.Exit"), 1u);
    EXPECT_EQ(fsm->Current(), nullptr);
}

TEST_F(FSMTest, DeclarationsChainAlongAPath) {
    auto fsm = Machine(false);
    // SetNext moves along the path by returning the target, while MakeTransition below stays on
    // the source. Mixing them up in a chain would attach later transitions to the wrong state.
    FSMing::IState& b = fsm->State<A>().SetNext<B>();
    EXPECT_EQ(&b, &fsm->State<B>());
    FSMing::IState& same = fsm->State<B>().MakeTransition<TextState>().MakeTransition<A>();
    EXPECT_EQ(&same, &b);
    const auto& fromB = fsm->State<B>().Transitions();
    ASSERT_EQ(fromB.size(), 2u);
    // Declaration order is kept, and Next depends on it because it takes the first entry.
    EXPECT_EQ(*fromB[0]->ToState(), TypeOf<TextState>());
    EXPECT_EQ(*fromB[1]->ToState(), TypeOf<A>());
    EXPECT_EQ(fromB[0]->FromState(), &b);
    EXPECT_EQ(fromB[0]->FSM(), fsm.get());
    ASSERT_EQ(fsm->State<A>().Transitions().size(), 1u);

    // The transition reads its target's parameter types, making the target when needed.
    auto toFiles = FSMing::Transition::New<FilesState>(*fsm, fsm->State<A>());
    // Creating the transition alone does not make its target; asking for the parameter types does,
    // which is why the count goes from 0 to 1 across the next call.
    EXPECT_EQ(fsm->States().count(TypeOf<FilesState>().Id()), 0u);
    const auto& types = toFiles->TypeArguments();
    EXPECT_EQ(fsm->States().count(TypeOf<FilesState>().Id()), 1u);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0]->FullName(), "System.String");
    EXPECT_EQ(types[1]->FullName(), "System.Collections.Generic.List`1[Tests.FileItem]");
    // Read from the type itself, with no machine or instance involved.
    EXPECT_EQ(TypeOf<PairState>().DeclaredEnterMethod()->ParameterTypes()[1]->FullName(), "System.Int32");
}

// ---- failures of the states themselves ----

TEST_F(FSMTest, ATargetWithoutItsOwnEnterFailsBeforeTheMove) {
    // Unconstrained, so that an undeclared transition cannot be the reason for the failure.
    auto fsm = Machine(true);
    fsm->Entry<A>();
    for (const FSMing::Type* target : {&TypeOf<NoEnterState>(), &TypeOf<InheritedEnterState>()}) {
        try {
            fsm->State<A>().Transit(*target, {});
            ADD_FAILURE() << target->FullName();
        } catch (const FSMing::MethodAccessException& e) {
            // The message asks for Enter to be implemented in the derived state class. It is the
            // same for both targets, as an Enter inherited from A counts as none.
            EXPECT_EQ(e.Message(), std::string("StateBase.EnterMethod, 请在状态派生类实现Enter方法。"));
        }
        EXPECT_EQ(fsm->Current(), &fsm->State<A>()) << target->FullName();
    }
    EXPECT_EQ(journal.Count("A.Exit"), 0u);
    // The entry state is only a starting point and has no Enter of its own either.
    EXPECT_THROW(fsm->State<FSMing::EntryState>().EnterMethod(), FSMing::MethodAccessException);
}

TEST_F(FSMTest, AnEnterBehindFriendshipIsFound) {
    auto fsm = Machine(false);
    fsm->Entry<PrivateEnterState>(5);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"Private.Enter:5"});
}

TEST_F(FSMTest, TypesThatAreNoStatesOrCannotBeMadeAreRefused) {
    auto fsm = Machine(false);
    try {
        // int is no state type at all, so the request fails as a bad argument with a "creating the
        // state failed" message. The two types below are states but cannot be constructed, which
        // gives a different exception.
        fsm->GetState(TypeOf<int>());
        ADD_FAILURE();
    } catch (const System::ArgumentException& e) {
        EXPECT_EQ(e.Message(), std::string("创建状态失败:System.Int32"));
    }
    EXPECT_THROW(fsm->GetState(TypeOf<FSMing::StateBase>()), FSMing::MissingMethodException);
    EXPECT_THROW(fsm->GetState(TypeOf<NoDefaultConstructorState>()), FSMing::MissingMethodException);
    // A failed creation leaves no entry behind in the map.
    EXPECT_TRUE(fsm->States().empty());

    // Unchecked, the target is made only after the current state has been exited.
    fsm->Entry<A>();
    // Declaring a transition does not construct its target, so this passes and the failure waits
    // for the move.
    fsm->State<A>().MakeTransition<NoDefaultConstructorState>();
    EXPECT_THROW(fsm->State<A>().Next(), FSMing::MissingMethodException);
    EXPECT_EQ(journal.Count("A.Exit"), 1u);
    // A has run its Exit by now but is still the current state, because the target is made current
    // only once it exists.
    EXPECT_EQ(fsm->Current(), &fsm->State<A>());
}

TEST_F(FSMTest, AnEnterThatThrowsReachesTheCallerAfterTheMove) {
    auto fsm = Machine(false);
    fsm->State<A>().MakeTransition<ThrowingState>();
    fsm->Entry<A>();
    // The state's own exception arrives with its original type, not wrapped. The move is not
    // rolled back: A has exited and the throwing state is current.
    EXPECT_THROW(fsm->State<A>().Transit<ThrowingState>(), std::runtime_error);
    EXPECT_EQ(fsm->Current(), &fsm->State<ThrowingState>());
    EXPECT_EQ(journal.Count("A.Exit"), 1u);
}

TEST_F(FSMTest, AStateNoMachineMadeRefusesToMove) {
    // Constructed directly, so it has no machine to move in or to look up its type, and each of
    // the three calls reports an invalid operation.
    A loose;
    EXPECT_THROW(loose.Transit<B>(), System::InvalidOperationException);
    EXPECT_THROW(loose.Next(), System::InvalidOperationException);
    EXPECT_THROW(loose.GetType(), System::InvalidOperationException);
}

TEST(FSMTypeNames, ReadableNamesForArgumentTypes) {
    EXPECT_EQ(TypeOf<std::vector<std::string>>().FullName(), "System.Collections.Generic.List`1[System.String]");
    // A shared pointer takes the name of what it points to, much as a reference type would in the
    // .NET naming used here.
    EXPECT_EQ(TypeOf<std::shared_ptr<FileItem>>().FullName(), "Tests.FileItem");
    EXPECT_EQ(TypeOf<const std::string&>(), TypeOf<std::string>());
    EXPECT_EQ(TypeOf<FSMing::EntryState>().FullName(), "FSMing.EntryState");
    // Without a registered name, the C++ qualified name is used.
    EXPECT_EQ(TypeOf<Payload>().FullName(), "FsmTests::Payload");
    EXPECT_FALSE(TypeOf<int>().IsState());
    EXPECT_TRUE(TypeOf<A>().IsState());
}

} // namespace FsmTests

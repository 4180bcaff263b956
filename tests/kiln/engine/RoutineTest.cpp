/*
 * Pins down when coroutines run, wait, stop and fail. A test starts a Routine on a Runner, steps
 * whole frames and compares the shared log, where many entries end in @ and the frame number;
 * frame 0 is the time before the first step. The first segment runs inside StartCoroutine, later
 * ones while a frame is stepped. FrameGuard counts the guarded coroutine bodies still alive, and
 * the fixture's destructor resets the engine and expects that count to be back at zero.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/detail/RoutineScheduler.h"

#include <gmock/gmock.h>

#include <stdexcept>

using namespace KilnTests;
using ::testing::HasSubstr;

namespace RoutineTests {

// Counts live coroutine frames: every frame holds one in a local.
struct FrameGuard {
    static inline int s_Live = 0;
    FrameGuard() { ++s_Live; }
    // A copy would skip the increment but still run the decrement, throwing the count off.
    FrameGuard(const FrameGuard&) = delete;
    ~FrameGuard() { --s_Live; }
};

class Runner : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.Runner";
    HookLog* log = nullptr;
};

// Logs count steps with a frame's wait after each, so done lands one frame after the last step.
// Started at frame 0 with count 2 it logs step0@0, step1@1, done@2; with count 0 it never
// suspends.
Routine Steps(HookLog* log, int count) {
    FrameGuard guard;
    for (int i = 0; i < count; ++i) {
        log->Add("step" + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
    }
    log->Add("done@" + std::to_string(Time::frameCount()));
}

// Waits before it logs, so a start at frame 0 gives its first tick at frame 1. The loop has no
// exit: it ends when it is stopped from outside and its frame is destroyed, which also runs the
// guard's destructor.
Routine Forever(HookLog* log) {
    FrameGuard guard;
    while (true) {
        co_await NextFrame{};
        log->Add("tick@" + std::to_string(Time::frameCount()));
    }
}

// One wait kind per routine: clang 14 crashes at -O2 splitting a coroutine
// that awaits either of two awaiter types in an if/else.
void LogWaited(HookLog* log) { log->Add("waited@" + std::to_string(Time::frameCount())); }

Routine TimedScaled(HookLog* log, float seconds) {
    FrameGuard guard;
    co_await WaitForSeconds{seconds};
    LogWaited(log);
}

Routine TimedRealtime(HookLog* log, float seconds) {
    FrameGuard guard;
    co_await WaitForSecondsRealtime{seconds};
    LogWaited(log);
}

// Not a coroutine itself: it hands back the Routine of whichever wait was chosen, so it has no
// frame or guard of its own.
Routine Timed(HookLog* log, bool realtime, float seconds) {
    return realtime ? TimedRealtime(log, seconds) : TimedScaled(log, seconds);
}

Routine Inner(HookLog* log) {
    FrameGuard guard;
    log->Add("inner.begin");
    co_await NextFrame{};
    log->Add("inner.end@" + std::to_string(Time::frameCount()));
}

// Awaits the Inner routine directly instead of starting it on a behaviour; Inner's end resumes
// Outer within the same frame.
Routine Outer(HookLog* log) {
    FrameGuard guard;
    log->Add("outer.begin");
    co_await Inner(log);
    log->Add("outer.end@" + std::to_string(Time::frameCount()));
}

// Waits a frame first so that the exception leaves a resumed segment, not the StartCoroutine call.
Routine Throws(HookLog* log) {
    FrameGuard guard;
    co_await NextFrame{};
    log->Add("throwing");
    throw System::InvalidOperationException("routine failed");
}

Routine InnerThrows() {
    co_await NextFrame{};
    throw std::runtime_error("inner failed");
}

Routine CatchesInner(HookLog* log) {
    try {
        co_await InnerThrows();
    } catch (const std::runtime_error& e) {
        log->Add(std::string("caught ") + e.what());
    }
}

// Gives the tests runners wired to the fixture log and checks for leaked frames at the end. The
// counter is zeroed before a test and read after the engine reset, so a test may leave routines
// running.
class RoutineTest : public EngineTest {
protected:
    RoutineTest() { FrameGuard::s_Live = 0; }
    ~RoutineTest() override {
        // Whatever still runs is stopped by the reset; every frame must be gone after it.
        Kiln::ResetForTests();
        EXPECT_EQ(FrameGuard::s_Live, 0) << "a coroutine frame leaked";
    }

    Ref<Runner> MakeRunner(const std::string& name = "runner") {
        Ref<Runner> runner = Make(name)->AddComponent<Runner>();
        runner->log = &log;
        return runner;
    }
};

TEST_F(RoutineTest, FirstSegmentRunsInsideStartCoroutine) {
    Ref<Runner> runner = MakeRunner();
    Coroutine routine = runner->StartCoroutine(Steps(&log, 2));
    EXPECT_EQ(log.Joined(), "step0@0");
    EXPECT_TRUE(routine.IsRunning());
    frames.Step(2);
    EXPECT_EQ(log.Joined(), "step0@0 step1@1 done@2");
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(FrameGuard::s_Live, 0);
}

TEST_F(RoutineTest, ARoutineThatNeverWaitsFinishesInStart) {
    Ref<Runner> runner = MakeRunner();
    Coroutine routine = runner->StartCoroutine(Steps(&log, 0));
    EXPECT_EQ(log.Joined(), "done@0");
    EXPECT_FALSE(routine.IsRunning());
    // A finished routine still has a non-null handle; null is what a refused start returns.
    EXPECT_TRUE(routine != nullptr);
}

TEST_F(RoutineTest, ScaledWaitsStopUnderTimeScaleZeroRealWaitsGoOn) {
    Ref<Runner> runner = MakeRunner();
    runner->StartCoroutine(Timed(&log, false, 0.3f));
    runner->StartCoroutine(Timed(&log, true, 0.3f));
    // Both waits need three frames. The real one ends at frame 3; the scaled one makes no progress
    // through frame 5 and, once the scale is 1 again, ends three frames later at 8.
    Time::set_timeScale(0.0f);
    frames.Step(5);
    EXPECT_EQ(log.Joined(), "waited@3");
    Time::set_timeScale(1.0f);
    frames.Step(3);
    EXPECT_EQ(log.Joined(), "waited@3 waited@8");
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileCheckEveryFrame) {
    Ref<Runner> runner = MakeRunner();
    int counter = 0;
    // The closure is kept in a local because a lambda coroutine reaches its captures through the
    // closure object, which must outlive every resume.
    auto until = [&]() -> Routine {
        co_await WaitUntil{[&] { return counter >= 2; }};
        log.Add("until@" + std::to_string(Time::frameCount()));
    };
    auto whileWait = [&]() -> Routine {
        co_await WaitWhile{[&] { return counter < 3; }};
        log.Add("while@" + std::to_string(Time::frameCount()));
    };
    runner->StartCoroutine(until());
    runner->StartCoroutine(whileWait());
    // The hook runs before the waits are checked, so counter equals the frame number: counter >= 2
    // first holds at frame 2, counter < 3 first fails at frame 3.
    PlayerLoop::AddEarlyUpdateHook([&] { ++counter; });
    frames.Step(4);
    EXPECT_EQ(log.Joined(), "until@2 while@3");
}

TEST_F(RoutineTest, EvenASatisfiedWaitLastsAFrame) {
    Ref<Runner> runner = MakeRunner();
    auto quick = [&]() -> Routine {
        co_await WaitUntil{[] { return true; }};
        log.Add("a@" + std::to_string(Time::frameCount()));
        // Neither a true predicate nor a zero delay continues in the same frame, so a comes at 1
        // and b at 2.
        co_await WaitForSeconds{0.0f};
        log.Add("b@" + std::to_string(Time::frameCount()));
    };
    runner->StartCoroutine(quick());
    frames.Step(3);
    EXPECT_EQ(log.Joined(), "a@1 b@2");
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesButDisablingDoesNot) {
    Ref<Runner> runner = MakeRunner();
    Coroutine routine = runner->StartCoroutine(Forever(&log));
    runner->set_enabled(false);
    frames.Step();
    EXPECT_EQ(log.Joined(), "tick@1");
    // Deactivation ends the routine and frees its frame at once, with no frame stepped;
    // reactivating below does not bring it back.
    runner->gameObject()->SetActive(false);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(FrameGuard::s_Live, 0);
    runner->gameObject()->SetActive(true);
    frames.Step();
    EXPECT_EQ(log.Joined(), "tick@1");
}

TEST_F(RoutineTest, DestroyingTheBehaviourStopsItsRoutines) {
    Ref<Runner> runner = MakeRunner();
    Coroutine routine = runner->StartCoroutine(Forever(&log));
    Object::Destroy(runner);
    frames.Step();
    EXPECT_EQ(log.Joined(), "tick@1") << "deferred destroy: the frame still ran it";
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(FrameGuard::s_Live, 0);
    frames.Step();
    EXPECT_EQ(log.Joined(), "tick@1");
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    Ref<Runner> runner = MakeRunner();
    runner->gameObject()->SetActive(false);
    Coroutine routine = runner->StartCoroutine(Steps(&log, 1));
    EXPECT_TRUE(routine == nullptr);
    EXPECT_EQ(log.Joined(), "");
    EXPECT_EQ(FrameGuard::s_Live, 0);
    EXPECT_EQ(capture.Count(LogType::Warning, "couldn't be started"), 1u);
}

TEST_F(RoutineTest, StopCoroutineAndStopAll) {
    Ref<Runner> runner = MakeRunner();
    Coroutine first = runner->StartCoroutine(Forever(&log));
    Coroutine second = runner->StartCoroutine(Forever(&log));
    runner->StopCoroutine(first);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    frames.Step();
    EXPECT_EQ(log.Joined(), "tick@1");
    runner->StopAllCoroutines();
    EXPECT_FALSE(second.IsRunning());
    // Stopped routines must also leave no entry parked in the scheduler.
    EXPECT_EQ(detail::RoutineScheduler::WaitingCount(), 0u);
    runner->StopCoroutine(first); // already over: nothing happens
    Ref<Runner> other = MakeRunner("other");
    Coroutine third = runner->StartCoroutine(Forever(&log));
    other->StopCoroutine(third);
    EXPECT_TRUE(third.IsRunning()) << "another behaviour's handle is ignored";
    third.Stop();
    EXPECT_FALSE(third.IsRunning());
}

TEST_F(RoutineTest, ARoutineCanStopItself) {
    Ref<Runner> runner = MakeRunner();
    Coroutine self;
    auto selfStopping = [&]() -> Routine {
        FrameGuard guard;
        // This wait lets StartCoroutine return and fill self; the first segment runs before that
        // assignment, when self is still empty.
        co_await NextFrame{};
        // Stopping from inside does not cut the running segment short; it takes hold at the next
        // co_await, which never returns.
        runner->StopCoroutine(self);
        log.Add("still runs to its next wait");
        co_await NextFrame{};
        log.Add("never");
    };
    self = runner->StartCoroutine(selfStopping());
    frames.Step(3);
    EXPECT_EQ(log.Joined(), "still runs to its next wait");
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, AwaitingARoutineRunsItInline) {
    Ref<Runner> runner = MakeRunner();
    runner->StartCoroutine(Outer(&log));
    EXPECT_EQ(log.Joined(), "outer.begin inner.begin");
    frames.Step(2);
    EXPECT_EQ(log.Joined(), "outer.begin inner.begin inner.end@1 outer.end@1");
}

TEST_F(RoutineTest, AwaitingAStartedCoroutineWaitsForItsEnd) {
    Ref<Runner> runner = MakeRunner();
    auto waiter = [&]() -> Routine {
        FrameGuard guard;
        co_await runner->StartCoroutine(Steps(&log, 2));
        log.Add("after@" + std::to_string(Time::frameCount()));
    };
    runner->StartCoroutine(waiter());
    frames.Step(3);
    // The waiter goes on in the very frame its target finishes, right after done@2.
    EXPECT_EQ(log.Joined(), "step0@0 step1@1 done@2 after@2");
}

TEST_F(RoutineTest, AwaitingAStoppedCoroutineGoesOnAtTheNextRoutinePhase) {
    Ref<Runner> runner = MakeRunner();
    Ref<Runner> other = MakeRunner("other");
    Coroutine forever = other->StartCoroutine(Forever(&log));
    auto waiter = [&]() -> Routine {
        co_await forever;
        log.Add("released@" + std::to_string(Time::frameCount()));
    };
    runner->StartCoroutine(waiter());
    frames.Step();
    // Destroying the owner between frames stops forever, but the waiter is not resumed from inside
    // that call; it is released in frame 2.
    Object::DestroyImmediate(other);
    frames.Step();
    EXPECT_EQ(log.Joined(), "tick@1 released@2");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
    Ref<Runner> runner = MakeRunner();
    Coroutine failing = runner->StartCoroutine(Throws(&log));
    Coroutine healthy = runner->StartCoroutine(Forever(&log));
    frames.Step(2);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(healthy.IsRunning());
    EXPECT_EQ(log.Joined(), "throwing tick@1 tick@2");
    auto entries = capture.Entries();
    bool found = false;
    for (const auto& entry : entries) {
        // Other log entries are passed over; the exception entry must carry type and message as
        // its condition and name the owning behaviour and object in its stack trace.
        if (entry.type != LogType::Exception) continue;
        found = true;
        EXPECT_EQ(entry.condition, "System.InvalidOperationException: routine failed");
        EXPECT_THAT(entry.stackTrace, HasSubstr("Tests.Runner on scene object 'runner'"));
    }
    EXPECT_TRUE(found);
}

TEST_F(RoutineTest, AnInlineRoutinesExceptionReachesTheAwaitingRoutine) {
    Ref<Runner> runner = MakeRunner();
    runner->StartCoroutine(CatchesInner(&log));
    frames.Step(2);
    EXPECT_EQ(log.Joined(), "caught inner failed");
    EXPECT_EQ(capture.Count(LogType::Exception), 0u);
}

TEST_F(RoutineTest, ThrowingPredicateEndsTheRoutine) {
    Ref<Runner> runner = MakeRunner();
    auto bad = [&]() -> Routine {
        FrameGuard guard;
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }};
        log.Add("never");
    };
    Coroutine routine = runner->StartCoroutine(bad());
    frames.Step(2);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(capture.Count(LogType::Exception, "bad predicate"), 1u);
}

TEST_F(RoutineTest, EndOfFrameAndFixedUpdateWaits) {
    // Steps of 0.05 s fit more than once into a frame here, so both fixed waits can end within
    // frame 2.
    Time::set_fixedDeltaTime(0.05f);
    Ref<Runner> runner = MakeRunner();
    auto phases = [&]() -> Routine {
        co_await WaitForEndOfFrame{};
        log.Add("end@" + std::to_string(Time::frameCount()));
        co_await WaitForFixedUpdate{};
        log.Add("fixed@" + std::to_string(Time::frameCount()) + (Time::inFixedTimeStep() ? "+in" : "+out"));
        co_await WaitForFixedUpdate{};
        log.Add("fixed@" + std::to_string(Time::frameCount()));
    };
    // The hook runs in every frame; the check starts the routine once, in the middle of frame 1,
    // whose end still satisfies the first wait.
    PlayerLoop::AddUpdateHook([&] {
        if (Time::frameCount() == 1) runner->StartCoroutine(phases());
    });
    frames.Step(3);
    EXPECT_EQ(log.Joined(), "end@1 fixed@2+in fixed@2");
}

TEST_F(RoutineTest, SteadyResumingLeavesOneParkedEntryPerRoutine) {
    Ref<Runner> runner = MakeRunner();
    for (int i = 0; i < 10; ++i) runner->StartCoroutine(Forever(&log));
    frames.Step(5);
    // Ten routines over 5 frames make 50 ticks, yet the scheduler must hold 10 entries, not one
    // for each resume.
    EXPECT_EQ(detail::RoutineScheduler::WaitingCount(), 10u);
    EXPECT_EQ(log.entries.size(), 50u);
}

} // namespace RoutineTests

/*
 * Checks the order of work inside one engine frame, and how hooks, application events and shutdown
 * fit into it. Hooks, coroutines and recorders append to one shared log, and the tests compare
 * that log as a single string. Most tests step once to get first-frame work out of the way, clear
 * the log, then step again. Quit and Shutdown requests made before or during a frame take effect
 * at its end.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/YieldInstructions.h"

#include <stdexcept>

using namespace KilnTests;

namespace PlayerLoopTests {

// Each pass waits first and logs afterwards, so starting the routine adds no entry. The kind must
// be 0, 1 or 2: with another value nothing would suspend and the loop would spin forever. Both
// pointers are kept across suspensions and must outlive the routine.
Routine Every(HookLog* log, const char* entry, int kind) {
    while (true) {
        if (kind == 0) co_await NextFrame{};
        if (kind == 1) co_await WaitForEndOfFrame{};
        if (kind == 2) co_await WaitForFixedUpdate{};
        log->Add(entry);
    }
}

class PlayerLoopTest : public EngineTest {
protected:
    PlayerLoopTest() {
        // Application's reset drops the loop's subscriptions; the engine
        // reset after it puts them back.
        Application::ResetForTests();
        Kiln::ResetForTests();
        // One fixed step per frame, so the expected strings hold exactly one FixedUpdate for each
        // frame.
        Time::set_fixedDeltaTime(kFrameSeconds);
    }
    // Also drops handlers that captured a test's local variables by reference, such as the
    // quitting counter.
    ~PlayerLoopTest() override { Application::ResetForTests(); }
};

TEST_F(PlayerLoopTest, OneFrameRunsEveryPhaseInTheDocumentedOrder) {
    Ref<SceneObject> a = Make("a");
    // Keeps "a" alive through the scene load below, so no OnDisable or OnDestroy of its own gets
    // into the expected order.
    Object::DontDestroyOnLoad(a);
    Ref<Recorder> recorder = Record(a, "a");
    recorder->onStart = [this](Recorder& me) {
        me.StartCoroutine(Every(&log, "routine.NextFrame", 0));
        me.StartCoroutine(Every(&log, "routine.EndOfFrame", 1));
        me.StartCoroutine(Every(&log, "routine.Fixed", 2));
    };
    Ref<SceneObject> victim = Make("v");
    victim->AddComponent<IdleRecorder>(&log, "v");
    PlayerLoop::AddEarlyUpdateHook([this] { log.Add("early"); });
    PlayerLoop::AddUpdateHook([this] { log.Add("update"); });
    PlayerLoop::AddLateHook([this] { log.Add("late"); });
    SceneManager::RegisterScene("next", [this](Scene&) { log.Add("scene.build"); });
    SceneManager::sceneLoaded() += [this](Scene, LoadSceneMode) { log.Add("scene.loaded"); };
    // This frame runs Start, which launches the three routines; the next one then shows each of
    // them resuming at its own point.
    frames.Step();

    log.Clear();
    // Both requests are made before the frame, yet they are served after the end-of-frame
    // routines: first the destroy, then the scene switch.
    Object::Destroy(victim);
    SceneManager::LoadScene("next");
    frames.Step();
    EXPECT_EQ(log.Joined(), "early a.FixedUpdate routine.Fixed a.Update update routine.NextFrame a.LateUpdate late "
                            "routine.EndOfFrame v.OnDestroy scene.build scene.loaded");
}

TEST_F(PlayerLoopTest, HooksMayAddAndRemoveHooksWhileTheyRun) {
    PlayerLoop::HookId second = 0;
    PlayerLoop::AddUpdateHook([&] {
        log.Add("first");
        // True in the first frame only. "second" is removed before its turn and so doesn't run,
        // while "third", added in mid-pass, has to wait for the next frame. That gives "first",
        // then "first third".
        if (second) {
            PlayerLoop::RemoveHook(second);
            second = 0;
            PlayerLoop::AddUpdateHook([&] { log.Add("third"); });
        }
    });
    second = PlayerLoop::AddUpdateHook([&] { log.Add("second"); });
    frames.Step();
    EXPECT_EQ(log.Joined(), "first");
    frames.Step();
    EXPECT_EQ(log.Joined(), "first first third");
    EXPECT_FALSE(PlayerLoop::RemoveHook(12345678));
    EXPECT_THROW(PlayerLoop::AddLateHook(nullptr), System::ArgumentNullException);
}

TEST_F(PlayerLoopTest, AHookMayRemoveItself) {
    PlayerLoop::HookId self = 0;
    // The lambda captures self by reference because the id is known only once AddLateHook has
    // returned.
    self = PlayerLoop::AddLateHook([&] {
        log.Add("once");
        PlayerLoop::RemoveHook(self);
    });
    frames.Step(3);
    EXPECT_EQ(log.Joined(), "once");
}

TEST_F(PlayerLoopTest, ThrowingHookIsLoggedAndOthersRun) {
    PlayerLoop::AddEarlyUpdateHook([] { throw std::runtime_error("input broke"); });
    PlayerLoop::AddEarlyUpdateHook([&] { log.Add("after"); });
    Record(Make("a"), "a");
    // A single frame must show the logged exception, the later hook and the behaviour's Update, so
    // the throw may not end the phase or the frame.
    frames.Step();
    EXPECT_EQ(capture.Count(LogType::Exception, "input broke"), 1u);
    EXPECT_NE(log.Joined().find("after"), std::string::npos);
    EXPECT_NE(log.Joined().find("a.Update"), std::string::npos);
}

TEST_F(PlayerLoopTest, TickInsideATickIsRefused) {
    PlayerLoop::AddUpdateHook([] { PlayerLoop::Tick(1.0f); });
    frames.Step();
    // A count of 1 shows that the nested Tick didn't advance the frame.
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_EQ(capture.Count(LogType::Error, "inside a frame"), 1u);
}

TEST_F(PlayerLoopTest, ApplicationEventsReachRunningBehavioursOnly) {
    Record(Make("on"), "on");
    Ref<Recorder> off = Record(Make("off"), "off");
    off->set_enabled(false);
    log.Clear();
    Application::RaiseFocus(false);
    Application::RaisePause(true);
    EXPECT_EQ(log.Joined(), "on.Focus(false) on.Pause(true)");

    // Application's reset drops subscribers; the next frame subscribes again.
    Application::ResetForTests();
    frames.Step();
    log.Clear();
    Application::RaisePause(false);
    EXPECT_EQ(log.Joined(), "on.Pause(false)");
}

TEST_F(PlayerLoopTest, QuitRequestShutsDownOnceAfterTheFrame) {
    Ref<SceneObject> kept = Make("kept");
    Object::DontDestroyOnLoad(kept);
    Record(kept, "k");
    Record(Make("s"), "s");
    int quitting = 0;
    Application::Quitting() += [&] { ++quitting; };
    frames.Step();
    log.Clear();

    Application::Quit();
    frames.Step();
    EXPECT_TRUE(PlayerLoop::IsShutDown());
    EXPECT_EQ(quitting, 1);
    EXPECT_EQ(log.Count("k.Quit"), 1u);
    EXPECT_EQ(log.Count("s.Quit"), 1u);
    EXPECT_EQ(log.Count("k.OnDestroy"), 1u);
    EXPECT_EQ(log.Count("s.OnDestroy"), 1u);
    // DontDestroyOnLoad protects against scene loads, not against shutdown.
    EXPECT_TRUE(kept == nullptr);
    const std::string joined = log.Joined();
    EXPECT_LT(joined.find("k.Quit"), joined.find("k.OnDisable"));

    log.Clear();
    // After shutdown both another frame and another Shutdown do nothing: no hooks run, and the
    // quitting event isn't raised again.
    frames.Step();
    PlayerLoop::Shutdown();
    EXPECT_EQ(log.Joined(), "");
    EXPECT_EQ(quitting, 1);
}

TEST_F(PlayerLoopTest, ShutdownAskedForInsideAFrameWaitsForItsEnd) {
    Ref<Recorder> recorder = Record(Make("a"), "a");
    frames.Step();
    // Shutdown is called from Update, yet LateUpdate still runs before the Quit, OnDisable and
    // OnDestroy entries.
    recorder->onUpdate = [](Recorder&) { PlayerLoop::Shutdown(); };
    log.Clear();
    frames.Step();
    EXPECT_EQ(log.Joined(), "a.FixedUpdate a.Update a.LateUpdate a.Quit a.OnDisable a.OnDestroy");
}

} // namespace PlayerLoopTests

/*
 * Fixes the order in which behaviours get their hooks, from creation to destruction, including
 * toggling, exceptions and changes made from inside a hook. Recorder writes its hooks into the
 * fixture's log as "label.Hook", and the tests compare the joined log, so a missing, extra or
 * moved hook fails. Adding to an active object and toggling call their hooks at once, while Start,
 * the update hooks and Destroy wait for a frame. The PlayerLoop counters show how many behaviours
 * are on the frame lists.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/PlayerLoop.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <utility>

using namespace KilnTests;
using ::testing::HasSubstr;

namespace {

class MonoBehaviourLifecycle : public EngineTest {
protected:
    // One fixed step per frame keeps the logs short.
    MonoBehaviourLifecycle() { Time::set_fixedDeltaTime(kFrameSeconds); }

    // Clearing first drops what was logged before the step, such as Awake and OnEnable from adding
    // a component, so the result holds only what these frames caused.
    std::string StepAndLog(int count = 1) {
        log.Clear();
        frames.Step(count);
        return log.Joined();
    }
};

TEST_F(MonoBehaviourLifecycle, FullOrderFromAddToDestroy) {
    Ref<SceneObject> a = Make("a");
    Record(a, "a");
    EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable");
    // There is no FixedUpdate in a behaviour's first frame: fixed steps come before Start within a
    // frame, and a behaviour that has not started is left out of them.
    EXPECT_EQ(StepAndLog(), "a.Start a.Update a.LateUpdate");
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate a.Update a.LateUpdate");
    // Destroy just marks the object. It still runs the whole next frame and gets OnDisable and
    // OnDestroy at the end of it.
    Object::Destroy(a);
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate a.Update a.LateUpdate a.OnDisable a.OnDestroy");
    // The Ref itself was not changed; it compares equal to null because its target is gone.
    EXPECT_TRUE(a == nullptr);
    EXPECT_EQ(StepAndLog(), "");
}

TEST_F(MonoBehaviourLifecycle, ObjectCreatedDuringUpdateStartsAndUpdatesNextFrame) {
    Ref<SceneObject> a = Make("a");
    Ref<Recorder> spawner = Record(a, "a");
    Ref<SceneObject> spawned;
    spawner->onUpdate = [&](Recorder&) {
        // The hook runs every frame, so without this guard the second frame would spawn another
        // object.
        if (spawned) return;
        spawned = Make("c");
        Record(spawned, "c");
    };
    // Awake and OnEnable run inside AddComponent, in the middle of a's Update. The new behaviour
    // gets no LateUpdate in this frame either, since it has not started.
    EXPECT_EQ(StepAndLog(), "a.Start a.Update c.Awake c.OnEnable a.LateUpdate");
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate c.Start a.Update c.Update a.LateUpdate c.LateUpdate");
}

TEST_F(MonoBehaviourLifecycle, AddedBetweenFramesStartsInTheNextTick) {
    // This empty frame shows that the missing FixedUpdate below comes from the component being new
    // and not from the clock's first frame.
    frames.Step();
    Record(Make("a"), "a");
    EXPECT_EQ(StepAndLog(), "a.Start a.Update a.LateUpdate");
}

TEST_F(MonoBehaviourLifecycle, DestroyedByAnotherDuringUpdateRunsToTheEndOfTheFrame) {
    Ref<SceneObject> a = Make("a");
    Ref<SceneObject> b = Make("b");
    Ref<Recorder> killer = Record(a, "a");
    Record(b, "b");
    frames.Step();
    // Set after the first frame, so both behaviours are started before one destroys the other. The
    // marked one comes later in the order and must still get its Update and LateUpdate.
    killer->onUpdate = [&](Recorder&) { Object::Destroy(b); };
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate b.FixedUpdate a.Update b.Update a.LateUpdate b.LateUpdate b.OnDisable b.OnDestroy");
    EXPECT_TRUE(b == nullptr);
    EXPECT_TRUE(a != nullptr);
}

TEST_F(MonoBehaviourLifecycle, DestroyingSelfInUpdateEndsAfterLateUpdate) {
    Ref<SceneObject> a = Make("a");
    Ref<Recorder> self = Record(a, "a");
    frames.Step();
    self->onUpdate = [](Recorder& me) { Object::Destroy(me.gameObject()); };
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate a.Update a.LateUpdate a.OnDisable a.OnDestroy");
    EXPECT_TRUE(self == nullptr);
}

TEST_F(MonoBehaviourLifecycle, DestroyImmediateOfSelfInsideItsHookFallsBackToEndOfFrame) {
    Ref<SceneObject> a = Make("a");
    Ref<Recorder> self = Record(a, "a");
    frames.Step();
    // Destroying at once would take away the component whose Update is still running. The engine
    // logs an error and destroys it at the end of the frame instead.
    self->onUpdate = [](Recorder& me) { Object::DestroyImmediate(me.gameObject()); };
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate a.Update a.LateUpdate a.OnDisable a.OnDestroy");
    EXPECT_EQ(capture.Count(LogType::Error, "DestroyImmediate"), 1u);
}

TEST_F(MonoBehaviourLifecycle, ChangesDuringUpdateNeitherSkipNorRepeatOthers) {
    Ref<SceneObject> a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d");
    Record(a, "a");
    Ref<Recorder> meddler = Record(b, "b");
    Record(c, "c");
    Record(d, "d");
    frames.Step();
    bool done = false;
    meddler->onUpdate = [&](Recorder&) {
        // std::exchange returns the old value and stores true, so the changes happen in the first
        // call and later calls leave at once.
        if (std::exchange(done, true)) return;
        // This object comes right behind the running one in the update order. Its removal must not
        // make the loop skip d, and e, added during the same pass, must not be updated yet.
        Object::DestroyImmediate(c);
        Record(Make("e"), "e");
    };
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate b.FixedUpdate c.FixedUpdate d.FixedUpdate "
                            "a.Update b.Update c.OnDisable c.OnDestroy e.Awake e.OnEnable d.Update "
                            "a.LateUpdate b.LateUpdate d.LateUpdate");
    // Only the middle of the trace is checked: e starts before any Update of the frame and takes
    // its place at the end of the order.
    EXPECT_THAT(StepAndLog(), HasSubstr("e.Start a.Update b.Update d.Update e.Update"));
}

TEST_F(MonoBehaviourLifecycle, ComponentOnInactiveObjectWaitsForActivation) {
    Ref<SceneObject> a = Make("a");
    a->SetActive(false);
    Record(a, "a");
    EXPECT_EQ(StepAndLog(), "");
    log.Clear();
    a->SetActive(true);
    EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable");
    EXPECT_EQ(StepAndLog(), "a.Start a.Update a.LateUpdate");
}

TEST_F(MonoBehaviourLifecycle, ActivationRunsAwakeThenEnablePerComponentParentsFirst) {
    Ref<SceneObject> parent = Make("p");
    Ref<SceneObject> child = Make("c", parent);
    parent->SetActive(false);
    Record(parent, "p1");
    Record(parent, "p2");
    Record(child, "c1");
    parent->SetActive(true);
    // A component finishes both Awake and OnEnable before the next one begins, so p1 cannot count
    // on p2 being awake in its OnEnable. Components go in the order they were added, and a
    // parent's come before its child's.
    EXPECT_EQ(log.Joined(), "p1.Awake p1.OnEnable p2.Awake p2.OnEnable c1.Awake c1.OnEnable");
    log.Clear();
    parent->SetActive(false);
    EXPECT_EQ(log.Joined(), "p1.OnDisable p2.OnDisable c1.OnDisable");
}

TEST_F(MonoBehaviourLifecycle, InactiveChildStaysSilentWhenItsParentToggles) {
    Ref<SceneObject> parent = Make("p");
    Ref<SceneObject> child = Make("c", parent);
    Record(parent, "p");
    Record(child, "c");
    // The child's own flag is off, so bringing the parent back must not enable it: being active in
    // the hierarchy takes both.
    child->SetActive(false);
    log.Clear();
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(log.Joined(), "p.OnDisable p.OnEnable");
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(MonoBehaviourLifecycle, DisabledBehaviourAwakesWithoutEnableAndStartsOnceEnabled) {
    Ref<SceneObject> a = Make("a");
    // The object starts inactive so that the behaviour can be disabled before it awakes. On an
    // active object, Record would already have run OnEnable.
    a->SetActive(false);
    Ref<Recorder> r = Record(a, "a");
    r->set_enabled(false);
    a->SetActive(true);
    // Awake depends on the object being active; OnEnable and Start also need the behaviour to be
    // enabled.
    EXPECT_EQ(log.Joined(), "a.Awake");
    EXPECT_FALSE(r->isActiveAndEnabled());
    EXPECT_EQ(StepAndLog(), "");
    log.Clear();
    r->set_enabled(true);
    EXPECT_EQ(log.Joined(), "a.OnEnable");
    EXPECT_EQ(StepAndLog(), "a.Start a.Update a.LateUpdate");
}

TEST_F(MonoBehaviourLifecycle, StartRunsOnceAcrossDisableAndEnable) {
    Ref<Recorder> r = Record(Make("a"), "a");
    frames.Step();
    r->set_enabled(false);
    r->set_enabled(true);
    frames.Step();
    EXPECT_EQ(log.Count("a.Start"), 1u);
    // The log is not cleared in this test, so the count takes in the OnEnable from adding and the
    // one from enabling again.
    EXPECT_EQ(log.Count("a.OnEnable"), 2u);
    EXPECT_EQ(log.Count("a.OnDisable"), 1u);
}

TEST_F(MonoBehaviourLifecycle, DisabledBeforeItsFirstFrameStartsWhenEnabledAgain) {
    Ref<Recorder> r = Record(Make("a"), "a");
    // Start is still owed at this point. The disabled behaviour must not count as started, or
    // enabling it later would lead straight to Update.
    r->set_enabled(false);
    EXPECT_EQ(StepAndLog(), "");
    r->set_enabled(true);
    EXPECT_EQ(StepAndLog(), "a.Start a.Update a.LateUpdate");
}

TEST_F(MonoBehaviourLifecycle, HookThatDisablesItselfInOnEnableLeavesNoFrameEntry) {
    Ref<SceneObject> a = Make("a");
    a->SetActive(false);
    Ref<Recorder> r = Record(a, "a");
    // The behaviour turns itself off while it is being enabled. If the engine went on as though it
    // were still on, an entry would stay in the start list, which the zero count below rules out.
    r->onEnable = [](Recorder& me) { me.set_enabled(false); };
    a->SetActive(true);
    EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable a.OnDisable");
    EXPECT_EQ(PlayerLoop::PendingStartCount(), 0u);
    EXPECT_EQ(StepAndLog(), "");
}

TEST_F(MonoBehaviourLifecycle, ParentDestroyedDisablesAllThenDestroysParentFirst) {
    Ref<SceneObject> parent = Make("p");
    Ref<SceneObject> child = Make("c", parent);
    Record(parent, "p");
    Ref<Recorder> childRecorder = Record(child, "c");
    log.Clear();
    Object::Destroy(parent);
    frames.Step();
    // OnDisable goes through the whole tree before the first OnDestroy, so no part of the tree has
    // had its OnDestroy while others are still being disabled.
    EXPECT_EQ(log.Joined(), "p.Start c.Start p.Update c.Update p.LateUpdate c.LateUpdate "
                            "p.OnDisable c.OnDisable p.OnDestroy c.OnDestroy");
    EXPECT_TRUE(child == nullptr);
    EXPECT_TRUE(childRecorder == nullptr);
}

TEST_F(MonoBehaviourLifecycle, NeverAwokenComponentGetsNoDisableOrDestroy) {
    Ref<SceneObject> a = Make("a");
    a->SetActive(false);
    Ref<Recorder> r = Record(a, "a");
    // Destroys the component alone and not its object. It never had an Awake, so there is nothing
    // to pair OnDisable and OnDestroy with.
    Object::Destroy(r);
    frames.Step();
    EXPECT_EQ(log.Joined(), "");
    EXPECT_TRUE(r == nullptr);
    EXPECT_TRUE(a != nullptr);
}

TEST_F(MonoBehaviourLifecycle, DestroyingOneComponentKeepsTheObjectAndOthers) {
    Ref<SceneObject> a = Make("a");
    Ref<Recorder> first = Record(a, "a1");
    Ref<Recorder> second = Record(a, "a2");
    frames.Step();
    log.Clear();
    // No hook is running here, so this takes effect at once and the checks need no further frame.
    Object::DestroyImmediate(first);
    EXPECT_EQ(log.Joined(), "a1.OnDisable a1.OnDestroy");
    EXPECT_TRUE(first == nullptr);
    EXPECT_TRUE(second != nullptr);
    EXPECT_EQ(a->GetComponents<Recorder>().size(), 1u);
}

TEST_F(MonoBehaviourLifecycle, ExceptionInAHookIsLoggedWithContextAndTheFrameGoesOn) {
    Ref<Recorder> thrower = Record(Make("a"), "a");
    Record(Make("b"), "b");
    frames.Step();
    // Recorder logs the hook before it runs the action, so a.Update appears in the trace although
    // it throws. The thrower also keeps its LateUpdate.
    thrower->onUpdate = [](Recorder&) { throw System::InvalidOperationException("boom"); };
    EXPECT_EQ(StepAndLog(), "a.FixedUpdate b.FixedUpdate a.Update b.Update a.LateUpdate b.LateUpdate");
    auto entries = capture.Entries();
    // Requiring exactly one keeps the loop below from passing without having checked anything.
    ASSERT_EQ(capture.Count(LogType::Exception), 1u);
    for (const auto& entry : entries) {
        if (entry.type != LogType::Exception) continue;
        EXPECT_EQ(entry.condition, "System.InvalidOperationException: boom");
        EXPECT_THAT(entry.stackTrace, HasSubstr("Update of Tests.Recorder on scene object 'a'"));
    }
}

TEST_F(MonoBehaviourLifecycle, ExceptionInAwakeStillEnables) {
    Ref<SceneObject> a = Make("a");
    a->SetActive(false);
    Ref<Recorder> r = Record(a, "a");
    // A standard exception rather than one of the System types; it must be caught and logged as
    // well.
    r->onAwake = [](Recorder&) { throw std::runtime_error("bad awake"); };
    a->SetActive(true);
    EXPECT_EQ(log.Joined(), "a.Awake a.OnEnable");
    EXPECT_EQ(capture.Count(LogType::Exception, "bad awake"), 1u);
}

TEST_F(MonoBehaviourLifecycle, IdleBehavioursStayOffTheFrameLists) {
    for (int i = 0; i < 50; ++i) Make("idle")->AddComponent<IdleRecorder>(&log, "idle");
    Record(Make("busy"), "busy");
    frames.Step();
    // The 50 idle behaviours override no frame hook, so the lists hold just the busy one. They
    // still get their Start, as the last check shows.
    EXPECT_EQ(PlayerLoop::UpdateCount(), 1u);
    EXPECT_EQ(PlayerLoop::LateUpdateCount(), 1u);
    EXPECT_EQ(PlayerLoop::FixedUpdateCount(), 1u);
    EXPECT_EQ(log.Count("idle.Start"), 50u);
}

// A behaviour whose Update is private still counts as overriding it.
class PrivateUpdate : public MonoBehaviour {
public:
    int updates = 0;

private:
    // Access is checked against the class a call is made through, so a call through the base
    // reaches this override. Finding out that it exists must not depend on it being public.
    void Update() override { ++updates; }
};

TEST_F(MonoBehaviourLifecycle, NonPublicOverrideIsStillDetected) {
    Ref<PrivateUpdate> behaviour = Make("a")->AddComponent<PrivateUpdate>();
    frames.Step(3);
    EXPECT_EQ(behaviour->updates, 3);
}

// The scripted-behaviour case: the class overrides Update, an instance opts out.
class OptOut : public MonoBehaviour {
public:
    int updates = 0;
    // Awake runs inside AddComponent, before the first frame, so this instance is off the update
    // list by the time Update would be called.
    void Awake() override { SetFrameHooks(FrameHookNone); }
    void Update() override { ++updates; }
    void OptIn() { SetFrameHooks(FrameHookUpdate); }
};

TEST_F(MonoBehaviourLifecycle, SetFrameHooksNarrowsAndRestoresTheLists) {
    Ref<OptOut> behaviour = Make("a")->AddComponent<OptOut>();
    frames.Step(2);
    EXPECT_EQ(behaviour->updates, 0);
    // The entry itself must be gone, not just the call skipped, so that an instance which opts out
    // costs nothing per frame.
    EXPECT_EQ(PlayerLoop::UpdateCount(), 0u);
    // Changes the hooks of a behaviour that has already started; the two frames that follow give
    // exactly two updates.
    behaviour->OptIn();
    frames.Step(2);
    EXPECT_EQ(behaviour->updates, 2);
}

} // namespace

/*
 * Checks an animator that plays states from a controller, fires clip events, takes transitions and
 * cross-fades. The fixture builds three states, run, jump and die, and puts the animator on the
 * same object as a receiver that writes the events into the shared log. Tests mostly pass their
 * own time steps to Update, so positions can be worked out by hand; one steps frames instead to
 * bring in the time scale.
 */
#include "../EngineTestSupport.h"

#include "kiln/engine/effects/Animator.h"

namespace KilnTests {
namespace {

// Handlers are bound by the event's function name, so these strings must match those in the
// fixture's clips. They keep the raw log pointer, which must outlive the component.
class StepSounds : public MonoBehaviour, public AnimationEventReceiver {
public:
    explicit StepSounds(HookLog* log) {
        RegisterAnimationEvent("Step", [log](const AnimationEvent& e) { log->Add("Step(" + e.stringParameter + ")"); });
        RegisterAnimationEvent("Dead", [log, this](const AnimationEvent&) {
            log->Add("Dead");
            // This destroys the animator as well, since it sits on the same object, while its
            // Update is still delivering the event.
            if (destroyOnDead) Object::DestroyImmediate(gameObject());
        });
    }
    bool destroyOnDead = false;
};

class AnimatorTest : public EngineTest {
protected:
    AnimatorTest() {
        auto run = Object::Create<AnimationClip>("run", 1.0f, true);
        run->AddEvent({0.5f, "Step", "left"});
        auto die = Object::Create<AnimationClip>("die", 2.0f, false);
        die->AddEvent({2.0f, "Dead", ""});
        auto jump = Object::Create<AnimationClip>("jump", 0.5f, false);
        // StepSounds registers no handler of this name, which is what brings out the missing
        // receiver error.
        jump->AddEvent({0.25f, "Nobody", ""});
        controller = Object::Create<RuntimeAnimatorController>("hero");
        // Order matters: the state added first is the one the animator starts in.
        controller->AddState("run", run);
        controller->AddState("die", die);
        controller->AddState("jump", jump, 2.0f);
        controller->AddParameter({"Jump", AnimatorControllerParameterType::Trigger});
        controller->AddParameter({"Speed", AnimatorControllerParameterType::Float, 1.5f});
        controller->AddTransition({"run", "jump", "Jump"});
        // With no parameter named, this one waits for exit time 1.0, the clip's end, and then
        // switches without a blend.
        controller->AddTransition({"jump", "run", "", true, 1.0f, 0.0f});
        auto object = Make("hero");
        sounds = object->AddComponent<StepSounds>(&log);
        animator = object->AddComponent<Animator>();
        animator->set_runtimeAnimatorController(controller);
    }
    Ref<RuntimeAnimatorController> controller;
    Ref<StepSounds> sounds;
    Ref<Animator> animator;
};

TEST_F(AnimatorTest, EventsFireOncePerCrossingAndPerLoop) {
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run")) << "the first state is the default";
    // The 0.5 event lies between the steps at 0.3 and 0.6, so it has to be found by crossing, not
    // by an exact match.
    for (int i = 0; i < 10; ++i) animator->Update(0.3f); // 3 s: crossings at 0.5, 1.5, 2.5
    EXPECT_EQ(log.Joined(), "Step(left) Step(left) Step(left)");
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_NEAR(info.normalizedTime, 3.0f, 1e-4f) << "loops count in normalizedTime";
    // playbackTime is the place within the clip, so after three whole loops it is back at 0 while
    // normalizedTime reads 3.
    EXPECT_NEAR(animator->playbackTime(), 0.0f, 1e-4f);
    animator->Update(2.0f); // one step over two loops fires both
    EXPECT_EQ(log.Count("Step(left)"), 5u);

    log.Clear();
    animator->Play("die");
    // The event sits on the clip's very end at 2.0, so the overshooting step must still fire it,
    // and the second step, starting from the end, must not fire it again.
    animator->Update(5.0f);
    animator->Update(5.0f);
    EXPECT_EQ(log.Joined(), "Dead") << "a clip that doesn't loop passes its end once";
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, TriggersExitTimesAndCrossFades) {
    animator->SetTrigger("Jump");
    animator->Update(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("jump"));
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    animator->Update(0.2f); // jump plays at speed 2: 0.4 of its 0.5 s, its event at 0.25 passed
    EXPECT_EQ(capture.Count(LogType::Error, "AnimationEvent 'Nobody' on animation 'jump' has no receiver"), 1u);
    // Another 0.2 s of clip time would take 0.4 to 0.6, past the end at 0.5.
    animator->Update(0.1f); // its exit time: back to run
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run"));
    animator->Update(0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run")) << "the trigger was used up";

    animator->CrossFade("die", 0.5f); // half of run's 1 s
    EXPECT_TRUE(animator->IsInTransition(0));
    // Half of the 0.5 s fade: run is still the current state and die the next one, until the fade
    // completes.
    animator->Update(0.25f);
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("die"));
    EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-4f);
    animator->Update(0.25f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("die"));
    EXPECT_NEAR(animator->playbackTime(), 0.5f, 1e-4f) << "the next state ran during the fade";

    animator->set_speed(0.0f);
    animator->Update(10.0f);
    EXPECT_NEAR(animator->playbackTime(), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownNamesWarnAndFrameUpdatesUseScaledTime) {
    animator->Play("fly");
    EXPECT_EQ(capture.Count(LogType::Warning, "State could not be found"), 1u);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run"));
    animator->SetFloat("Nope", 1.0f);
    EXPECT_EQ(capture.Count(LogType::Warning, "Parameter 'Nope' does not exist."), 1u);
    EXPECT_EQ(animator->GetFloat("Speed"), 1.5f);
    // The fixture sets up nothing on layer 1; asking for it gives a length of 0 and doesn't fail.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).length, 0.0f);
    EXPECT_EQ(Animator::StringToHash("run"), animator->GetCurrentAnimatorStateInfo(0).shortNameHash);

    Time::set_timeScale(0.5f);
    frames.Step(4); // 0.4 s of frames, 0.2 s of game time
    EXPECT_NEAR(animator->playbackTime(), 0.2f, 1e-4f);
}

TEST_F(AnimatorTest, AReceiverDestroyingTheAnimatorEndsTheStep) {
    sounds->destroyOnDead = true;
    animator->Play("die");
    // The step passes the event at 2.0, whose handler destroys the animator, so Update must not go
    // on using its own state. The Ref can still be asked whether its target lives.
    animator->Update(3.0f);
    EXPECT_EQ(log.Joined(), "Dead");
    EXPECT_FALSE(animator.IsAlive());
}

} // namespace
} // namespace KilnTests

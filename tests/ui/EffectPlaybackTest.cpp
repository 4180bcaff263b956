/*
 * Exercises effect playback: particle speed, length and quality culling, sound and pause events
 * sent by animations, and skeletal animations that restart their particle effects. Quality level,
 * effect state and the audio receiver are static, so the base fixture resets them around its
 * tests. Derived fixtures add an animator with a recording audio receiver, or a skeleton with a
 * replay component. Most checks call a method and read the engine component it changed; the
 * random-pick and optimizer tests instead toggle an object's activation to trigger the work.
 */
#include "UIComponentTestSupport.h"

#include "ui/playback/AnimationEventDispatcher.h"
#include "ui/playback/EffectObject.h"
#include "ui/playback/ParticleEffecter.h"
#include "ui/playback/ParticleSystemOptimize.h"
#include "ui/playback/RandomPlayAnim.h"
#include "ui/playback/SpineReplay.h"
#include "ui/seams/AudioEvents.h"

#include "kiln/engine/QualitySettings.h"
#include "kiln/engine/Random.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/effects/ParticleSystem.h"
#include "kiln/engine/effects/RuntimeAnimatorController.h"
#include "kiln/engine/skeletal/SkeletonAnimation.h"
#include "kiln/engine/skeletal/SkeletonDataAsset.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace KilnEngine;
using namespace UITests;

namespace {

// Stands in for the audio receiver and keeps the calls in order as plain text, so a test can
// compare a whole sequence at once.
class RecordingAudio final : public UC::Seams::AudioEvents {
public:
    void PlaySFX(const std::string& name) override { calls.push_back("play " + name); }
    void StopSFX(const std::string& name) override { calls.push_back("stop " + name); }
    void StopBGM() override { calls.push_back("stop bgm"); }
    std::vector<std::string> calls;
};

class EffectPlaybackTest : public UIComponentTest {
protected:
    EffectPlaybackTest() {
        EffectObject::ResetForTests();
        QualitySettings::ResetForTests();
        // Five names make levels 0 to 4 available, which the level tests below rely on.
        QualitySettings::set_names({"Lowest", "Low", "Mid", "High", "Ultra"});
    }
    ~EffectPlaybackTest() override {
        EffectObject::ResetForTests();
        QualitySettings::ResetForTests();
        // The receiver is held statically, so a recorder installed by a derived fixture must be
        // removed before the next test.
        UC::Seams::AudioEvents::Reset();
    }
    Ref<ParticleSystem> System(const std::string& name, const Ref<SceneObject>& parent) {
        Ref<ParticleSystem> system = Make(name, parent)->AddComponent<ParticleSystem>();
        // Looping has to be off by default here, since one active looping system turns the
        // calculated effect length into -1.
        system->main().playOnAwake = false;
        system->main().loop = false;
        return system;
    }
};

TEST_F(EffectPlaybackTest, QualityLevelsShowTheirDetailListsAndARepeatChangesNothing) {
    Ref<SceneObject> root = Make("Effect");
    Ref<EffectObject> effect = root->AddComponent<EffectObject>();
    Ref<SceneObject> mid = Make("Mid", root);
    Ref<SceneObject> high = Make("High", root);
    effect->cullLevel1 = {mid};
    effect->cullLevel2 = {high};
    struct Case {
        int level;
        bool mid, high;
    };
    // The mid list shows from level 2 upwards and the high list from level 3. Ending on 4 after 1
    // proves that hidden objects come back.
    for (const Case c : {Case{3, true, true}, Case{2, true, false}, Case{1, false, false}, Case{4, true, true}}) {
        SCOPED_TRACE(c.level);
        QualitySettings::SetQualityLevel(c.level);
        EXPECT_TRUE(effect->HandlePerformance());
        EXPECT_EQ(mid->activeSelf(), c.mid);
        EXPECT_EQ(high->activeSelf(), c.high);
    }
    QualitySettings::SetQualityLevel(2);
    effect->HandlePerformance();
    // Level 2 has just hidden this object. Showing it by hand reveals whether the second call
    // applies the lists again, which it must not.
    high->SetActive(true);
    effect->HandlePerformance();
    EXPECT_TRUE(high->activeSelf()) << "2 again: nothing is applied";

    Ref<EffectObject> fresh = Make("Fresh")->AddComponent<EffectObject>();
    Ref<SceneObject> shown = Make("Shown");
    fresh->cullLevel2 = {shown};
    // Level 0 on an untouched effect behaves as if it were already applied, so the list is not
    // hidden, although level 1 would hide it.
    QualitySettings::SetQualityLevel(0);
    fresh->HandlePerformance();
    EXPECT_TRUE(shown->activeSelf()) << "level 0 at first: the template's state stays";
}

TEST_F(EffectPlaybackTest, SpeedChangesScaleTheAuthoredSpeedsAndResetRestoresThem) {
    Ref<SceneObject> root = Make("Effect");
    Ref<EffectObject> effect = root->AddComponent<EffectObject>();
    Ref<ParticleSystem> a = System("A", root);
    a->main().simulationSpeed = 1.5f;
    Ref<ParticleSystem> hidden = System("Hidden", root);
    hidden->main().simulationSpeed = 2.0f;
    // Hidden before the first speed change, so the search for systems has to include inactive
    // objects.
    hidden->Owner()->SetActive(false);
    effect->ChangeParticleSpeed(2);
    // From the authored 1.5 the result is 1.5 * 0.5 = 0.75. Building on the earlier doubling would
    // give 3 * 0.5 = 1.5 instead.
    effect->ChangeParticleSpeed(0.5f);
    EXPECT_FLOAT_EQ(a->main().simulationSpeed, 0.75f) << "from the authored speed, not the last one";
    EXPECT_FLOAT_EQ(hidden->main().simulationSpeed, 1.0f) << "inactive systems too";
    effect->ResetParticleSpeed();
    EXPECT_FLOAT_EQ(a->main().simulationSpeed, 1.5f);
    EXPECT_FLOAT_EQ(hidden->main().simulationSpeed, 2.0f);
}

TEST_F(EffectPlaybackTest, LengthsCountDelayDurationAndTheLongestLifetime) {
    Ref<SceneObject> root = Make("Effect");
    Ref<EffectObject> effect = root->AddComponent<EffectObject>();
    Ref<ParticleSystem> a = System("A", root);
    a->main().startDelay = 0.5f;
    a->main().duration = 2.0f;
    a->main().startLifetime = MinMaxCurve(1.0f, 3.0f);
    Ref<ParticleSystem> curve = System("Curve", root);
    curve->main().duration = 1.0f;
    // The curve peaks at 1.5 and is multiplied by 2, so the longest lifetime is 3 and this system
    // lasts 1 + 3 = 4.
    curve->main().startLifetime = MinMaxCurve(2.0f, AnimationCurve({{0, 0.5f}, {1, 1.5f}}));
    Ref<ParticleSystem> silent = System("Silent", root);
    silent->main().duration = 50.0f;
    // With emission off, the duration of 50 must not count towards the length.
    silent->emission().enabled = false;
    // The longest system wins: 0.5 delay + 2 duration + 3 longest lifetime = 5.5, against 4 for
    // the curve.
    EXPECT_FLOAT_EQ(effect->CalcEffectDuration(), 5.5f);

    Ref<ParticleSystem> loop = System("Loop", root);
    loop->main().loop = true;
    // One looping system makes the whole effect endless, reported as -1.
    EXPECT_FLOAT_EQ(effect->CalcEffectDuration(), -1.0f);
    // Unlike the speed changes, the length calculation skips inactive objects, so the effect is
    // finite again.
    loop->Owner()->SetActive(false);
    EXPECT_FLOAT_EQ(effect->CalcEffectDuration(), 5.5f) << "inactive objects are not searched";

    Ref<EffectObject> none = Make("None")->AddComponent<EffectObject>();
    EXPECT_FLOAT_EQ(none->CalcEffectDuration(), 0.0f);

    Ref<EffectObject> authored = Make("Authored")->AddComponent<EffectObject>();
    // An authored duration takes precedence over the particle systems, even over a child lasting
    // 40.
    authored->duration = 4.0f;
    System("Long", Ref<SceneObject>(authored->Owner()))->main().duration = 40.0f;
    EXPECT_FLOAT_EQ(authored->GetParticleSystemDuration(), 4.0f);
    // Here lifetime overlaps the duration and is not added to it: 0.5 + max(2, 3) = 3.5, where
    // CalcEffectDuration gives 5.5 for the same system.
    EXPECT_FLOAT_EQ(effect->GetParticleSystemDuration(), 3.5f) << "delay + max(duration, lifetime multiplier)";
}

TEST_F(EffectPlaybackTest, PlayActivatesAndPlaysPlayFromStartsAtTheTime) {
    Ref<SceneObject> root = Make("Effect");
    Ref<EffectObject> effect = root->AddComponent<EffectObject>();
    Ref<ParticleSystem> system = System("A", root);
    system->main().duration = 3.0f;
    // The effect starts inactive, so Play has to activate the object as well as start its systems.
    root->SetActive(false);
    effect->Play();
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(system->isPlaying());
    effect->PlayFrom(1.0f);
    // The start time of 1 lies within the duration of 3. The tolerance leaves room for the
    // simulation's time steps.
    EXPECT_NEAR(system->time(), 1.0f, 0.05f);
    EXPECT_TRUE(system->isPlaying());
}

TEST_F(EffectPlaybackTest, EffectersAndOptimizersSetTheirSystems) {
    Ref<SceneObject> root = Make("Root");
    Ref<ParticleSystem> a = System("A", root);
    a->Owner()->AddComponent<ParticleEffecter>();
    Ref<ParticleSystem> b = System("B", root);
    b->shape().enabled = false;
    b->Owner()->AddComponent<ParticleEffecter>();
    // Inactive too, so the call on the root must reach hidden children.
    b->Owner()->SetActive(false);
    // The arguments after the root are the angle, the minimum speed and the maximum speed. For the
    // system without a shape the angle is skipped, but the speeds still apply.
    ParticleEffecter::SetAllAngleAndSpeed(root, 40, 2, 6);
    EXPECT_FLOAT_EQ(a->shape().angle, 40);
    EXPECT_FLOAT_EQ(b->shape().angle, 25) << "shape off: the angle stays";
    EXPECT_EQ(b->main().startSpeed.mode, ParticleSystemCurveMode::TwoConstants);
    EXPECT_FLOAT_EQ(b->main().startSpeed.constantMin, 2);
    EXPECT_FLOAT_EQ(b->main().startSpeed.constantMax, 6);

    // Levels 3 and 4 share the high count, 2 takes the middle one and 1 the low one.
    for (const auto& [level, expected] : {std::pair{4, 300}, {3, 300}, {2, 200}, {1, 100}}) {
        SCOPED_TRACE(level);
        QualitySettings::SetQualityLevel(level);
        Ref<SceneObject> holder = Make("Opt");
        // The optimizer applies its limit on activation, so the quality level and the three counts
        // must be set first.
        holder->SetActive(false);
        Ref<ParticleSystem> system = holder->AddComponent<ParticleSystem>();
        Ref<Effect::ParticleSystemOptimize> optimize = holder->AddComponent<Effect::ParticleSystemOptimize>();
        optimize->highParticleCount = 300;
        optimize->midParticleCount = 200;
        optimize->lowParticleCount = 100;
        holder->SetActive(true);
        EXPECT_EQ(system->main().maxParticles, expected);
    }
}

// --- the animation event relay ---

class DispatcherTest : public EffectPlaybackTest {
protected:
    // Puts the animator, its controller and the dispatcher on one object, with the recorder
    // installed as audio receiver. Tests drive the dispatcher and look at the recorder or the
    // animator.
    DispatcherTest() {
        audio = std::make_shared<RecordingAudio>();
        UC::Seams::AudioEvents::Set(audio);
        Ref<SceneObject> object = Make("Animated");
        animator = object->AddComponent<Animator>();
        Ref<RuntimeAnimatorController> controller = Object::Create<RuntimeAnimatorController>("Ctrl");
        controller->AddState("Idle", Object::Create<AnimationClip>("Idle", 2.0f, true));
        animator->set_runtimeAnimatorController(controller);
        dispatcher = object->AddComponent<AnimationEventDispatcher>();
    }
    std::shared_ptr<RecordingAudio> audio;
    Ref<Animator> animator;
    Ref<AnimationEventDispatcher> dispatcher;
};

TEST_F(DispatcherTest, SoundsGoToTheAudioManagerWithoutALuaFunction) {
    dispatcher->PlaySound("hit");
    dispatcher->StopSound("hit");
    dispatcher->StopBGM();
    // Neither this call nor the custom event below reaches the audio receiver, so three entries
    // are expected from five calls.
    dispatcher->MuteBGM();
    dispatcher->AFireEvent("ignored");
    EXPECT_EQ(audio->calls, (std::vector<std::string>{"play hit", "stop hit", "stop bgm"}));

    AnimationEvent event;
    event.functionName = "PlaySound";
    event.stringParameter = "swing";
    // The event carries the method's name and its text argument. True means that a handler of that
    // name was found.
    EXPECT_TRUE(dispatcher->ReceiveAnimationEvent(event)) << "clip events reach it by name";
    EXPECT_EQ(audio->calls.back(), "play swing");

    // The fixture's own pointer keeps the recorder alive after the reset, so its count can still
    // be read: the three direct calls plus the clip event make 4.
    UC::Seams::AudioEvents::Reset();
    dispatcher->PlaySound("quiet");
    EXPECT_EQ(audio->calls.size(), 4u) << "no audio manager: nothing plays, nothing breaks";
}

TEST_F(DispatcherTest, PauseStopsTheAnimatorResumeContinuesRestartGoesBackToTheStart) {
    // Moves playback away from 0 first; otherwise neither the frozen time nor the later return to
    // the start would prove anything.
    frames.Step(5);
    dispatcher->AFireEventBuiltin(AnimationEventDispatcher::BuiltinEventType::Pause);
    EXPECT_FLOAT_EQ(animator->speed(), 0);
    const float paused = animator->playbackTime();
    frames.Step(3);
    EXPECT_FLOAT_EQ(animator->playbackTime(), paused);
    dispatcher->Resume();
    EXPECT_FLOAT_EQ(animator->speed(), 1);
    // No frame runs between resuming and restarting, so the 0 comes from the restart itself.
    dispatcher->AFireEventBuiltin(AnimationEventDispatcher::BuiltinEventType::Restart);
    EXPECT_FLOAT_EQ(animator->playbackTime(), 0);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
}

// --- skeletal replay ---

class SpineReplayTest : public EffectPlaybackTest {
protected:
    using Config = UC::Replay::SpineReplay::Config;

    // The skeleton and the replay component are added while the object is inactive, and the
    // skeleton is initialized before a test plays anything. The two lengths differ so that a
    // returned length shows which animation was used.
    SpineReplayTest() {
        Ref<Skeletal::SkeletonDataAsset> data = Object::Create<Skeletal::SkeletonDataAsset>("Hero");
        data->AddAnimation({"attack", 1.25f, {}});
        data->AddAnimation({"walk", 0.8f, {}});
        object = Make("Hero");
        object->SetActive(false);
        skeleton = object->AddComponent<Skeletal::SkeletonAnimation>();
        skeleton->set_skeletonDataAsset(data);
        replay = object->AddComponent<UC::Replay::SpineReplay>();
        object->SetActive(true);
        skeleton->Initialize(true);
    }
    std::shared_ptr<Config> Row(const std::string& main, const std::string& anim, const std::string& effectName) {
        auto config = std::make_shared<Config>();
        config->MainName = main;
        config->AnimName = anim;
        Ref<ParticleSystem> system = System(effectName, object);
        // The second object has no particle system and must be filtered out, leaving one entry in
        // PsEffects.
        config->Effects = {Ref<SceneObject>(system->Owner()), Make("NoSystem", object)};
        return config;
    }
    // Relies on that filtering: each row built here has exactly one system, at index 0.
    static Ref<ParticleSystem> Effect(const std::shared_ptr<Config>& config) { return config->PsEffects().at(0); }

    Ref<SceneObject> object;
    Ref<Skeletal::SkeletonAnimation> skeleton;
    Ref<UC::Replay::SpineReplay> replay;
};

TEST_F(SpineReplayTest, SwitchingAnimationsStopsTheOldEffectsAndReplaysTheNew) {
    const auto a = Row("Attack", "attack", "Sparks");
    const auto b = Row("Walk", "walk", "Dust");
    replay->set_Configs({a, b});
    EXPECT_EQ(a->PsEffects().size(), 1u) << "objects without a system are dropped";
    EXPECT_FALSE(Effect(a)->Owner()->activeSelf()) << "a new table stops every effect";

    // Starts at -1, a value no animation has, so the check proves that the call wrote it.
    float length = -1;
    // Play looks a row up by its main name, whereas TryReplay below takes the animation name.
    EXPECT_TRUE(replay->Play("Attack", false, 0, length));
    EXPECT_FLOAT_EQ(length, 1.25f);
    EXPECT_TRUE(Effect(a)->isPlaying());
    std::string name;
    // Starts as true because the expected answer is false; an output left unwritten would be
    // noticed.
    bool loop = true;
    EXPECT_TRUE(replay->TryGetCurrentAnimName(name, loop));
    EXPECT_EQ(name, "attack");
    EXPECT_FALSE(loop);

    EXPECT_TRUE(replay->TryReplay("walk", true, 0, length));
    EXPECT_FALSE(Effect(a)->Owner()->activeSelf()) << "A's effects stopped";
    EXPECT_TRUE(Effect(b)->isPlaying());
    // Stops the effect by hand. The request that follows names the animation already current, so a
    // playing effect proves that it was not skipped as unchanged.
    Effect(b)->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(replay->TryReplay("walk", true, 0, length));
    EXPECT_TRUE(Effect(b)->isPlaying()) << "replaying B restarts B's effects";
    EXPECT_FLOAT_EQ(length, 0.8f);

    // An unknown main name fails and also overwrites the length, which still held 0.8, with 0.
    EXPECT_FALSE(replay->Play("Nope", false, 0, length));
    EXPECT_FLOAT_EQ(length, 0);
    EXPECT_FALSE(replay->TryReplay("", false, 0, length));
}

TEST_F(SpineReplayTest, AMainNameWithoutAnimationOnlyReplaysItsEffects) {
    const auto burst = Row("Burst", "", "Flash");
    replay->set_Configs({burst});
    float length = -1;
    // Finding the row is enough for success; with no animation to run, the length is written as 0.
    EXPECT_TRUE(replay->Play("Burst", false, 0, length));
    EXPECT_FLOAT_EQ(length, 0);
    EXPECT_TRUE(Effect(burst)->isPlaying());
    std::string name;
    bool loop = false;
    EXPECT_FALSE(replay->TryGetCurrentAnimName(name, loop)) << "no animation was started";
}

TEST_F(EffectPlaybackTest, RandomPlayNeverPicksTheLastNameOfSeveral) {
    Ref<Skeletal::SkeletonDataAsset> data = Object::Create<Skeletal::SkeletonDataAsset>("Pet");
    for (const char* name : {"a", "b", "c"}) data->AddAnimation({name, 1.0f, {}});
    Ref<SceneObject> object = Make("Pet");
    // Stays inactive until the skeleton and the names are set, because a name is picked on
    // activation.
    object->SetActive(false);
    Ref<Skeletal::SkeletonAnimation> skeleton = object->AddComponent<Skeletal::SkeletonAnimation>();
    skeleton->set_skeletonDataAsset(data);
    Ref<UC::RandomPlayAnim> random = object->AddComponent<UC::RandomPlayAnim>();
    random->spineAnim = skeleton;
    random->animNames = {"a", "b", "c"};
    std::set<std::string> seen;
    // A fixed seed makes the draws repeatable, and 40 of them give both eligible names ample
    // chance to appear.
    Random::InitState(7);
    for (int i = 0; i < 40; ++i) {
        object->SetActive(true);
        seen.insert(skeleton->AnimationName());
        EXPECT_TRUE(skeleton->loop());
        // Switching off again is needed so that the next pass counts as a new activation and draws
        // another name.
        object->SetActive(false);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));
    // With a single name, leaving out the last one would leave nothing to play, so that name is
    // used.
    random->animNames = {"a"};
    object->SetActive(true);
    EXPECT_EQ(skeleton->AnimationName(), "a");
}

} // namespace

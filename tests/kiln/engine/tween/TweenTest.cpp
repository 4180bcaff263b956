/*
 * Drives tweens frame by frame on a simulated clock and checks the values, callbacks and tween
 * counts that come out. Each test starts a tween on a scene component or a plain float through a
 * shortcut such as DOFade or Virtual::Float, steps the frame driver, then compares the result with
 * the easing worked out by hand. The tween manager and its settings are static state shared
 * between tests, so the fixture resets them before and after each one. Callbacks append letters to
 * a string, so a single comparison checks both their number and their order.
 */
#include "kiln/engine/tween/Shortcuts.h"
#include "kiln/engine/tween/TweenManager.h"
#include "kiln/engine/tween/TweenSettings.h"
#include "kiln/engine/tween/Virtual.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace KilnEngine;
using namespace KilnEngine::Tweening;

namespace {

constexpr float kFrame = 0.1f;
// Elapsed time builds up from steps of 0.1f, which a binary float can't hold exactly, so eased
// values are compared within this margin.
constexpr float kTolerance = 1e-4f;

class TweenTest : public ::testing::Test {
protected:
    // This body runs after the members are built, and the destructor's body before they are
    // destroyed, so both resets happen while calls and frames exist.
    TweenTest() : frames(kFrame) { Reset(); }
    ~TweenTest() override { Reset(); }
    static void Reset() {
        TweenManager::ResetForTests();
        TweenSettings::ResetForTests();
    }

    Ref<CanvasGroup> MakeGroup() { return SceneObject::Create("Advice")->AddComponent<CanvasGroup>(); }
    Ref<UI::Text> MakeText(const std::string& text) {
        Ref<UI::Text> label = SceneObject::Create("Ellipsis")->AddComponent<UI::Text>();
        label->set_text(text);
        return label;
    }

    std::string calls;
    LogCapture capture;
    FrameDriver frames;
};

// ---- the launcher's ellipsis: "" to "..." over 1.5 s, in-out quartic, forever ----

struct EllipsisCase {
    // Counted from the start of the tween, not of the loop: 23 frames are 2.3 s, which is 0.8 s
    // into the second 1.5 s loop.
    int frames; // of 0.1 s
    const char* text;
};

class TweenEllipsis : public TweenTest, public ::testing::WithParamInterface<EllipsisCase> {};

// With p as the share of the loop gone by, the eased share is 8p^4 in the first half and 1 -
// 8(1-p)^4 in the second. At 6 frames p is 0.4, giving 0.205 x 3 = 0.61, so one dot; at 8 frames p
// is 0.533, giving 0.62 x 3 = 1.86, so two; at 10 frames 0.90 x 3 = 2.7 already gives all three.
TEST_P(TweenEllipsis, GrowsDotByDotAndStartsOverEachLoop) {
    Ref<UI::Text> label = MakeText("");
    DOText(label, "...", 1.5f)->SetEase(Ease::InOutQuart).SetLoops(-1);
    frames.Step(GetParam().frames);
    EXPECT_EQ(label->text(), GetParam().text);
}

// in-out quartic of t/1.5, times 3 dots, rounded
INSTANTIATE_TEST_SUITE_P(Times, TweenEllipsis,
                         ::testing::Values(EllipsisCase{0, ""}, EllipsisCase{3, ""}, EllipsisCase{6, "."},
                                           EllipsisCase{8, ".."}, EllipsisCase{10, "..."}, EllipsisCase{14, "..."},
                                           EllipsisCase{16, ""} /* second loop */, EllipsisCase{23, ".."},
                                           EllipsisCase{46, ""} /* fourth loop */));

// Progress is counted in characters, not bytes: each of the Chinese ones takes three bytes in
// UTF-8, so a cut at a byte count could leave part of a character.
TEST_F(TweenTest, TextTweensKeepWholeCharactersAndTheRestOfTheStartText) {
    Ref<UI::Text> label = MakeText("");
    DOText(label, "加载中", 1.0f)->SetEase(Ease::Linear);
    frames.Step(6);
    EXPECT_EQ(label->text(), "加载") << "1.8 characters round to 2 whole ones";

    Ref<UI::Text> longer = MakeText("abcdef");
    DOText(longer, "XY", 1.0f)->SetEase(Ease::Linear);
    frames.Step(2); // 0.2 of the way over the longer text: 1.2 of 6 characters
    EXPECT_EQ(longer->text(), "Xbcdef");
    // Halfway, 3 of 6 characters are replaced, but the new text has just two to give: abc goes
    // out, XY goes in and def stays.
    frames.Step(3);
    EXPECT_EQ(longer->text(), "XYdef");
    frames.Step(5);
    EXPECT_EQ(longer->text(), "XY") << "the end value exactly";
}

// ---- fades, delays and completion ----

TEST_F(TweenTest, AFadeEasesToItsEndCompletesOnceAndLeaves) {
    Ref<CanvasGroup> group = MakeGroup();
    auto fade = DOFade(group, 0.0f, 0.25f);
    fade->SetEase(Ease::Linear).OnComplete([this] { calls += "C"; }).OnKill([this] { calls += "K"; });
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 1);
    // 0.1 s of 0.25 s is 0.4 of the way, so alpha falls from 1 to 0.6.
    frames.Step();
    EXPECT_NEAR(group->alpha(), 0.6f, kTolerance);
    // Now 0.3 s have passed, more than the duration; the value stops at the end value instead of
    // running on to -0.2.
    frames.Step(2);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_TRUE(fade->IsComplete());
    EXPECT_FALSE(fade->IsActive()) << "auto-kill";
    // If the tween were still run after its end, these frames would add more letters to calls.
    frames.Step(3);
    EXPECT_EQ(calls, "CK");
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, TheDelayComesFirstAndTheStartValueIsReadAfterIt) {
    Ref<CanvasGroup> group = MakeGroup();
    auto fade = DOFade(group, 0.0f, 1.0f);
    fade->SetEase(Ease::Linear).SetDelay(0.5f).OnStart([this] { calls += "S"; });
    // Four frames stay inside the delay, so the alpha set next becomes the start value: 0.5 - 0.1
    // x 0.5 = 0.45. A start value read at creation would give 0.9 instead.
    frames.Step(4);
    group->set_alpha(0.5f); // changed during the delay
    EXPECT_EQ(calls, "");
    frames.Step(2); // 0.1 s past the delay
    EXPECT_EQ(calls, "S");
    EXPECT_NEAR(group->alpha(), 0.45f, kTolerance) << "from 0.5, a tenth of the way";
    EXPECT_NEAR(fade->Elapsed(), 0.1f, kTolerance) << "elapsed time leaves out the delay";
}

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstMovesInTheNextOne) {
    struct Starter : MonoBehaviour {
        std::function<void()> onUpdate;
        void Update() override {
            // The field is emptied before the call, so later updates don't make a second tween.
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
    };
    Ref<CanvasGroup> group = MakeGroup();
    Ref<Starter> starter = group->gameObject()->AddComponent<Starter>();
    starter->onUpdate = [group] { DOFade(group, 0.0f, 1.0f)->SetEase(Ease::Linear); };
    frames.Step(); // the behaviour's first Update makes the tween in this frame
    // Had the creating frame counted, alpha would already be 0.9 here.
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f) << "the frame it was made in does not count";
    frames.Step();
    EXPECT_NEAR(group->alpha(), 0.9f, kTolerance);
}

TEST_F(TweenTest, IndependentUpdateIgnoresTheTimeScale) {
    Ref<CanvasGroup> scaled = MakeGroup();
    Ref<CanvasGroup> independent = MakeGroup();
    DOFade(scaled, 0.0f, 1.0f)->SetEase(Ease::Linear);
    DOFade(independent, 0.0f, 1.0f)->SetEase(Ease::Linear).SetUpdate(true);
    bool called = false;
    Virtual::DelayedCall(0.25f, System::Action<>([&] { called = true; }));
    // From here scaled time stands still while real time gains 0.1 s a frame: 0.3 s bring the
    // independent fade to 0.7 and pass the 0.25 s of the delayed call.
    Time::set_timeScale(0.0f);
    frames.Step(3);
    EXPECT_FLOAT_EQ(scaled->alpha(), 1.0f);
    EXPECT_NEAR(independent->alpha(), 0.7f, kTolerance);
    EXPECT_TRUE(called) << "a delayed call counts real time by default";
}

// ---- loops ----

struct LoopCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts in names.
    const char* name;
    LoopType type;
    int loops;
    int frames;
    float expected;
    // Loop ends reached, the last one included: two yoyo loops run to completion give 2.
    int stepCompletes;
    bool complete;
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, EachLoopTypeGoesOnAsItSays) {
    const LoopCase& c = GetParam();
    float value = 0.0f;
    int steps = 0;
    auto tween = Virtual::Float(0.0f, 1.0f, 0.4f, System::Action<float>([&](float v) { value = v; }));
    tween->SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
    frames.Step(c.frames);
    EXPECT_NEAR(value, c.expected, kTolerance);
    EXPECT_EQ(steps, c.stepCompletes);
    EXPECT_EQ(tween->IsComplete(), c.complete);
}

INSTANTIATE_TEST_SUITE_P(
    Types, TweenLoops,
    ::testing::Values(LoopCase{"RestartMidSecondLoop", LoopType::Restart, 3, 6, 0.5f, 1, false},
                      LoopCase{"YoyoComesBack", LoopType::Yoyo, 2, 6, 0.5f, 1, false},
                      LoopCase{"YoyoEndsAtTheStart", LoopType::Yoyo, 2, 8, 0.0f, 2, true},
                      LoopCase{"IncrementalAddsTheChange", LoopType::Incremental, 3, 12, 3.0f, 3, true},
                      LoopCase{"EndlessRestart", LoopType::Restart, -1, 41, 0.25f, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, AHugeStepOverTinyEndlessLoopsEnds) {
    int steps = 0;
    auto tween = Virtual::Float(0.0f, 1.0f, 1e-6f, System::Action<float>());
    tween->SetLoops(-1).OnStepComplete([&] { ++steps; });
    // 1000 s over loops of 1e-6 s make about a billion loop ends, enough to stall the frame if
    // each were worked through. The step stops at the cap and leaves the tween playing.
    frames.StepBy(1000.0f);
    EXPECT_EQ(steps, Tween::kMaxLoopsPerStep) << "one step handles a bounded number of loop ends";
    EXPECT_TRUE(tween->IsPlaying());
}

TEST_F(TweenTest, AZeroDurationTweenEndsAtItsFirstStep) {
    Ref<CanvasGroup> group = MakeGroup();
    auto fade = DOFade(group, 0.25f, 0.0f);
    // A zero duration doesn't write the end value at creation; that waits for the step, and
    // completion comes with it.
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    frames.Step();
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
    EXPECT_TRUE(fade->IsComplete());
}

// ---- kill ----

TEST_F(TweenTest, DestroyingTheTargetKillsItsTweensQuietly) {
    Ref<CanvasGroup> group = MakeGroup();
    auto fade = DOFade(group, 0.0f, 1.0f);
    fade->OnComplete([this] { calls += "C"; }).OnKill([this] { calls += "K"; }).OnUpdate([this] { calls += "u"; });
    frames.Step();
    // The u comes from the one frame before this. Unlike a kill by hand, which raises OnKill,
    // losing the target raises nothing.
    Object::DestroyImmediate(group->gameObject());
    frames.Step(2);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(calls, "u") << "no callbacks once the target is gone";
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
}

struct KillCase {
    const char* name;
    // Passed on to DOKill: true jumps to the end value and raises OnComplete before OnKill, false
    // leaves alpha at the 0.5 that five frames brought it to.
    bool complete;
    float alpha;
    const char* calls;
};

class TweenKill : public TweenTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKill, KillingByTargetStopsOrCompletes) {
    Ref<CanvasGroup> group = MakeGroup();
    auto fade = DOFade(group, 0.0f, 1.0f);
    fade->SetEase(Ease::Linear).OnComplete([this] { calls += "C"; }).OnKill([this] { calls += "K"; });
    frames.Step(5);
    EXPECT_TRUE(TweenManager::IsTweening(group));
    // The return value is the number of tweens killed for this target.
    EXPECT_EQ(DOKill(group, GetParam().complete), 1);
    EXPECT_NEAR(group->alpha(), GetParam().alpha, kTolerance);
    EXPECT_EQ(calls, GetParam().calls);
    frames.Step(5);
    EXPECT_NEAR(group->alpha(), GetParam().alpha, kTolerance) << "a killed tween moves no more";
    EXPECT_FALSE(TweenManager::IsTweening(group));
}

INSTANTIATE_TEST_SUITE_P(Ways, TweenKill,
                         ::testing::Values(KillCase{"Stop", false, 0.5f, "K"}, KillCase{"Complete", true, 0.0f, "CK"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, CallbacksMayKillAndAddTweensAndAThrowingOneIsLogged) {
    Ref<CanvasGroup> a = MakeGroup();
    Ref<CanvasGroup> b = MakeGroup();
    std::shared_ptr<Tweener<float>> added;
    // Creation order matters: first has its turn before second within a step, so its callback can
    // kill second before b has moved.
    auto first = DOFade(a, 0.0f, 1.0f);
    auto second = DOFade(b, 0.0f, 1.0f);
    first->SetEase(Ease::Linear).OnUpdate([&] {
        // The callback runs again in the second frame; this check keeps it to one added tween.
        if (!added) added = DOFade(a, 0.5f, 1.0f);
        second->Kill();
        // Thrown last, so that the add and the kill have taken effect before the exception leaves
        // the callback.
        throw std::runtime_error("broken update");
    });
    frames.Step();
    EXPECT_FLOAT_EQ(b->alpha(), 1.0f) << "killed before its turn in the same step";
    EXPECT_TRUE(capture.Contains("broken update"));
    EXPECT_TRUE(first->IsPlaying()) << "a throwing callback doesn't stop its tween";
    ASSERT_TRUE(added);
    EXPECT_FLOAT_EQ(added->Elapsed(), 0.0f) << "a tween added during the step waits for the next frame";
    frames.Step();
    EXPECT_GT(added->Elapsed(), 0.0f);
}

TEST_F(TweenTest, ADeadTargetGivesAKilledTweenThatIsSafeToChain) {
    Ref<CanvasGroup> group = MakeGroup();
    Object::DestroyImmediate(group->gameObject());
    // The shortcut returns a real object even for a dead target, so callers can chain settings
    // without a null check.
    auto fade = DOFade(group, 0.0f, 1.0f);
    ASSERT_TRUE(fade);
    fade->SetEase(Ease::InOutQuart).SetLoops(-1).OnComplete([this] { calls += "C"; });
    frames.Step(3);
    EXPECT_FALSE(fade->IsActive());
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
    EXPECT_EQ(calls, "");
}

TEST_F(TweenTest, RestartGotoAndPauseControlThePlayhead) {
    Ref<CanvasGroup> group = MakeGroup();
    auto fade = DOFade(group, 0.0f, 1.0f);
    // Tweens are killed on completion by default; this one has to outlive its completion to be
    // restarted below.
    fade->SetEase(Ease::Linear).SetAutoKill(false);
    frames.Step(4);
    fade->Pause();
    frames.Step(3);
    EXPECT_NEAR(group->alpha(), 0.6f, kTolerance);
    // Goto writes the value at once, with no frame in between, and keeps the pause.
    fade->Goto(0.9f);
    EXPECT_NEAR(group->alpha(), 0.1f, kTolerance);
    EXPECT_FALSE(fade->IsPlaying());
    fade->Restart();
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    // Restart also lifts the pause, or these frames would not bring the tween to its end; eleven
    // of them pass the 1 s duration by one.
    frames.Step(11);
    EXPECT_TRUE(fade->IsComplete());
    EXPECT_TRUE(fade->IsActive()) << "auto-kill off keeps it";
    fade->Restart();
    frames.Step(5);
    EXPECT_NEAR(group->alpha(), 0.5f, kTolerance);
}

} // namespace

#include "ManagerTestSupport.h"

#include "foundation/manager/TimerManager.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace KilnEngine;

namespace {

using Countdown = TimerManager::Countdown;
using Steps = std::vector<std::string>;

// Countdowns stepped by whole frames of 0.25 s (exact in binary, so the
// frame of every firing is plain).
class TimerManagerCountdownTest : public FoundationTests::ManagerTest {
protected:
    static constexpr float kFrame = 0.25f;

    TimerManagerCountdownTest() {
        manager = ManagerBuilder::Get<TimerManager>();
        frames.set_deltaTime(kFrame);
    }

    // A countdown that records "name@frame" and then does what `then` says
    // (by default it ends).
    TimerManager::CountdownId Add(const std::string& name, float timeLeft,
                                  std::function<std::optional<Countdown>(float)> then = nullptr,
                                  bool unscaled = false) {
        return manager->AddCountdown({timeLeft, unscaled}, [this, name, then](float left) -> std::optional<Countdown> {
            steps.push_back(name + "@" + std::to_string(Time::frameCount()));
            lefts.push_back(left);
            return then ? then(left) : std::nullopt;
        });
    }
    // Repeats every `period`, carrying the overshoot, as a looping timer does.
    static std::function<std::optional<Countdown>(float)> Every(float period) {
        return [period](float left) { return Countdown{left + period, false}; };
    }
    Steps Run(int count) {
        steps.clear();
        frames.Step(count);
        return steps;
    }

    Ref<TimerManager> manager;
    Steps steps;
    std::vector<float> lefts;
};

TEST_F(TimerManagerCountdownTest, DueInOnePassStepInOrderOfAdditionNotOfDeadline) {
    Add("late", 0.75f);
    Add("early", 0.25f);
    Add("middle", 0.5f);
    Add("same", 0.25f);
    // One frame of 1 s (unclamped) makes all of them due at once.
    Time::set_maximumDeltaTime(1.0f);
    steps.clear();
    frames.StepBy(1.0f);
    EXPECT_EQ(steps, (Steps{"late@1", "early@1", "middle@1", "same@1"}));
    // Each gets its own overshoot.
    EXPECT_EQ(lefts, (std::vector<float>{-0.25f, -0.75f, -0.5f, -0.75f}));
    EXPECT_EQ(manager->ListenerCount(), 0u);
}

TEST_F(TimerManagerCountdownTest, EqualDeadlinesFireInOrderOfAdditionEvenAfterRearming) {
    // b was added after a but re-arms to the same deadline each period.
    Add("a", 0.5f, Every(0.5f));
    Add("b", 0.25f, Every(0.25f));
    EXPECT_EQ(Run(4), (Steps{"b@1", "a@2", "b@2", "b@3", "a@4", "b@4"}));
}

TEST_F(TimerManagerCountdownTest, StepsAtMostOncePerPassAndAnOverdueOneEveryPass) {
    // A period shorter than the frame: due again at once, stepped next pass.
    Add("short", 0.1f, Every(0.1f));
    EXPECT_EQ(Run(3), (Steps{"short@1", "short@2", "short@3"}));
    // Still due with no scaled time passing at all.
    Time::set_timeScale(0.0f);
    EXPECT_EQ(Run(2), (Steps{"short@4", "short@5"}));
}

TEST_F(TimerManagerCountdownTest, TakesOnAtTheNextPassAndCountsThatPass) {
    const auto id = Add("a", 0.5f);
    EXPECT_EQ(manager->ListenerCount(), 0u); // pending
    EXPECT_EQ(manager->TimeLeft(id), 0.5f);
    EXPECT_EQ(Run(1), Steps{});
    EXPECT_EQ(manager->ListenerCount(), 1u);
    EXPECT_EQ(Run(1), Steps{"a@2"});
}

TEST_F(TimerManagerCountdownTest, AddedDuringAStepTakesOnNextPass) {
    TimerManager::CountdownId added = 0;
    Add("parent", 0.25f, [&](float) {
        added = Add("child", 0.25f);
        return std::nullopt;
    });
    EXPECT_EQ(Run(1), Steps{"parent@1"});
    // Counted from the next pass on, not the one that added it.
    EXPECT_EQ(manager->TimeLeft(added), 0.25f);
    EXPECT_EQ(Run(2), Steps{"child@2"});
}

TEST_F(TimerManagerCountdownTest, RemovedByAnEarlierStepOfThePassIsNotStepped) {
    TimerManager::CountdownId victim = 0;
    Add("killer", 0.25f, [&](float) {
        manager->RemoveCountdown(victim);
        return std::nullopt;
    });
    victim = Add("victim", 0.25f);
    EXPECT_EQ(Run(2), Steps{"killer@1"});
    EXPECT_FALSE(manager->TimeLeft(victim));
    EXPECT_EQ(manager->ListenerCount(), 0u);
    EXPECT_FALSE(manager->IsDirty());
}

TEST_F(TimerManagerCountdownTest, StepThatRemovesItselfIsNotArmedAgain) {
    TimerManager::CountdownId self = 0;
    self = Add("self", 0.25f, [&](float left) -> std::optional<Countdown> {
        manager->RemoveCountdown(self);
        return Countdown{left + 0.25f, false};
    });
    EXPECT_EQ(Run(4), Steps{"self@1"});
    EXPECT_EQ(manager->ListenerCount(), 0u);
}

TEST_F(TimerManagerCountdownTest, SetAnewByAnEarlierStepWaitsFromNow) {
    TimerManager::CountdownId other = 0;
    Add("setter", 0.25f, [&](float) {
        manager->SetCountdown(other, {0.5f, false});
        return std::nullopt;
    });
    other = Add("other", 0.25f);
    // Due in frame 1 too, but set anew first: 0.5 s from the end of frame 1.
    EXPECT_EQ(Run(4), (Steps{"setter@1", "other@3"}));
}

TEST_F(TimerManagerCountdownTest, ThrowingStepEndsThePassAndItAndTheRestAreDueNextPass) {
    int throws = 1;
    Add("a", 0.25f);
    Add("thrower", 0.25f, [&](float) -> std::optional<Countdown> {
        if (throws-- > 0) throw System::InvalidOperationException("step failed");
        return std::nullopt;
    });
    Add("c", 0.25f);
    EXPECT_EQ(Run(1), (Steps{"a@1", "thrower@1"}));
    EXPECT_EQ(capture.Count(LogType::Exception, "step failed"), 1u);
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(Run(1), (Steps{"thrower@2", "c@2"}));
    // The time they waited counts: their overshoot grew by the frame.
    EXPECT_EQ(lefts.back(), -0.25f);
}

TEST_F(TimerManagerCountdownTest, ScaledAndUnscaledClocksRunApart) {
    Time::set_timeScale(0.5f);
    Add("scaled", 0.5f);
    Add("unscaled", 0.5f, nullptr, true);
    EXPECT_EQ(Run(4), (Steps{"unscaled@2", "scaled@4"}));
}

TEST_F(TimerManagerCountdownTest, StepCanMoveItselfToTheOtherClock) {
    Add("moving", 0.25f, [](float) { return Countdown{0.25f, true}; });
    Run(1);
    Time::set_timeScale(0.0f);
    // Only unscaled time passes now, and it is on the unscaled clock.
    EXPECT_EQ(Run(1), Steps{"moving@2"});
}

TEST_F(TimerManagerCountdownTest, TimeLeftFollowsThePassesAndEndsWithTheCountdown) {
    const auto id = Add("a", 1.0f);
    EXPECT_EQ(manager->TimeLeft(id), 1.0f);
    Run(2);
    EXPECT_EQ(manager->TimeLeft(id), 0.5f);
    manager->SetCountdown(id, {2.0f, false});
    EXPECT_EQ(manager->TimeLeft(id), 2.0f);
    manager->RemoveCountdown(id);
    EXPECT_FALSE(manager->TimeLeft(id));
    EXPECT_FALSE(manager->TimeLeft(0));
}

TEST_F(TimerManagerCountdownTest, AnEndedIdNeverReachesTheCountdownThatReusesItsSlot) {
    const auto old = Add("old", 0.25f);
    manager->RemoveCountdown(old);
    const auto reused = Add("new", 0.5f);
    EXPECT_NE(old, reused);
    manager->RemoveCountdown(old);
    manager->SetCountdown(old, {0.0f, false});
    EXPECT_FALSE(manager->TimeLeft(old));
    EXPECT_EQ(Run(2), Steps{"new@2"});
}

TEST_F(TimerManagerCountdownTest, ManyStoppedEarlyLeaveTheRestOnTime) {
    // Long time-outs almost all stopped before they fire, as the HTTP ones are.
    std::vector<TimerManager::CountdownId> ids;
    for (int i = 0; i < 2000; ++i) ids.push_back(Add("t" + std::to_string(i), 1.0f + 0.25f * static_cast<float>(i % 4)));
    Run(1);
    for (int i = 0; i < 2000; ++i)
        if (i % 500 != 7) manager->RemoveCountdown(ids[static_cast<size_t>(i)]);
    // Fresh ones reuse the freed slots.
    for (int i = 0; i < 100; ++i) manager->RemoveCountdown(Add("gone", 0.25f));
    Add("fresh", 0.5f);
    EXPECT_EQ(manager->ListenerCount(), 4u);
    // t7 and t507 ... all have 1.75 s (i % 4 == 3): due at frame 7.
    EXPECT_EQ(Run(8), (Steps{"fresh@3", "t7@7", "t507@7", "t1007@7", "t1507@7"}));
    EXPECT_EQ(manager->ListenerCount(), 0u);
}

TEST_F(TimerManagerCountdownTest, RemovedOutsideAPassIsLetGoOfByTheNextPass) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> weak = held;
    const auto id = manager->AddCountdown({1.0f, false}, [held](float) { return std::nullopt; });
    held.reset();
    Run(1);
    manager->RemoveCountdown(id);
    EXPECT_FALSE(weak.expired());
    Run(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(manager->IsDirty());
}

TEST_F(TimerManagerCountdownTest, NullStepIsIgnored) {
    EXPECT_EQ(manager->AddCountdown({1.0f, false}, nullptr), 0u);
    EXPECT_FALSE(manager->IsDirty());
}

} // namespace

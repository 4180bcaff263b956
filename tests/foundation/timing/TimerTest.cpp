/*
 * Drives countdown timers through simulated frames and checks the frame numbers on which they call
 * back. A test builds a timer around a callback that appends Time::frameCount() to firedAt, steps
 * the frame driver, and compares the recorded frames with a worked-out list. A timer moves only
 * when a frame is stepped, and several tests also check how many listeners the TimerManager holds
 * or whether it still keeps a timer alive. Frame numbers run on through a whole test, so a later
 * stretch of frames expects numbers that include the earlier ones.
 */
#include "../manager/ManagerTestSupport.h"

#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/TimerManager.h"
#include "foundation/timing/Timer.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace KilnEngine;
using Timing::Timer;

namespace {

using Frames = std::vector<int>;

class TimerTest : public FoundationTests::ManagerTest {
protected:
    // Frames (1-based) in which the timer fired, over `count` frames of `dt`.
    Frames Run(const std::shared_ptr<Timer>& timer, float dt, int count) {
        frames.set_deltaTime(dt);
        Frames fired;
        // firedAt keeps growing over the test, so the count before stepping marks where this
        // call's firings begin. In a second call after 6 frames, a firing on its second frame is
        // returned as 8, not 2.
        const size_t before = firedAt.size();
        for (int i = 0; i < count; ++i) frames.Step();
        fired.assign(firedAt.begin() + static_cast<std::ptrdiff_t>(before), firedAt.end());
        (void)timer;
        return fired;
    }
    System::Action<> Record() {
        return [this] { firedAt.push_back(static_cast<int>(Time::frameCount())); };
    }
    std::shared_ptr<Timer> Started(float duration, int loop, bool unscaled = false) {
        return Timer::New(Record(), duration, loop, unscaled)->Start();
    }

    Frames firedAt;
};

TEST_F(TimerTest, NewTimerIsIdle) {
    auto timer = Timer::New(Record(), 2.5f, 3, true);
    // CurTime counts down and starts at the full duration, not at 0.
    EXPECT_FLOAT_EQ(timer->CurTime, 2.5f);
    EXPECT_FLOAT_EQ(timer->Duration, 2.5f);
    EXPECT_EQ(timer->Loop, 3);
    EXPECT_TRUE(timer->Unscaled);
    EXPECT_FALSE(timer->Running);
    EXPECT_FALSE(timer->Handler);
    frames.Step(40);
    EXPECT_TRUE(firedAt.empty());
}

struct LoopCase {
    int loop;
    Frames expected;
    friend std::ostream& operator<<(std::ostream& out, const LoopCase& c) { return out << "loop " << c.loop; }
};

class TimerLoopTest : public TimerTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TimerLoopTest, FiresLoopTimesThenStops) {
    // 1 s period, frames of 0.25 s, 6 s in all.
    auto timer = Started(1.0f, GetParam().loop);
    EXPECT_EQ(Run(timer, 0.25f, 24), GetParam().expected);
    if (GetParam().loop >= 0) {
        EXPECT_FALSE(timer->Running);
        EXPECT_FALSE(timer->Handler);
    } else {
        EXPECT_TRUE(timer->Running);
    }
}

// The period is 4 frames, so 24 frames have room for 6 firings. A count of 0 still fires once,
// just as 1 does, and a negative count never runs out.
INSTANTIATE_TEST_SUITE_P(Loops, TimerLoopTest,
                         ::testing::Values(LoopCase{0, {4}}, LoopCase{1, {4}}, LoopCase{3, {4, 8, 12}},
                                           LoopCase{-1, {4, 8, 12, 16, 20, 24}}));

struct FrameSizeCase {
    float duration;
    float dt;
    int count;
    Frames expected;
    friend std::ostream& operator<<(std::ostream& out, const FrameSizeCase& c) {
        return out << "duration " << c.duration << " frame " << c.dt;
    }
};

class TimerFrameSizeTest : public TimerTest, public ::testing::WithParamInterface<FrameSizeCase> {};

TEST_P(TimerFrameSizeTest, OvershootCarriesIntoTheNextPeriod) {
    const FrameSizeCase& c = GetParam();
    // Frames above the engine's clamp would count less scaled time.
    Time::set_maximumDeltaTime(1.0f);
    auto timer = Started(c.duration, -1);
    EXPECT_EQ(Run(timer, c.dt, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TimerFrameSizeTest,
    ::testing::Values(
        // 1 - 3 * 0.375 = -0.125, then 0.875 - 1.125 = -0.25, then exactly 0 at frame 8.
        FrameSizeCase{1.0f, 0.375f, 12, {3, 6, 8, 11}},
        // A frame that brings the time to exactly 0 fires.
        FrameSizeCase{0.5f, 0.25f, 6, {2, 4, 6}},
        // A period shorter than a frame fires every frame, once.
        FrameSizeCase{0.1f, 0.25f, 4, {1, 2, 3, 4}}));

struct ScaleCase {
    float timeScale;
    bool unscaled;
    Frames expected;
    friend std::ostream& operator<<(std::ostream& out, const ScaleCase& c) {
        return out << "timeScale " << c.timeScale << (c.unscaled ? " unscaled" : " scaled");
    }
};

class TimerScaleTest : public TimerTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TimerScaleTest, CountsScaledOrUnscaledFrameTime) {
    const ScaleCase& c = GetParam();
    Time::set_timeScale(c.timeScale);
    auto timer = Started(1.0f, -1, c.unscaled);
    EXPECT_EQ(Run(timer, 0.25f, 12), c.expected);
}

// At scale 0.5 a frame counts 0.125 s, so 1 s takes 8 frames and 12 frames hold one firing. At 2
// it counts 0.5 s and fires on alternate frames. At 0 scaled time stands still, while unscaled
// timers keep their 4-frame rhythm.
INSTANTIATE_TEST_SUITE_P(Scales, TimerScaleTest,
                         ::testing::Values(ScaleCase{1.0f, false, {4, 8, 12}}, ScaleCase{0.5f, false, {8}},
                                           ScaleCase{2.0f, false, {2, 4, 6, 8, 10, 12}},
                                           ScaleCase{0.0f, false, {}}, ScaleCase{0.5f, true, {4, 8, 12}},
                                           ScaleCase{0.0f, true, {4, 8, 12}}));

TEST_F(TimerTest, ScaledTimeUsesTheClampedFrameTime) {
    // A 1 s frame counts as maximumDeltaTime of scaled time, but fully unscaled.
    auto scaled = Started(0.5f, 1, false);
    auto unscaled = Started(0.5f, 1, true);
    frames.StepBy(1.0f);
    EXPECT_EQ(firedAt.size(), 1u);
    EXPECT_FALSE(unscaled->Running);
    EXPECT_TRUE(scaled->Running);
}

TEST_F(TimerTest, StartTwiceRegistersOneHandler) {
    auto timer = Started(1.0f, -1);
    // A second registration would count the time down twice per frame and fire at 2, 4, 6 and 8.
    timer->Start();
    EXPECT_EQ(Run(timer, 0.25f, 8), (Frames{4, 8}));
    EXPECT_EQ(ManagerBuilder::Get<TimerManager>()->ListenerCount(), 1u);
}

TEST_F(TimerTest, StopThenStartInOneFrameLeavesOneHandler) {
    auto timer = Started(1.0f, -1);
    frames.Step();
    timer->Stop();
    timer->Start();
    frames.Step();
    EXPECT_EQ(ManagerBuilder::Get<TimerManager>()->ListenerCount(), 1u);

    // Also before the first pass ever saw it.
    auto fresh = Timer::New(Record(), 1.0f, -1, false);
    fresh->Start();
    fresh->Stop();
    fresh->Start();
    frames.Step();
    EXPECT_EQ(ManagerBuilder::Get<TimerManager>()->ListenerCount(), 2u);
}

TEST_F(TimerTest, StoppedTimerContinuesWhereItStopped) {
    auto timer = Started(1.0f, 3);
    // After the firing at frame 4 a second is added and two more frames take 0.5 s off it, which
    // leaves CurTime 0.5 and two of the three firings.
    EXPECT_EQ(Run(timer, 0.25f, 6), Frames{4});
    timer->Stop();
    EXPECT_FLOAT_EQ(timer->CurTime, 0.5f);
    EXPECT_EQ(timer->Loop, 2);
    EXPECT_EQ(Run(timer, 0.25f, 10), Frames{});
    timer->Start();
    // 0.5 s left: two frames; then the last firing a second later.
    EXPECT_EQ(Run(timer, 0.25f, 8), (Frames{18, 22}));
    EXPECT_FALSE(timer->Running);
}

TEST_F(TimerTest, CallbackThatResetsChangesTheLoopCount) {
    std::shared_ptr<Timer> timer;
    bool reset = false;
    System::Action<> callback = [&] {
        firedAt.push_back(static_cast<int>(Time::frameCount()));
        if (!reset) {
            reset = true;
            // Reset runs inside the step that is firing, so that step still takes one off the new
            // count: 3 becomes 2, which leaves the firings at 12 and 16.
            timer->Reset(timer->Callback, 1.0f, 3, false);
        }
    };
    timer = Timer::New(callback, 1.0f, 1, false)->Start();
    // Reset put 1 s back and the step adds the period: next firing 2 s later.
    EXPECT_EQ(Run(timer, 0.25f, 24), (Frames{4, 12, 16}));
    EXPECT_FALSE(timer->Running);
}

TEST_F(TimerTest, ResetOfARunningTimerStartsItsCountdownOver) {
    auto timer = Started(1.0f, -1);
    EXPECT_EQ(Run(timer, 0.25f, 3), Frames{});
    // 0.25 s was left, so the old countdown would have fired at frame 4. The new one starts from
    // 0.5 s and fires at 5.
    timer->Reset(Record(), 0.5f, -1, false);
    EXPECT_EQ(Run(timer, 0.25f, 4), (Frames{5, 7}));
}

TEST_F(TimerTest, CallbackThatStopsAndStartsKeepsThePeriodItAdds) {
    std::shared_ptr<Timer> timer;
    System::Action<> callback = [&] {
        firedAt.push_back(static_cast<int>(Time::frameCount()));
        timer->Stop();
        timer->Start();
    };
    timer = Timer::New(callback, 0.5f, -1, false)->Start();
    // Registered anew, it still waits the period the step added.
    EXPECT_EQ(Run(timer, 0.25f, 7), (Frames{2, 4, 6}));
    EXPECT_EQ(ManagerBuilder::Get<TimerManager>()->ListenerCount(), 1u);
}

TEST_F(TimerTest, ThrowingCallbackFiresAgainNextFrameAndSoDoTheTimersAfterIt) {
    int throws = 1;
    auto thrower = Timer::New(
                       [&] {
                           firedAt.push_back(static_cast<int>(Time::frameCount()));
                           if (throws-- > 0) throw System::InvalidOperationException("callback failed");
                       },
                       0.5f, 1, false)
                       ->Start();
    auto after = Started(0.5f, 1);
    // Both timers are due at frame 2, but the exception ends that pass before `after` is reached.
    // The failed call uses up neither the period nor the single loop, so at frame 3 the thrower
    // fires again, this time without throwing, and `after` follows it.
    EXPECT_EQ(Run(thrower, 0.25f, 4), (Frames{2, 3, 3}));
    EXPECT_EQ(capture.Count(LogType::Exception, "callback failed"), 1u);
    EXPECT_FALSE(thrower->Running);
    EXPECT_FALSE(after->Running);
}

TEST_F(TimerTest, ResetStartsAStoppedTimer) {
    auto timer = Timer::New(Record(), 5.0f, 1, false);
    timer->Reset(Record(), 0.5f, 2, false);
    EXPECT_TRUE(timer->Running);
    EXPECT_EQ(Run(timer, 0.25f, 8), (Frames{2, 4}));
}

TEST_F(TimerTest, StartedTimerRunsWithoutAnOwnerAndIsFreedAfterItsLastFiring) {
    // Only a weak pointer is kept: the temporary shared_ptr is gone after this line, so the
    // manager is what holds the running timer.
    std::weak_ptr<Timer> weak = Started(1.0f, 2);
    ASSERT_FALSE(weak.expired());
    frames.set_deltaTime(0.25f);
    frames.Step(8);
    EXPECT_EQ(firedAt, (Frames{4, 8}));
    frames.Step();
    EXPECT_TRUE(weak.expired());
}

TEST_F(TimerTest, StoppedTimerIsNotKeptByTheManager) {
    std::weak_ptr<Timer> weak;
    {
        auto timer = Started(1.0f, -1);
        weak = timer;
        frames.Step();
        timer->Stop();
    }
    frames.Step();
    EXPECT_TRUE(weak.expired());
}

TEST_F(TimerTest, RunningTimerRegistersWithANewManagerAfterTheOldOneDied) {
    auto timer = Started(1.0f, -1);
    frames.Step();
    // DestroyImmediate takes effect at once, so Stop has to cope with a manager that is gone and
    // Start has to register with another.
    Object::DestroyImmediate(ManagerBuilder::Get<TimerManager>());
    timer->Stop();
    timer->Start();
    EXPECT_EQ(Run(timer, 0.25f, 4), Frames{5});
}

} // namespace

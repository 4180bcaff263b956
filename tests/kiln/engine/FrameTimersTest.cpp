/*
 * Tests timers that run callbacks from the player loop, on scaled or on real time. A call to
 * frames.Step() moves the clock on by 0.1 s and runs a frame, in which the due timers fire;
 * scheduling alone does not call back. The callbacks leave their mark in a list or a counter,
 * which the test reads between steps.
 */
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/FrameTimers.h"
#include "kiln/engine/Kiln.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Time.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using KilnEngine::FrameTimeKind;
using KilnEngine::FrameTimers;
using KilnEngine::Time;

class FrameTimersTest : public ::testing::Test {
protected:
    KilnEngine::FrameDriver frames{0.1f};
    std::vector<std::string> fired;
};

TEST_F(FrameTimersTest, DelaysRunInALaterFrameOnceTheirTimeHasPassed) {
    FrameTimers::After(0.0, FrameTimeKind::Scaled, [&] { fired.push_back("now"); });
    // 0.25 s falls between two frames, so this one fires in the third, at 0.3 s, the first frame
    // past its time.
    FrameTimers::After(0.25, FrameTimeKind::Scaled, [&] { fired.push_back("quarter"); });
    FrameTimers::After(-3.0, FrameTimeKind::Realtime, [&] { fired.push_back("negative"); });
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(FrameTimers::Count(), 3u);
    frames.Step();
    // Delays of 0.0 and -3.0 are both due in the next frame, and they fire in the order they were
    // scheduled although they use different clocks.
    EXPECT_EQ(fired, (std::vector<std::string>{"now", "negative"}));
    frames.Step(); // 0.2 s
    EXPECT_EQ(fired.size(), 2u);
    frames.Step(); // 0.3 s
    EXPECT_EQ(fired.back(), "quarter");
    EXPECT_EQ(FrameTimers::Count(), 0u);
}

TEST_F(FrameTimersTest, ScaledTimeStopsAtScaleZeroRealTimeGoesOn) {
    Time::set_timeScale(0.0f);
    FrameTimers::After(0.5, FrameTimeKind::Scaled, [&] { fired.push_back("scaled"); });
    FrameTimers::After(0.5, FrameTimeKind::Realtime, [&] { fired.push_back("real"); });
    // Ten frames are 1 s of real time but 0 s of scaled time, so just the realtime timer gets past
    // its 0.5 s.
    frames.Step(10);
    EXPECT_EQ(fired, std::vector<std::string>{"real"});
    Time::set_timeScale(2.0f);
    frames.Step(3); // 0.6 s of scaled time
    EXPECT_EQ(fired, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(FrameTimersTest, RepeatingTimersFireOncePerFrameWithoutCatchingUp) {
    int ticks = 0;
    const FrameTimers::TimerId id = FrameTimers::Every(0.3, FrameTimeKind::Realtime, [&] { ++ticks; });
    frames.Step(3); // 0.3 s
    EXPECT_EQ(ticks, 1);
    // 2 s hold six whole periods of 0.3 s, which would mean six ticks if missed ones were made up.
    frames.StepBy(2.0f); // a long frame: one tick, the next period from here
    EXPECT_EQ(ticks, 2);
    // Two frames are 0.2 s into the new period, which is too early; the single step after them
    // completes the 0.3 s.
    frames.Step(2);
    EXPECT_EQ(ticks, 2);
    frames.Step();
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(FrameTimers::Cancel(id));
    // Cancel tells whether the timer was still there, so the second call with the same id returns
    // false.
    EXPECT_FALSE(FrameTimers::Cancel(id));
    frames.Step(10);
    EXPECT_EQ(ticks, 3);
    // Every refuses a period of zero, although After accepts a delay of zero.
    EXPECT_THROW(FrameTimers::Every(0.0, FrameTimeKind::Scaled, [] {}), System::ArgumentException);
    EXPECT_THROW(FrameTimers::After(1.0, FrameTimeKind::Scaled, nullptr), System::ArgumentNullException);
}

TEST_F(FrameTimersTest, CallbacksMayCancelThemselvesAndScheduleMore) {
    // Declared ahead of the Every call so that the callback can capture it by reference. It holds
    // the real id by the time a frame first runs the callback.
    FrameTimers::TimerId self = 0;
    int ticks = 0;
    self = FrameTimers::Every(0.1, FrameTimeKind::Scaled, [&] {
        ++ticks;
        // Many new timers grow the table while this one runs.
        for (int i = 0; i < 64; ++i) FrameTimers::After(0.0, FrameTimeKind::Scaled, [&] { fired.push_back("child"); });
        if (ticks == 2) {
            EXPECT_TRUE(FrameTimers::Cancel(self));
        }
    });
    frames.Step();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(fired.empty()); // children wait for the next frame
    frames.Step();
    EXPECT_EQ(ticks, 2);
    // These are the 64 children of the first tick. The second tick made 64 more before its timer
    // was cancelled; they run in the next frame and bring the total to 128.
    EXPECT_EQ(fired.size(), 64u);
    frames.Step(5);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(fired.size(), 128u);
    EXPECT_FALSE(FrameTimers::IsPending(self));
}

TEST_F(FrameTimersTest, AThrowingCallbackIsLoggedAndTheOthersRun) {
    KilnEngine::LogCapture log;
    int ticks = 0;
    FrameTimers::Every(0.1, FrameTimeKind::Scaled, [&] {
        ++ticks;
        throw std::runtime_error("boom");
    });
    // Scheduled behind the throwing timer and due in the same frame, so it runs only if the
    // exception is caught around the single callback.
    FrameTimers::After(0.1, FrameTimeKind::Scaled, [&] { fired.push_back("after"); });
    frames.Step(2);
    // The repeating timer survives its own exception: two frames give two ticks and two log
    // entries.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(fired, std::vector<std::string>{"after"});
    EXPECT_EQ(log.Count(KilnEngine::LogType::Error, "FrameTimers: a timer callback failed"), 2u);
}

TEST_F(FrameTimersTest, ResetsDropTimersAndALoopResetGetsItsHookBack) {
    FrameTimers::After(0.0, FrameTimeKind::Scaled, [&] { fired.push_back("dropped"); });
    KilnEngine::Kiln::ResetForTests();
    frames.Step();
    EXPECT_TRUE(fired.empty());
    // The loop alone forgets every hook; the next timer installs ours again.
    FrameTimers::After(0.0, FrameTimeKind::Scaled, [&] { fired.push_back("kept"); });
    // The waiting timer is not lost here, but nothing would run it until the next After call; then
    // both fire in the same frame.
    KilnEngine::PlayerLoop::ResetForTests();
    FrameTimers::After(0.0, FrameTimeKind::Scaled, [&] { fired.push_back("again"); });
    frames.Step();
    EXPECT_EQ(fired, (std::vector<std::string>{"kept", "again"}));
}

} // namespace

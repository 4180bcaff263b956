/*
 * Checks that coroutines and delayed calls started through static functions run on a single host
 * component on the manager object, which is made again after being destroyed. Tests step a
 * controlled clock and compare frame numbers counted from 0.
 */
#include "manager/ManagerTestSupport.h"

#include "foundation/CoroutineManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

using namespace KilnEngine;

namespace {

class CoroutineManagerTest : public FoundationTests::ManagerTest {
protected:
    CoroutineManagerTest() { CoroutineManager::ResetForTests(); }
    ~CoroutineManagerTest() override { CoroutineManager::ResetForTests(); }

    // Never ends by itself, so it runs until stopped or until its host goes. It writes through the
    // pointer on each resume, so no frame may be stepped once the vector is gone.
    Routine Ticker(std::vector<int64_t>* ticks) {
        while (true) {
            ticks->push_back(Time::frameCount());
            co_await NextFrame{};
        }
    }

    Ref<CoroutineBehavor> Host() { return ManagerBuilder::ManagerGo()->GetComponent<CoroutineBehavor>(); }
};

TEST_F(CoroutineManagerTest, RoutinesRunOnOneHostOnTheManagerObject) {
    std::vector<int64_t> a, b;
    Coroutine first = CoroutineManager::StartCoroutine(Ticker(&a));
    Coroutine second = CoroutineManager::StartCoroutine(Ticker(&b));
    ASSERT_TRUE(first.IsRunning());
    EXPECT_EQ(a, (std::vector<int64_t>{0})); // the first segment runs at once
    frames.Step(2);
    EXPECT_EQ(a, (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(ManagerBuilder::ManagerGo()->GetComponents<CoroutineBehavor>().size(), 1u);

    CoroutineManager::StopCoroutine(first);
    frames.Step(2);
    EXPECT_FALSE(first.IsRunning());
    // The stopped routine keeps its ticks from frames 0, 1 and 2, while the other goes on through
    // frame 4 and reaches five.
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(b.size(), 5u);
}

TEST_F(CoroutineManagerTest, DestroyedHostStopsItsRoutinesAndIsMadeAgain) {
    std::vector<int64_t> ticks;
    Coroutine running = CoroutineManager::StartCoroutine(Ticker(&ticks));
    Ref<CoroutineBehavor> host = Host();
    // The immediate form takes effect inside the call, so the routine can be checked without
    // stepping a frame.
    Object::DestroyImmediate(host);
    EXPECT_FALSE(running.IsRunning());

    std::vector<int64_t> later;
    Coroutine again = CoroutineManager::StartCoroutine(Ticker(&later));
    EXPECT_TRUE(again.IsRunning());
    ASSERT_TRUE(Host());
    EXPECT_NE(Host(), host);
}

TEST_F(CoroutineManagerTest, DelayCallWaitsScaledTimeAndPassesTheArgument) {
    std::vector<std::string> calls;
    // any_cast needs the exact stored type, so the argument is passed as a std::string; a bare
    // literal would be stored as const char* and throw. The 0.25 s delay runs out between frames 2
    // and 3.
    CoroutineManager::DelayCall(
        [&](std::any o) { calls.push_back(std::any_cast<std::string>(o) + "@" + std::to_string(Time::frameCount())); },
        0.25f, std::string("hello"));
    frames.Step(2);
    EXPECT_TRUE(calls.empty());
    frames.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"hello@3"}));
    frames.Step(5);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CoroutineManagerTest, DelayCallOfZeroRunsInALaterFrame) {
    int64_t calledAt = -1;
    CoroutineManager::DelayCall([&](std::any) { calledAt = Time::frameCount(); }, 0.0f);
    EXPECT_EQ(calledAt, -1);
    frames.Step();
    EXPECT_EQ(calledAt, 1);
}

TEST_F(CoroutineManagerTest, DelayCallWithoutActionDoesNothing) {
    CoroutineManager::DelayCall(nullptr, 0.0f, 5);
    frames.Step(3);
    EXPECT_EQ(capture.Count(LogType::Exception), 0u);
}

TEST_F(CoroutineManagerTest, TimeScaleZeroPostponesADelayedCall) {
    bool called = false;
    Time::set_timeScale(0.0f);
    CoroutineManager::DelayCall([&](std::any) { called = true; }, 0.5f);
    // Five seconds of frames add nothing to the 0.5 s delay at scale zero; the 0.6 s stepped after
    // restoring the scale is enough alone.
    frames.StepSeconds(5.0);
    EXPECT_FALSE(called);
    Time::set_timeScale(1.0f);
    frames.StepSeconds(0.6);
    EXPECT_TRUE(called);
}

} // namespace

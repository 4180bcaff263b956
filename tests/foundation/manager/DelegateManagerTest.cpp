/*
 * Tests the queue through which any thread can hand actions to the main thread, and the
 * application events of the same manager. Add puts an action in a queue shared by static and
 * instance calls, and stepping a frame drains it in order. The fixture's actions record their
 * names in ran, so each test posts, steps frames and compares the record. Exceptions thrown by
 * actions are looked up in the captured log, as they do not reach the test.
 */
#include "ManagerTestSupport.h"

#include "foundation/manager/DelegateManager.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/PlayerLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

using namespace KilnEngine;

namespace {

class DelegateManagerTest : public FoundationTests::ManagerTest {
protected:
    DelegateManagerTest() { manager = ManagerBuilder::Get<DelegateManager>(); }

    // The action holds its own copy of the text but only a pointer to the fixture, so it must run
    // while the fixture is alive.
    System::Action<> Append(const std::string& text) {
        return [this, text] { ran.push_back(text); };
    }

    Ref<DelegateManager> manager;
    std::vector<std::string> ran;
};

TEST_F(DelegateManagerTest, NullActionQueuesNothing) {
    DelegateManager::Add(nullptr);
    // An empty Action object counts as null, just as nullptr does.
    DelegateManager::Add(System::Action<>());
    EXPECT_EQ(DelegateManager::PendingCount(), 0u);
}

TEST_F(DelegateManagerTest, ActionsRunInOrderInTheNextDrain) {
    manager->Add(Append("a"));
    DelegateManager::Add(Append("b"));
    EXPECT_TRUE(ran.empty());
    frames.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    // A second frame adds nothing, which shows that the first drain removed the actions it ran.
    frames.Step();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(DelegateManagerTest, ActionsQueuedWhileDrainingRunInTheSameDrain) {
    // A chain of three generations of posts, all in one frame.
    DelegateManager::Add([this] {
        ran.push_back("outer");
        DelegateManager::Add([this] {
            ran.push_back("inner");
            DelegateManager::Add(Append("innermost"));
        });
    });
    frames.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner", "innermost"}));
    EXPECT_EQ(DelegateManager::PendingCount(), 0u);
}

// The throwing action leaves the queue as well: the second frame adds only "third", and "second"
// is not run again.
TEST_F(DelegateManagerTest, ThrowingActionEndsTheDrainAndTheRestRunNextFrame) {
    DelegateManager::Add(Append("first"));
    DelegateManager::Add([this] {
        ran.push_back("second");
        throw System::InvalidOperationException("action failed");
    });
    DelegateManager::Add(Append("third"));

    frames.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(capture.Count(LogType::Exception, "action failed"), 1u);

    frames.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(DelegateManagerTest, QueueOutlivesTheComponent) {
    // Posts made while no manager exists wait for the next one.
    ManagerBuilder::Destroy<DelegateManager>();
    // A frame passes after Destroy before the Ref is expected to be empty.
    frames.Step();
    ASSERT_FALSE(manager);
    DelegateManager::Add(Append("kept"));
    frames.Step();
    EXPECT_TRUE(ran.empty());
    // The new component takes over what was posted without one, so pending actions cannot be
    // stored in the component itself.
    ManagerBuilder::Get<DelegateManager>();
    frames.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

// Focus and pause are forwarded with their value, and the order of events is the order of
// dispatch.
TEST_F(DelegateManagerTest, ApplicationNotificationsBecomeEvents) {
    std::vector<std::string> events;
    manager->OnApplicationPauseChanged += [&](bool pause) { events.push_back(pause ? "pause" : "resume"); };
    manager->OnApplicationFocusChanged += [&](bool focus) { events.push_back(focus ? "focus" : "blur"); };
    manager->OnApplicationExit += [&] { events.push_back("exit"); };
    frames.Step();

    PlayerLoop::DispatchApplicationPause(true);
    PlayerLoop::DispatchApplicationFocus(false);
    PlayerLoop::DispatchApplicationFocus(true);
    PlayerLoop::DispatchApplicationPause(false);
    PlayerLoop::DispatchApplicationQuit();
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "blur", "focus", "resume", "exit"}));
}

TEST_F(DelegateManagerTest, NotificationWithoutSubscribersIsHarmless) {
    frames.Step();
    PlayerLoop::DispatchApplicationPause(true);
    PlayerLoop::DispatchApplicationQuit();
    EXPECT_EQ(capture.Count(LogType::Exception), 0u);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

// Workers post while the main thread steps frames: every action runs once,
// on the main thread, and each worker's actions keep their order.
class DelegateManagerThreaded : public DelegateManagerTest {};

TEST_F(DelegateManagerThreaded, AddFromManyThreadsRunsEveryActionOnceOnTheMainThread) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    const std::thread::id mainId = std::this_thread::get_id();
    // One list per worker, without a lock: the actions that fill it should all run on the main
    // thread, which also reads it at the end.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::atomic<int> finished{0};
    // The extra place is for the main thread, so that posting and frame stepping begin together.
    std::barrier start(kThreads + 1);

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are captured by value, since the action may run after the loop has moved
                // on or the worker has ended. The rest are locals of the test, which outlive the
                // queue's use of them.
                DelegateManager::Add([&, t, i] {
                    if (std::this_thread::get_id() != mainId) offMain.fetch_add(1);
                    seen[t].push_back(i);
                });
            }
            // Counted only after the worker's last Add, so once the main thread sees all four,
            // nothing more will be posted.
            finished.fetch_add(1);
        });
    }
    start.arrive_and_wait();
    while (finished.load() < kThreads) frames.Step();
    for (auto& worker : workers) worker.join();
    // Actions posted after the last drain in the loop may still be waiting; this frame runs them
    // before the counts are checked.
    frames.Step();

    EXPECT_EQ(offMain.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        // Equal size and value i at index i together rule out lost, repeated and reordered actions
        // within a worker. Order between workers is left open.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

} // namespace

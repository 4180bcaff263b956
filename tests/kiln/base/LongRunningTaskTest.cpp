/*
 * Runs functions on threads of their own through LongRunningTask and checks how each task ends:
 * completed, faulted with the exception kept, or cancelled through its token. Destroying a handle
 * or assigning over it must cancel the old task and join its thread. The 24-hour waits are meant
 * to end by cancellation, so a missed signal shows up as a hang.
 */
#include "kiln/base/LongRunningTask.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace System::Threading;
using namespace std::chrono_literals;

TEST(LongRunningTask, EmptyHandleIsCompleted) {
    // A handle with no task counts as finished, so neither form of Wait may block on it.
    LongRunningTask none;
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_TRUE(none.Wait(0ms));
    none.Wait();
    EXPECT_FALSE(none.IsFaulted());
    EXPECT_FALSE(none.Token().CanBeCanceled());
    EXPECT_THROW(LongRunningTask::Run(nullptr), System::ArgumentNullException);
}

TEST(LongRunningTaskThreaded, RunsOnItsOwnThreadAndCompletes) {
    std::thread::id ranOn;
    auto task = LongRunningTask::Run([&](CancellationToken) { ranOn = std::this_thread::get_id(); });
    // ranOn may be read only after this, because the thread writes it without a lock.
    task.Wait();
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_FALSE(task.IsCanceled());
    EXPECT_EQ(task.Exception(), nullptr);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(LongRunningTaskThreaded, ThrownErrorIsKept) {
    auto task = LongRunningTask::Run([](CancellationToken) { throw System::IOException("socket closed"); });
    task.Wait();
    EXPECT_TRUE(task.IsFaulted());
    ASSERT_NE(task.Exception(), nullptr);
    EXPECT_THROW(std::rethrow_exception(task.Exception()), System::IOException);
}

TEST(LongRunningTaskThreaded, CancelInterruptsTheWait) {
    std::atomic<int> loops{0};
    auto task = LongRunningTask::Run([&](CancellationToken token) {
        while (!token.WaitCancelled(24h)) ++loops;
        // This throw must end the task as cancelled, not as faulted with a stored exception.
        token.ThrowIfCancellationRequested();
    });
    EXPECT_FALSE(task.Wait(0ms));
    EXPECT_FALSE(task.IsCompleted());
    task.Cancel();
    EXPECT_TRUE(task.Wait(24h));
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(task.Exception(), nullptr);
    EXPECT_EQ(loops.load(), 0);
}

TEST(LongRunningTaskThreaded, DestructorCancelsAndJoins) {
    std::atomic<bool> finished{false};
    {
        auto task = LongRunningTask::Run([&](CancellationToken token) {
            token.WaitCancelled(24h);
            finished = true;
        });
    }
    EXPECT_TRUE(finished); // joined, not abandoned
}

TEST(LongRunningTaskThreaded, MoveAssignmentStopsThePreviousTask) {
    std::atomic<bool> firstFinished{false};
    auto task = LongRunningTask::Run([&](CancellationToken token) {
        token.WaitCancelled(24h);
        firstFinished = true;
    });
    task = LongRunningTask::Run([](CancellationToken) {});
    // Holds before any Wait on the new task, because the assignment itself joins the old thread.
    EXPECT_TRUE(firstFinished);
    task.Wait();
    EXPECT_TRUE(task.IsCompleted());
}

TEST(LongRunningTaskThreaded, WaitFromItsOwnThreadIsRefused) {
    // The thread needs the address of task, which is ready to use only once Run has returned; the
    // future makes it wait for that. A task waiting for itself could never finish, so Wait must
    // throw.
    std::promise<const LongRunningTask*> self;
    auto selfFuture = self.get_future();
    std::atomic<bool> refused{false};
    auto task = LongRunningTask::Run([&](CancellationToken) {
        try {
            selfFuture.get()->Wait();
        } catch (const System::InvalidOperationException&) {
            refused = true;
        }
    });
    self.set_value(&task);
    task.Wait();
    EXPECT_TRUE(refused);
}

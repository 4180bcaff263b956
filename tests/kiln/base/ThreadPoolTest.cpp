/*
 * Tests a fixed-size thread pool: queued work, shutdown, failing items, parallel running and the
 * shared default pool. Items report back through atomics, a mutex-guarded set or promises, since
 * they run on worker threads. Shutdown and destruction wait for the queue to drain, and the tests
 * rely on that before reading results. Where timing matters, a gate or a condition variable forces
 * the order, so no test depends on sleeping.
 */
#include "kiln/base/ThreadPool.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

using namespace System::Threading;
using namespace std::chrono_literals;

TEST(ThreadPool, RejectsBadWorkerCounts) {
    EXPECT_THROW(ThreadPool(0), System::ArgumentOutOfRangeException);
    EXPECT_THROW(ThreadPool(ThreadPool::MaxWorkers + 1), System::ArgumentOutOfRangeException);
    EXPECT_GE(ThreadPool::DefaultWorkerCount(), ThreadPool::MinDefaultWorkers);
}

TEST(ThreadPoolThreaded, ShutdownFinishesEverythingQueued) {
    constexpr int Items = 1000;
    std::atomic<int> ran{0};
    std::set<std::thread::id> threads;
    std::mutex threadsLock;
    // The pool is declared after the state its items capture by reference. Locals are destroyed in
    // reverse order, so that state outlives the workers.
    ThreadPool pool(4);
    for (int i = 0; i < Items; ++i) {
        ASSERT_TRUE(pool.QueueUserWorkItem([&] {
            ++ran;
            // Up to four workers insert at once, and std::set has no locking of its own.
            std::lock_guard<std::mutex> guard(threadsLock);
            threads.insert(std::this_thread::get_id());
        }));
    }
    pool.Shutdown();
    EXPECT_EQ(ran.load(), Items);
    // Work must run on the workers, so the calling thread's id must not appear among them.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_FALSE(pool.QueueUserWorkItem([&] { ++ran; }));
    pool.Shutdown(); // idempotent
    EXPECT_EQ(ran.load(), Items);
    // The null check still applies after shutdown: a null item throws instead of giving the plain
    // false that a valid item gets.
    EXPECT_THROW(pool.QueueUserWorkItem(nullptr), System::ArgumentNullException);
}

TEST(ThreadPoolThreaded, DestructorDrainsQueueBehindABusyWorker) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> ran{0};
    {
        ThreadPool pool(1);
        // Occupies the only worker until the gate opens, so the 50 items behind it stay queued and
        // the zero count below can't race.
        pool.QueueUserWorkItem([gate] { gate.wait(); });
        for (int i = 0; i < 50; ++i) pool.QueueUserWorkItem([&] { ++ran; });
        EXPECT_EQ(ran.load(), 0);
        // Must come before the block ends, because the destructor waits for the queue and the
        // gated item would otherwise block it for good.
        release.set_value();
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(ThreadPoolThreaded, ThrowingItemIsLoggedAndWorkerCarriesOn) {
    KilnEngine::LogCapture capture;
    std::atomic<bool> after{false};
    ThreadPool pool(1);
    pool.QueueUserWorkItem([] { throw System::IOException("disk full"); });
    // An int carries no message, so the log can only call it an unknown exception. The worker must
    // survive this just as it survives a regular exception.
    pool.QueueUserWorkItem([] { throw 42; });
    pool.QueueUserWorkItem([&] { after = true; });
    pool.Shutdown();
    EXPECT_TRUE(after);
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Exception, "System.IO.IOException: disk full"), 1u);
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Exception, "unknown exception"), 1u);
}

TEST(ThreadPoolThreaded, ItemsRunInParallel) {
    // Each item waits for the other: only two workers at once get both through.
    ThreadPool pool(2);
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    std::atomic<int> metPartner{0};
    for (int i = 0; i < 2; ++i) {
        pool.QueueUserWorkItem([&] {
            std::unique_lock<std::mutex> guard(lock);
            ++arrived;
            changed.notify_all();
            // Waiting releases the lock, which lets the other item enter and raise the count. With
            // one worker, the first item would time out and only the second would count itself, so
            // the test would fail with 1 and not hang.
            if (changed.wait_for(guard, 60s, [&] { return arrived == 2; })) ++metPartner;
        });
    }
    pool.Shutdown();
    EXPECT_EQ(metPartner.load(), 2);
}

TEST(ThreadPoolThreaded, ShutdownFromOwnWorkerIsRefused) {
    ThreadPool pool(2);
    std::promise<bool> refused;
    pool.QueueUserWorkItem([&] {
        try {
            // Shutdown waits for the workers, so a worker calling it would wait for itself. The
            // exception breaks that cycle, and the promise carries the outcome to the test thread.
            pool.Shutdown();
            refused.set_value(false);
        } catch (const System::InvalidOperationException&) {
            refused.set_value(true);
        }
    });
    EXPECT_TRUE(refused.get_future().get());
}

TEST(ThreadPoolThreaded, DefaultPoolIsSharedAndResettable) {
    ThreadPool& first = ThreadPool::Default();
    EXPECT_EQ(&first, &ThreadPool::Default());
    EXPECT_GE(first.WorkerCount(), ThreadPool::MinDefaultWorkers);
    std::atomic<int> ran{0};
    first.QueueUserWorkItem([&] { ++ran; });
    ThreadPool::ResetDefaultForTests(); // drains
    EXPECT_EQ(ran.load(), 1);
    std::promise<void> done;
    // The pool is fetched again, not reached through first, because a reset ends the use of the
    // earlier one.
    ThreadPool::Default().QueueUserWorkItem([&] { done.set_value(); });
    done.get_future().wait();
    // Drains the pool while done still exists, as the item holds it by reference, and leaves no
    // default pool busy for later tests.
    ThreadPool::ResetDefaultForTests();
}

/*
 * Checks how a source, its tokens and their callbacks behave together when Cancel comes before,
 * during or after a registration or a wait. A token shares the cancelled state with its source and
 * keeps it after the source is gone. Callbacks registered before Cancel run inside it in reverse
 * order; one registered afterwards runs inside Register. The threaded tests then race these paths
 * against each other.
 */
#include "kiln/base/CancellationToken.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace System::Threading;
using namespace std::chrono_literals;

TEST(CancellationToken, CallbacksRunOnceInReverseOrder) {
    CancellationTokenSource source;
    auto token = source.Token();
    std::vector<int> order;
    token.Register([&] { order.push_back(1); });
    token.Register([&] { order.push_back(2); });
    auto removed = token.Register([&] { order.push_back(3); });
    // The first call removes the callback, so 3 is missing from the order below; the second finds
    // nothing to remove and returns false.
    EXPECT_TRUE(removed.Unregister());
    EXPECT_FALSE(removed.Unregister());

    EXPECT_FALSE(token.IsCancellationRequested());
    source.Cancel();
    source.Cancel();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_TRUE(source.IsCancellationRequested());

    // Already cancelled: runs at once, on this thread.
    bool ranNow = false;
    auto late = token.Register([&] { ranNow = true; });
    EXPECT_TRUE(ranNow);
    EXPECT_FALSE(late.Unregister());
}

TEST(CancellationToken, ThrowingCallbackIsLoggedAndOthersStillRun) {
    KilnEngine::LogCapture capture;
    CancellationTokenSource source;
    bool otherRan = false;
    source.Token().Register([&] { otherRan = true; });
    // Registered last, so it runs first: otherRan can become true only if Cancel carries on after
    // the exception.
    source.Token().Register([] { throw System::InvalidOperationException("callback broke"); });
    source.Cancel();
    EXPECT_TRUE(otherRan);
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Exception, "System.InvalidOperationException: callback broke"), 1u);
}

TEST(CancellationToken, ThrowIfCancellationRequested) {
    CancellationTokenSource source;
    auto token = source.Token();
    EXPECT_NO_THROW(token.ThrowIfCancellationRequested());
    source.Cancel();
    EXPECT_THROW(token.ThrowIfCancellationRequested(), System::OperationCanceledException);
}

TEST(CancellationToken, NoneNeverCancels) {
    CancellationToken none = CancellationToken::None();
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.IsCancellationRequested());
    EXPECT_FALSE(none.WaitCancelled(0ms));
    bool ran = false;
    EXPECT_FALSE(none.Register([&] { ran = true; }).Unregister());
    EXPECT_FALSE(ran);
    EXPECT_THROW(none.Register(nullptr), System::ArgumentNullException);
}

TEST(CancellationToken, TokenOutlivesItsSource) {
    CancellationToken token;
    {
        CancellationTokenSource source;
        token = source.Token();
        EXPECT_TRUE(token.CanBeCanceled());
        EXPECT_FALSE(token.WaitCancelled(0ms));
        source.Cancel();
    }
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_TRUE(token.WaitCancelled(24h)); // returns at once once cancelled
}

TEST(CancellationTokenThreaded, CancelWakesAWaitingThread) {
    CancellationTokenSource source;
    std::atomic<bool> woke{false};
    // Cancel may come before or after the wait begins, and the wait must return true in both
    // cases. A missed wake-up would leave the join below hanging for 24 hours.
    std::thread waiter([&, token = source.Token()] { woke = token.WaitCancelled(24h); });
    source.Cancel();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(CancellationTokenThreaded, RacingRegisterAndCancelRunEachCallbackOnce) {
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    CancellationTokenSource source;
    // One counter per callback, starting at zero. Atomics cannot be moved, so the vector gets its
    // full size at once.
    std::vector<std::atomic<int>> runs(Threads * PerThread);
    std::vector<std::thread> registrars;
    std::atomic<int> started{0};
    for (int t = 0; t < Threads; ++t) {
        registrars.emplace_back([&, t, token = source.Token()] {
            ++started;
            // The slot is unique across threads: t = 2, i = 5 gives 1005. A callback runs either
            // inside Cancel or at once inside Register; a count of 0 or 2 would show one lost or
            // run twice between the two.
            for (int i = 0; i < PerThread; ++i) token.Register([&runs, slot = t * PerThread + i] { ++runs[slot]; });
        });
    }
    while (started.load() < Threads) std::this_thread::yield();
    source.Cancel();
    for (auto& r : registrars) r.join();
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "callback " << i;
}

/*
 * Checks how an IAwaitable is consumed by co_await through MyTaskAwaiter.
 * AsyncExtension::GetAwaiter starts the awaitable and hands back an awaiter; the first reported
 * outcome is stored, registered continuations run on the reporting stack, and GetResult returns
 * the value or rethrows the error. The first tests drive that awaiter by hand, the next ones let
 * small coroutines do it, and the last ones race a pool thread's report against registration or
 * suspension.
 */
#include "sdk/core/AsyncExtension.h"

#include "AsyncTestSupport.h"
#include "kiln/base/ThreadPool.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/Tasker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Brenn::Base::Api;
using namespace AsyncTestSupport;

// Calls OnSuccess from inside Await, so the outcome is already there when GetAwaiter returns. This
// is the path on which a coroutine need not suspend.
std::shared_ptr<IAwaitable<int>> Immediate(int value)
{
    return Awaitable::Create<int>([value](std::shared_ptr<IAwaiter<int>> a) { a->OnSuccess(value); },
                                  Awaitable::AwaitableFlags::TryCaught);
}

TEST(MyTaskAwaiterTest, ImmediateValueIsCompletedWithoutAnyContinuation)
{
    auto awaiter = AsyncExtension::GetAwaiter(Immediate(7));
    EXPECT_TRUE(awaiter.IsCompleted());
    EXPECT_EQ(awaiter.GetResult(), 7);
}

TEST(MyTaskAwaiterTest, FailureIsRethrownAsTheSameObject)
{
    auto e = MakeError("E");
    auto awaiter = AsyncExtension::GetAwaiter(Tasker<>::Error<int>(e));
    ASSERT_TRUE(awaiter.IsCompleted());
    // Two rounds show that GetResult does not use the error up. Comparing exception_ptr values
    // checks for the same exception object, not merely the same type or text.
    for (int i = 0; i < 2; ++i) {
        try {
            awaiter.GetResult();
            FAIL() << "the error must be rethrown";
        } catch (const TestError&) {
            EXPECT_EQ(std::current_exception(), e);
        }
    }
}

// "first:1" shows that the awaiter already counts as completed while its continuations run, and
// "second:3" that the value can be read there. "delivered" comes last because both ran inside
// Deliver(3). The later value 4 and the late error change neither the log nor the result.
TEST(MyTaskAwaiterTest, LaterResultRunsContinuationsOnceInOrderOnTheReportingStack)
{
    auto x = std::make_shared<ManualAwaitable<int>>();
    auto awaiter = AsyncExtension::GetAwaiter(x);
    ASSERT_FALSE(awaiter.IsCompleted());
    std::vector<std::string> log;
    awaiter.OnCompleted([&] { log.push_back("first:" + std::to_string(awaiter.IsCompleted())); });
    awaiter.UnsafeOnCompleted([&] { log.push_back("second:" + std::to_string(awaiter.GetResult())); });
    EXPECT_TRUE(log.empty());

    x->Deliver(3);
    log.push_back("delivered");
    x->Deliver(4);
    x->Fail(MakeError("late"));

    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:3", "delivered"}));
    EXPECT_EQ(awaiter.GetResult(), 3);
}

// A null error means success in ReportResult, so the two cases cover both kinds of first outcome.
// In the error case the value 1 is passed along too, yet GetResult must throw. Both later reports
// must leave the outcome alone and not run the continuation again.
TEST(MyTaskAwaiterTest, FirstReportWins)
{
    struct Case {
        const char* name;
        std::exception_ptr firstError;
    };
    for (const auto& c : {Case{"value", nullptr}, Case{"error", MakeError("E")}}) {
        SCOPED_TRACE(c.name);
        MyTaskAwaiter<int> awaiter;
        int runs = 0;
        awaiter.OnCompleted([&] { ++runs; });
        awaiter.ReportResult(1, c.firstError);
        awaiter.ReportResult(2, nullptr);
        awaiter.ReportResult(3, MakeError("F"));
        EXPECT_EQ(runs, 1);
        if (c.firstError) {
            EXPECT_THROW(awaiter.GetResult(), TestError);
        } else {
            EXPECT_EQ(awaiter.GetResult(), 1);
        }
    }
}

// GetResult does not block or throw while nothing has been reported; it gives an empty string or
// 0. Callers must therefore test IsCompleted or wait for a continuation before they trust the
// value.
TEST(MyTaskAwaiterTest, BeforeAnyReportGivesTheDefaultValue)
{
    MyTaskAwaiter<std::string> text;
    EXPECT_FALSE(text.IsCompleted());
    EXPECT_EQ(text.GetResult(), "");
    auto pending = AsyncExtension::GetAwaiter(std::make_shared<ManualAwaitable<int>>());
    EXPECT_EQ(pending.GetResult(), 0);
}

// With the result already stored no later report would run the continuation, so OnCompleted has to
// call it itself. An empty continuation is refused even in this state.
TEST(MyTaskAwaiterTest, ContinuationRegisteredAfterTheResultRunsAtOnce)
{
    auto awaiter = AsyncExtension::GetAwaiter(Immediate(1));
    int runs = 0;
    awaiter.OnCompleted([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(awaiter.OnCompleted(nullptr), System::ArgumentNullException);
}

// The first continuation throws, the second still runs, and only then does the exception leave
// through Deliver. The value was stored before any of this, so GetResult still gives 5 after the
// second delivery.
TEST(MyTaskAwaiterTest, ThrowingContinuationReachesReporterAndTheOthersStillRun)
{
    auto x = std::make_shared<ManualAwaitable<int>>();
    auto awaiter = AsyncExtension::GetAwaiter(x);
    auto e = MakeError("E");
    std::vector<int> runs;
    awaiter.OnCompleted([&] {
        runs.push_back(1);
        std::rethrow_exception(e);
    });
    awaiter.OnCompleted([&] { runs.push_back(2); });

    try {
        x->Deliver(5);
        FAIL() << "the continuation's exception must reach the deliverer";
    } catch (const TestError&) {
        EXPECT_EQ(std::current_exception(), e);
    }
    // The one-shot awaiter stayed open; a second outcome must not re-run anything.
    x->Deliver(6);
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
    EXPECT_EQ(awaiter.GetResult(), 5);
}

// With TryCaught the exception of the start action becomes the awaiter's error and shows up only
// in GetResult. ThrowingAwaitable has no such guard, so its exception leaves GetAwaiter itself, as
// does the one for a null awaitable.
TEST(MyTaskAwaiterTest, StartFailureReachesTheAwaiterOnlyWhenGuarded)
{
    auto e = MakeError("E");
    auto guarded = Awaitable::Create<int>([e](std::shared_ptr<IAwaiter<int>>) { std::rethrow_exception(e); },
                                          Awaitable::AwaitableFlags::TryCaught);
    auto awaiter = AsyncExtension::GetAwaiter(guarded);
    EXPECT_TRUE(awaiter.IsCompleted());
    EXPECT_THROW(awaiter.GetResult(), TestError);

    EXPECT_THROW(AsyncExtension::GetAwaiter(std::make_shared<ThrowingAwaitable<int>>(e)), TestError);
    EXPECT_THROW(AsyncExtension::GetAwaiter(std::shared_ptr<IAwaitable<int>>()), System::ArgumentNullException);
}

// A null exception_ptr stands for success in ReportResult, so passing OnError(nullptr) straight
// through would look like a default value. An InvalidOperationException has to take its place.
TEST(MyTaskAwaiterTest, ErrorWithoutExceptionDoesNotReadAsSuccess)
{
    auto silent = Awaitable::Create<int>([](std::shared_ptr<IAwaiter<int>> a) { a->OnError(nullptr); },
                                         Awaitable::AwaitableFlags::TryCaught);
    auto awaiter = AsyncExtension::GetAwaiter(silent);
    ASSERT_TRUE(awaiter.IsCompleted());
    EXPECT_THROW(awaiter.GetResult(), System::InvalidOperationException);
}

// TestTask starts eagerly, so the call runs the body up to the first suspension. The source is
// taken by value, which keeps it alive in the coroutine frame while suspended.
TestTask<int> AddOne(std::shared_ptr<IAwaitable<int>> source)
{
    int v = co_await source;
    co_return v + 1;
}

// Awaits the bare awaitable first and an explicit awaiter second, so both forms of co_await are
// covered.
TestTask<int> SumOfTwo(std::shared_ptr<IAwaitable<int>> a, std::shared_ptr<IAwaitable<int>> b)
{
    int first = co_await a;
    int second = co_await AsyncExtension::GetAwaiter(b);
    co_return first + second;
}

TestTask<std::string> CatchInside(std::shared_ptr<IAwaitable<int>> source)
{
    try {
        co_await source;
    } catch (const TestError& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return std::string("no error");
}

TEST(AsyncExtensionTest, CoroutineContinuesAtOnceOnAnImmediateResult)
{
    auto task = AddOne(Immediate(1));
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Get(), 2);
}

TEST(AsyncExtensionTest, CoroutineResumesInsideTheLaterDelivery)
{
    auto a = std::make_shared<ManualAwaitable<int>>();
    auto b = std::make_shared<ManualAwaitable<int>>();
    auto task = SumOfTwo(a, b);
    EXPECT_FALSE(task.IsDone());
    ASSERT_EQ(a->AwaitCount(), 1u);
    EXPECT_EQ(b->AwaitCount(), 0u) << "the second await starts only after the first result";

    // Deliver resumes the coroutine before it returns, so the coroutine has already reached its
    // second co_await by the next line. The final sum is 2 + 40 = 42.
    a->Deliver(2);
    ASSERT_EQ(b->AwaitCount(), 1u);
    EXPECT_FALSE(task.IsDone());
    b->Deliver(40);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Get(), 42);
}

TEST(AsyncExtensionTest, CoroutineSeesTheOperationsError)
{
    auto x = std::make_shared<ManualAwaitable<int>>();
    auto task = CatchInside(x);
    x->Fail(MakeError("E"));
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Get(), "caught E");

    // AddOne has no handler, so the error ends the coroutine; the promise stores it and Get
    // rethrows it.
    auto escaping = AddOne(Tasker<>::Error<int>(MakeError("F")));
    EXPECT_THROW(escaping.Get(), TestError);
}

// The mapping is applied on delivery: 4 becomes 40, and AddOne makes it 41.
TEST(AsyncExtensionTest, CoroutineAwaitsAClosedChain)
{
    auto x = std::make_shared<ManualAwaitable<int>>();
    auto task = AddOne(Tasker<>::Create(x).Map([](int v) { return v * 10; }).ToTask());
    x->Deliver(4);
    EXPECT_EQ(task.Get(), 41);
}

// Reports come from a pool thread while the test thread registers.
constexpr int kRaceRounds = 2000;

// The work item holds its own copy of the awaiter, yet the test thread's copy must see the report,
// so copies have to share one state.
TEST(MyTaskAwaiterThreaded, ContinuationRegisteredDuringAReportRunsExactlyOnce)
{
    System::Threading::ThreadPool pool(2);
    for (int round = 0; round < kRaceRounds; ++round) {
        MyTaskAwaiter<int> awaiter;
        std::atomic<bool> ready{false};
        std::atomic<bool> go{false};
        std::atomic<int> runs{0};
        std::promise<std::thread::id> reported;
        auto done = reported.get_future();
        pool.QueueUserWorkItem([awaiter, round, &ready, &go, &reported] {
            ready.store(true);
            while (!go.load()) {
            }
            awaiter.ReportResult(round, nullptr);
            reported.set_value(std::this_thread::get_id());
        });
        // As the suspension machinery does: test, then register. Both threads
        // are spinning when the report is released, so the report lands
        // before, during or after the registration.
        while (!ready.load()) {
            std::this_thread::yield();
        }
        ASSERT_FALSE(awaiter.IsCompleted());
        std::thread::id ranOn;
        go.store(true);
        awaiter.OnCompleted([&] {
            ranOn = std::this_thread::get_id();
            runs.fetch_add(1);
        });
        // Waiting for the reporter settles the count: the continuation ran either inside
        // OnCompleted on this thread or inside ReportResult, which returns before the promise is
        // set. ranOn is a plain variable and may be read only after this wait.
        const auto reporter = done.get();
        ASSERT_EQ(runs.load(), 1) << "round " << round;
        EXPECT_TRUE(ranOn == reporter || ranOn == std::this_thread::get_id());
        EXPECT_EQ(awaiter.GetResult(), round);
    }
}

TEST(MyTaskAwaiterThreaded, CoroutineResumedByAPoolThreadFinishesOnce)
{
    System::Threading::ThreadPool pool(2);
    for (int round = 0; round < kRaceRounds; ++round) {
        // The flags are shared pointers because the start action and the work item each keep a
        // copy, and the work item may still be spinning when the action returns.
        auto ready = std::make_shared<std::atomic<bool>>(false);
        auto go = std::make_shared<std::atomic<bool>>(false);
        // The delivery is released as Await returns, so it meets the
        // coroutine's completion test and suspension.
        auto fromPool = Awaitable::Create<int>(
            [&pool, round, ready, go](std::shared_ptr<IAwaiter<int>> a) {
                pool.QueueUserWorkItem([a, round, ready, go] {
                    ready->store(true);
                    while (!go->load()) {
                    }
                    a->OnSuccess(round);
                });
                while (!ready->load()) {
                    std::this_thread::yield();
                }
                go->store(true);
            },
            Awaitable::AwaitableFlags::TryCaught);
        auto task = AddOne(fromPool);
        // A lost wake-up would leave the coroutine suspended for good, so the wait is bounded and
        // Get, which blocks without limit, is called only afterwards.
        ASSERT_TRUE(task.WaitDone()) << "the coroutine was never resumed, round " << round;
        ASSERT_EQ(task.Get(), round + 1);
    }
}

} // namespace

/*
 * Checks chains of steps over an awaitable: Map changes a value, TaskMap continues with another
 * awaitable, and DoOnError supplies a fallback. Building a chain runs nothing. Each Await starts a
 * separate run at the root, either directly with two callbacks or through ToTask, which closes the
 * chain into an awaitable. Much of the code pins down which guard on the call stack catches a
 * thrown exception, since that decides whether it becomes an error outcome or reaches the caller
 * or deliverer. The rest covers independent runs, release of captured objects and threads.
 */
#include "sdk/core/Tasker.h"

#include "AsyncTestSupport.h"
#include "kiln/base/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Brenn::Base::Api;
using namespace AsyncTestSupport;
using AwaitableFlags = Awaitable::AwaitableFlags;

// Exception pointers are equal when they refer to the same exception object, so tests can tell
// whether an error was passed on or replaced.
struct Errors {
    std::exception_ptr E = MakeError("E");
    std::exception_ptr F = MakeError("F");
    std::exception_ptr G = MakeError("G");
};

const Errors& Errs()
{
    // Created at first use and kept until the program ends, so case tables and running tests share
    // the same three objects.
    static const Errors errors;
    return errors;
}

// An awaitable made with `flag` that delivers `value` on the Await stack.
std::shared_ptr<IAwaitable<int>> Immediate(int value, AwaitableFlags flag = AwaitableFlags::TryCaught)
{
    return Awaitable::Create<int>([value](std::shared_ptr<IAwaiter<int>> a) { a->OnSuccess(value); }, flag);
}

// What one run left behind: values and errors at the final callbacks, the
// exception that reached the caller (or deliverer), and how often the
// functions under test were called.
struct Outcome {
    std::vector<int> successes;
    std::vector<std::string> errors;
    // Stands for "nothing was thrown", so a case has to state it as openly as an exception that
    // escapes.
    std::string thrown = "<none>";
    int calls = 0;

    // Compares all four fields, so each case also asserts what must not happen, such as a second
    // outcome or an extra call.
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "{successes:";
    for (int v : o.successes) {
        *os << " " << v;
    }
    *os << ", errors:";
    for (const auto& e : o.errors) {
        *os << " " << e;
    }
    *os << ", thrown: " << o.thrown << ", calls: " << o.calls << "}";
}

// Collects what one run does. The callbacks hold a pointer to this object, so it must stay in
// place and outlive the run.
struct ChainRun {
    Outcome out;
    // The final success callback throws this the first time it is called.
    std::exception_ptr throwOnFirstSuccess;
    // The final error callback throws this every time it is called.
    std::exception_ptr throwOnError;

    SuccessCallback<int> S()
    {
        return [this](int v) {
            // Recorded before the throw, so a value whose callback fails still appears in the
            // outcome.
            out.successes.push_back(v);
            // The size is 1 only during the first call. A second success is therefore recorded
            // without a throw, which the case ending in {1, 2} relies on.
            if (throwOnFirstSuccess && out.successes.size() == 1) {
                std::rethrow_exception(throwOnFirstSuccess);
            }
        };
    }
    ErrorCallback Er()
    {
        return [this](std::exception_ptr e) {
            out.errors.push_back(Describe(e));
            if (throwOnError) {
                std::rethrow_exception(throwOnError);
            }
        };
    }
    // The method has the same name as the class, but a name in front of :: is looked up without
    // regard to functions, so Awaiter::Create still finds the class.
    std::shared_ptr<IAwaiter<int>> Awaiter() { return Awaiter::Create<int>(S(), Er(), Awaiter::AwaiterFlags::OneChance); }
    // Turns an escaping exception into text in the outcome, so that it can be compared like the
    // rest.
    void Catch(const std::function<void()>& f)
    {
        try {
            f();
        } catch (...) {
            out.thrown = Describe(std::current_exception());
        }
    }
};

// One row of the table: run builds a chain, awaits it and returns what was recorded.
struct FlowCase {
    const char* name;
    std::function<Outcome()> run;
    Outcome expected;
};

// gtest finds this by argument type and prints the name, where it would otherwise print the raw
// bytes of the struct.
void PrintTo(const FlowCase& c, std::ostream* os)
{
    *os << c.name;
}

class TaskerErrorFlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(TaskerErrorFlowTest, FailuresReachTheNearestGuard)
{
    // Cases that do not use r.Catch also state that nothing escapes, because an exception leaving
    // run fails the test.
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

std::vector<FlowCase> ErrorFlowCases()
{
    // The functions below are called after this one has returned. Capturing x by reference still
    // works, because it refers to the static object in Errs and not to a local.
    const auto& x = Errs();
    return {
        {"ErrorSkipsMap",
         [&] {
             ChainRun r;
             // The comma expression counts the call and then returns the value. Since the root
             // fails, the count must stay 0.
             Tasker<>::Create(Tasker<>::Error<int>(x.E)).Map([&](int v) { return ++r.out.calls, v; }).Await(r.S(), r.Er());
             return r.out;
         },
         {{}, {"E"}, "<none>", 0}},
        {"ErrorSkipsTaskMap",
         [&] {
             ChainRun r;
             Tasker<>::Create(Tasker<>::Error<int>(x.E))
                 .TaskMap([&](int v) { return ++r.out.calls, Tasker<>::Success(v); })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{}, {"E"}, "<none>", 0}},
        {"DoOnErrorFallbackSucceeds",
         [&] {
             ChainRun r;
             Tasker<>::Create(Tasker<>::Error<int>(x.E))
                 .DoOnError([&](std::exception_ptr e) {
                     ++r.out.calls;
                     // The fallback function receives the original exception object, not a copy or
                     // a wrapper.
                     EXPECT_EQ(e, x.E);
                     return Tasker<>::Success(7);
                 })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{7}, {}, "<none>", 1}},
        {"DoOnErrorFunctionThrows",
         [&] {
             ChainRun r;
             Tasker<>::Create(Tasker<>::Error<int>(x.E))
                 .DoOnError([&](std::exception_ptr) -> std::shared_ptr<IAwaitable<int>> {
                     ++r.out.calls;
                     // F replaces E: what the fallback function throws becomes the outcome of the
                     // run.
                     std::rethrow_exception(x.F);
                 })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{}, {"F"}, "<none>", 1}},
        {"DoOnErrorFallbackFails",
         [&] {
             ChainRun r;
             // An error from the fallback goes on to the end and does not call the same DoOnError
             // again, so the count is 1.
             Tasker<>::Create(Tasker<>::Error<int>(x.E))
                 .DoOnError([&](std::exception_ptr) { return ++r.out.calls, Tasker<>::Error<int>(x.G); })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{}, {"G"}, "<none>", 1}},
        {"DoOnErrorFallbackAwaitThrows",
         [&] {
             ChainRun r;
             r.Catch([&] {
                 Tasker<>::Create(Tasker<>::Error<int>(x.E))
                     .DoOnError([&](std::exception_ptr) -> std::shared_ptr<IAwaitable<int>> {
                         ++r.out.calls;
                         // This awaitable throws from Await itself instead of reporting an error.
                         // The guard around the fallback covers that call too, so F still arrives
                         // as an outcome.
                         return std::make_shared<ThrowingAwaitable<int>>(x.F);
                     })
                     .Await(r.S(), r.Er());
             });
             return r.out;
         },
         {{}, {"F"}, "<none>", 1}},
        {"FallbackSuccessThrowsUnderDoOnErrorGuard",
         [&] {
             // The fallback delivers on the guard's stack without a guard of its
             // own: the DoOnError guard must catch what the final callback throws.
             ChainRun r;
             r.throwOnFirstSuccess = x.G;
             r.Catch([&] {
                 Tasker<>::Create(Tasker<>::Error<int>(x.E))
                     .DoOnError([&](std::exception_ptr) { return ++r.out.calls, Immediate(7, AwaitableFlags::Base); })
                     .Await(r.S(), r.Er());
             });
             return r.out;
         },
         {{7}, {"G"}, "<none>", 1}},
        {"DoOnErrorNotCalledOnSuccess",
         [&] {
             ChainRun r;
             Tasker<>::Just(3)
                 .DoOnError([&](std::exception_ptr) { return ++r.out.calls, Tasker<>::Success(0); })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{3}, {}, "<none>", 0}},
        {"DoOnErrorGivesNoAwaitable",
         [&] {
             ChainRun r;
             // A fallback function that returns no awaitable produces an error outcome, not a null
             // access.
             Tasker<>::Create(Tasker<>::Error<int>(x.E))
                 .DoOnError([&](std::exception_ptr) { return ++r.out.calls, std::shared_ptr<IAwaitable<int>>(); })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{}, {"System.NullReferenceException"}, "<none>", 1}},
        {"MapFunctionThrows",
         [&] {
             ChainRun r;
             Tasker<>::Just(1)
                 .Map([&](int) -> int {
                     ++r.out.calls;
                     std::rethrow_exception(x.F);
                 })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{}, {"F"}, "<none>", 1}},
        {"TaskMapThrowsInsideGuardedImmediateDelivery",
         [&] {
             // TaskMap does not catch what its function throws. F climbs to the root, whose
             // TryCaught flag catches it and sends it down the chain as an error.
             ChainRun r;
             Tasker<>::Create(Immediate(4))
                 .TaskMap([&](int) -> std::shared_ptr<IAwaitable<int>> {
                     ++r.out.calls;
                     std::rethrow_exception(x.F);
                 })
                 .Await(r.S(), r.Er());
             return r.out;
         },
         {{}, {"F"}, "<none>", 1}},
        {"TaskMapThrowsWithNoGuardReachesCallerOfAwait",
         [&] {
             ChainRun r;
             r.Catch([&] {
                 // With a Base root no guard is left on the stack, so F leaves Await and neither
                 // callback is called.
                 Tasker<>::Create(Immediate(4, AwaitableFlags::Base))
                     .TaskMap([&](int) -> std::shared_ptr<IAwaitable<int>> {
                         ++r.out.calls;
                         std::rethrow_exception(x.F);
                     })
                     .Await(r.S(), r.Er());
             });
             return r.out;
         },
         {{}, {}, "F", 1}},
        {"TaskMapThrowsWithNoGuardIsCaughtByClosedChain",
         [&] {
             ChainRun r;
             r.Catch([&] {
                 // The same unguarded chain, now closed. Awaiting the result of ToTask adds a
                 // guard around the start, which turns F into an error outcome.
                 Tasker<>::Create(Immediate(4, AwaitableFlags::Base))
                     .TaskMap([&](int) -> std::shared_ptr<IAwaitable<int>> {
                         ++r.out.calls;
                         std::rethrow_exception(x.F);
                     })
                     .ToTask()
                     ->Await(r.Awaiter());
             });
             return r.out;
         },
         {{}, {"F"}, "<none>", 1}},
        {"TaskMapGivesNoAwaitable",
         [&] {
             ChainRun r;
             Tasker<>::Just(1)
                 .TaskMap([&](int) { return ++r.out.calls, std::shared_ptr<IAwaitable<int>>(); })
                 .ToTask()
                 ->Await(r.Awaiter());
             return r.out;
         },
         {{}, {"System.NullReferenceException"}, "<none>", 1}},
        {"StartFailsAtOnceThroughAwait",
         [&] {
             ChainRun r;
             r.Catch([&] {
                 // The root throws before a step has run. A direct Await passes that on to the
                 // caller, while the closed chain in the next case reports it as an error.
                 Tasker<>::Create(std::make_shared<ThrowingAwaitable<int>>(x.F)).Await(r.S(), r.Er());
             });
             return r.out;
         },
         {{}, {}, "F", 0}},
        {"StartFailsAtOnceThroughToTask",
         [&] {
             ChainRun r;
             r.Catch([&] { Tasker<>::Create(std::make_shared<ThrowingAwaitable<int>>(x.F)).ToTask()->Await(r.Awaiter()); });
             return r.out;
         },
         {{}, {"F"}, "<none>", 0}},
        {"FinalSuccessThrowsUnderMapGuard",
         [&] {
             ChainRun r;
             // The final callback runs inside Map's delivery. Value 1 is recorded, the callback
             // throws E, and Map's guard sends E to the error callback, so one run shows both
             // outcomes.
             r.throwOnFirstSuccess = x.E;
             r.Catch([&] { Tasker<>::Just(1).Map([](int v) { return v; }).Await(r.S(), r.Er()); });
             return r.out;
         },
         {{1}, {"E"}, "<none>", 0}},
        {"FinalSuccessThrowsThenDoOnErrorBelowGuardSucceedsAgain",
         [&] {
             ChainRun r;
             // The first success records 1 and throws E. Map's guard sends E down again, and
             // DoOnError, which stands after Map, answers with 2. The final callback then runs a
             // second time without throwing, which gives {1, 2}.
             r.throwOnFirstSuccess = x.E;
             r.Catch([&] {
                 Tasker<>::Just(1)
                     .Map([](int v) { return v; })
                     .DoOnError([&](std::exception_ptr e) {
                         ++r.out.calls;
                         EXPECT_EQ(e, x.E);
                         return Tasker<>::Success(2);
                     })
                     .Await(r.S(), r.Er());
             });
             return r.out;
         },
         {{1, 2}, {}, "<none>", 1}},
        {"FinalSuccessThrowsWithNoGuardReachesCaller",
         [&] {
             ChainRun r;
             r.throwOnFirstSuccess = x.E;
             // Neither the Base root nor Await has a guard, so the error callback is not told and
             // E reaches the caller.
             r.Catch([&] { Tasker<>::Create(Immediate(1, AwaitableFlags::Base)).Await(r.S(), r.Er()); });
             return r.out;
         },
         {{1}, {}, "E", 0}},
        {"FinalSuccessThrowsIsCaughtByClosedChain",
         [&] {
             ChainRun r;
             r.throwOnFirstSuccess = x.E;
             // The awaiter is a one-chance one and still hears both 1 and E. A success callback
             // that throws does not use up the chance for the error that follows.
             r.Catch([&] { Tasker<>::Create(Immediate(1, AwaitableFlags::Base)).ToTask()->Await(r.Awaiter()); });
             return r.out;
         },
         {{1}, {"E"}, "<none>", 0}},
        {"ErrorCallbackThrowsAndReceivesItsOwnException",
         [&] {
             ChainRun r;
             r.throwOnError = x.G;
             r.Catch([&] {
                 Tasker<>::Just(1)
                     .Map([&](int) -> int {
                         ++r.out.calls;
                         std::rethrow_exception(x.F);
                     })
                     .Await(r.S(), r.Er());
             });
             return r.out;
         },
         // The guard of Just's own step catches G and hands it back to the open
         // final awaiter; what that throws goes on up to the caller.
         {{}, {"F", "G"}, "G", 1}},
    };
}

// The case name becomes part of the test name, so gtest needs it to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Flows, TaskerErrorFlowTest, ::testing::ValuesIn(ErrorFlowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Outcomes that arrive later, through a deliverer the test drives.
struct DeferredCase {
    const char* name;
    std::function<void(Tasker<int>, ChainRun&)> build; // runs the chain over the root
    std::function<void(ManualAwaitable<int>&)> deliver;
    Outcome expected;
};

void PrintTo(const DeferredCase& c, std::ostream* os)
{
    *os << c.name;
}

class TaskerDeferredFlowTest : public ::testing::TestWithParam<DeferredCase> {};

TEST_P(TaskerDeferredFlowTest, LaterDeliveryContinuesTheRunOnTheDeliverersStack)
{
    const auto& c = GetParam();
    // Keeps the awaiters it is given until the test delivers, so the Await call has returned
    // before a value arrives.
    auto x = std::make_shared<ManualAwaitable<int>>();
    ChainRun r;
    c.build(Tasker<>::Create(x), r);
    EXPECT_EQ(x->AwaitCount(), 1u);
    EXPECT_TRUE(r.out.successes.empty() && r.out.errors.empty()) << "nothing may arrive before the delivery";

    // Only the delivery is wrapped here. In these cases thrown therefore means what reached the
    // deliverer, not the caller of Await.
    r.Catch([&] { c.deliver(*x); });
    EXPECT_EQ(r.out, c.expected);
}

std::vector<DeferredCase> DeferredCases()
{
    // As in the table above, the captured x refers to static data and stays valid after the
    // return.
    const auto& x = Errs();
    return {
        {"ValueFlowsOn",
         [](Tasker<int> t, ChainRun& r) { t.Map([&](int v) { return ++r.out.calls, v + 1; }).Await(r.S(), r.Er()); },
         [](ManualAwaitable<int>& m) { m.Deliver(4); },
         {{5}, {}, "<none>", 1}},
        {"ErrorReachesFallback",
         [](Tasker<int> t, ChainRun& r) {
             t.DoOnError([&](std::exception_ptr) { return ++r.out.calls, Tasker<>::Success(9); }).Await(r.S(), r.Er());
         },
         [&](ManualAwaitable<int>& m) { m.Fail(x.E); },
         {{9}, {}, "<none>", 1}},
        {"TaskMapThrowsReachesDeliverer",
         [&](Tasker<int> t, ChainRun& r) {
             // Await returned long ago, so the deliverer is the only one left on the stack to
             // receive F.
             t.TaskMap([&](int) -> std::shared_ptr<IAwaitable<int>> {
                  ++r.out.calls;
                  std::rethrow_exception(x.F);
              })
                 .Await(r.S(), r.Er());
         },
         [](ManualAwaitable<int>& m) { m.Deliver(1); },
         {{}, {}, "F", 1}},
        {"TaskMapThrowsUnderClosedChainStillReachesDeliverer",
         [&](Tasker<int> t, ChainRun& r) {
             // Closing the chain changes nothing here. Its guard surrounds the start of the run,
             // and that call is over when the value arrives, so F goes to the deliverer and no
             // callback hears of it.
             t.TaskMap([&](int) -> std::shared_ptr<IAwaitable<int>> {
                  ++r.out.calls;
                  std::rethrow_exception(x.F);
              })
                 .ToTask()
                 ->Await(r.Awaiter());
         },
         [](ManualAwaitable<int>& m) { m.Deliver(1); },
         {{}, {}, "F", 1}},
        {"FallbackSuccessThrowsUnderDoOnErrorGuard",
         [&](Tasker<int> t, ChainRun& r) {
             // DoOnError sets its guard when the error arrives, so it is on the deliverer's stack
             // and catches G: 8 is recorded first, then the error G.
             r.throwOnFirstSuccess = x.G;
             t.DoOnError([&](std::exception_ptr) { return ++r.out.calls, Immediate(8, AwaitableFlags::Base); })
                 .Await(r.S(), r.Er());
         },
         [&](ManualAwaitable<int>& m) { m.Fail(x.E); },
         {{8}, {"G"}, "<none>", 1}},
        {"FinalSuccessThrowsUnderMapGuard",
         [&](Tasker<int> t, ChainRun& r) {
             // Map's guard also belongs to the delivery and not to the start, so it works just as
             // well for a late value.
             r.throwOnFirstSuccess = x.E;
             t.Map([](int v) { return v; }).Await(r.S(), r.Er());
         },
         [](ManualAwaitable<int>& m) { m.Deliver(3); },
         {{3}, {"E"}, "<none>", 0}},
    };
}

INSTANTIATE_TEST_SUITE_P(Deferred, TaskerDeferredFlowTest, ::testing::ValuesIn(DeferredCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskerTest, BuildingRunsNothing)
{
    int awaits = 0;
    int calls = 0;
    auto x = Awaitable::Create<int>(
        [&](std::shared_ptr<IAwaiter<int>> a) {
            ++awaits;
            a->OnSuccess(1);
        },
        AwaitableFlags::TryCaught);
    // Uses each kind of step and closes the chain, but awaits nothing. Both counters must still be
    // 0 afterwards.
    auto task = Tasker<>::Create(x)
                    .Map([&](int v) { return ++calls, v; })
                    .TaskMap([&](int v) { return ++calls, Tasker<>::Success(v); })
                    .DoOnError([&](std::exception_ptr) { return ++calls, Tasker<>::Success(0); })
                    .ToTask();
    EXPECT_EQ(awaits, 0);
    EXPECT_EQ(calls, 0);
    ASSERT_NE(task, nullptr);
}

TEST(TaskerTest, JustThenMapCompletesBeforeAwaitReturns)
{
    ChainRun r;
    // With a root that delivers at once, the whole run happens inside Await, so its result can be
    // read on the next line.
    Tasker<>::Just(5).Map([](int v) { return v + 1; }).Await(r.S(), r.Er());
    EXPECT_EQ(r.out.successes, (std::vector<int>{6}));
    EXPECT_TRUE(r.out.errors.empty());
}

TEST(TaskerTest, ChangesValueTypesAlongTheChain)
{
    // x delivers at once, f maps, g continues with an awaitable completing later.
    std::vector<std::string> log;
    // The root gives 21, Map doubles it to the text "42", and TaskMap answers with y, which is
    // still waiting. The types change from int to string to size_t on the way.
    auto x = Awaitable::Create<int>(
        [&](std::shared_ptr<IAwaiter<int>> a) {
            log.push_back("x");
            a->OnSuccess(21);
        },
        AwaitableFlags::TryCaught);
    auto y = std::make_shared<ManualAwaitable<size_t>>();
    auto task = Tasker<>::Create(x)
                    .Map([&](int v) {
                        log.push_back("f");
                        return std::to_string(v * 2);
                    })
                    .TaskMap([&](const std::string& s) {
                        log.push_back("g:" + s);
                        // The cast makes the function return the interface pointer that the step
                        // works with, not a pointer to the test's own type.
                        return std::static_pointer_cast<IAwaitable<size_t>>(y);
                    })
                    .ToTask();
    Recorder<size_t> a;
    task->Await(a.Make());
    // Logged before y delivers, so its place in the log shows that Await does not wait for a
    // pending step.
    log.push_back("returned");
    ASSERT_EQ(y->AwaitCount(), 1u);
    y->Deliver(7);

    EXPECT_EQ(log, (std::vector<std::string>{"x", "f", "g:42", "returned"}));
    EXPECT_EQ(a.successes, (std::vector<size_t>{7}));
}

TEST(TaskerTest, ErrorsArriveAsTheVeryExceptionObject)
{
    const auto& x = Errs();
    Recorder<int> rec;
    auto failing = Tasker<>::Error<int>(x.E);
    failing->Await(rec.Make());
    // Awaited twice to show that a failed awaitable keeps its error and gives the same object each
    // time.
    failing->Await(rec.Make());
    Tasker<>::Just(1).Map([&](int) -> int { std::rethrow_exception(x.F); }).Await(rec.OnSuccess(), rec.OnError());

    ASSERT_EQ(rec.errors.size(), 3u);
    EXPECT_EQ(rec.errors[0], x.E);
    EXPECT_EQ(rec.errors[1], x.E);
    EXPECT_EQ(rec.errors[2], x.F);
}

TEST(TaskerTest, SuccessDeliversItsValueOnEveryAwait)
{
    auto ok = Tasker<>::Success(std::string("v"));
    Recorder<std::string> rec;
    ok->Await(rec.Make());
    // The second Await gets "v" as well, so the first must not have moved the text out.
    ok->Await(rec.Make());
    EXPECT_EQ(rec.successes, (std::vector<std::string>{"v", "v"}));
}

TEST(TaskerTest, EveryRunStartsAgainFromTheRoot)
{
    int awaits = 0;
    int maps = 0;
    int taskMaps = 0;
    auto x = Awaitable::Create<int>(
        [&](std::shared_ptr<IAwaiter<int>> a) {
            ++awaits;
            // Gives each run a value of its own: 10, 20 and 30, which Map raises to 11, 21 and 31.
            // A reused result would repeat a number.
            a->OnSuccess(awaits * 10);
        },
        AwaitableFlags::TryCaught);
    auto chain = Tasker<>::Create(x).Map([&](int v) { return ++maps, v + 1; }).TaskMap([&](int v) {
        return ++taskMaps, Tasker<>::Success(v);
    });
    auto closed = chain.ToTask();

    Recorder<int> first;
    Recorder<int> second;
    closed->Await(first.Make());
    closed->Await(second.Make());
    ChainRun third;
    // The open chain can still be awaited after ToTask and starts the same root for a third time.
    chain.Await(third.S(), third.Er());

    EXPECT_EQ(awaits, 3);
    EXPECT_EQ(maps, 3);
    EXPECT_EQ(taskMaps, 3);
    EXPECT_EQ(first.successes, (std::vector<int>{11}));
    EXPECT_EQ(second.successes, (std::vector<int>{21}));
    EXPECT_EQ(third.out.successes, (std::vector<int>{31}));
}

TEST(TaskerTest, RunsInFlightTogetherAreIndependent)
{
    auto x = std::make_shared<ManualAwaitable<int>>();
    auto chain = Tasker<>::Create(x).Map([](int v) { return v + 1; });
    ChainRun first;
    ChainRun second;
    chain.Await(first.S(), first.Er());
    chain.Await(second.S(), second.Er());
    ASSERT_EQ(x->AwaitCount(), 2u);

    // The second argument picks the waiting run, counted from 0. The later run is answered first,
    // so a chain that kept one shared state would mix up the results.
    x->Deliver(10, 1);
    x->Deliver(20, 0);

    EXPECT_EQ(first.out.successes, (std::vector<int>{21}));
    EXPECT_EQ(second.out.successes, (std::vector<int>{11}));
}

TEST(TaskerTest, RunStartedFromInsideAnotherRunOfTheSameChain)
{
    std::shared_ptr<IAwaitable<int>> closed;
    Recorder<int> inner;
    int depth = 0;
    closed = Tasker<>::Just(1)
                 .Map([&](int v) {
                     // The outer run raises depth to 1 and starts the inner one, which raises it
                     // to 2 and returns 1 + 2. Back in the outer run depth is still 2, so both
                     // deliver 3.
                     if (depth++ == 0) {
                         closed->Await(inner.Make());
                     }
                     return v + depth;
                 })
                 .ToTask();
    Recorder<int> outer;
    closed->Await(outer.Make());
    closed.reset();

    EXPECT_EQ(inner.successes, (std::vector<int>{3}));
    EXPECT_EQ(outer.successes, (std::vector<int>{3}));
}

TEST(TaskerTest, ChainsSharingAnUpstreamRunOnlyTheirOwnSteps)
{
    std::vector<std::string> calls;
    // Adding a step gives a new chain and leaves this one as it was. The two branches share the
    // definition and not a result, so "shared" is logged once for each run.
    auto shared = Tasker<>::Just(1).Map([&](int v) { return calls.push_back("shared"), v; });
    auto left = shared.Map([&](int v) { return calls.push_back("left"), v; });
    auto right = shared.Map([&](int v) { return calls.push_back("right"), v; });

    ChainRun r;
    left.Await(r.S(), r.Er());
    EXPECT_EQ(calls, (std::vector<std::string>{"shared", "left"}));
    right.Await(r.S(), r.Er());
    EXPECT_EQ(calls, (std::vector<std::string>{"shared", "left", "shared", "right"}));
}

// Does nothing when cancelled and counts nothing. The counting is done by the subscribe callback
// in the test below.
class CountingHandle : public IDisposable {
public:
    void Cancel() override {}
    bool IsCanceled() override { return false; }
};

TEST(TaskerTest, ClosedChainNeverForwardsSubscribe)
{
    auto x = Awaitable::Create<int>(
        [](std::shared_ptr<IAwaiter<int>> a) {
            // The root does announce a handle, so a count of 0 shows that the closed chain holds
            // it back.
            a->OnSubscribe(std::make_shared<CountingHandle>());
            a->OnSuccess(1);
        },
        AwaitableFlags::TryCaught);
    int subscribes = 0;
    Recorder<int> rec;
    // Tries both kinds of awaiter: each must receive the value and neither the handle.
    for (auto flags : {Awaiter::AwaiterFlags::OneChance, Awaiter::AwaiterFlags::Base}) {
        auto awaiter = Awaiter::Create<int>(rec.OnSuccess(), rec.OnError(),
                                            [&](std::shared_ptr<IDisposable>) { ++subscribes; }, flags);
        Tasker<>::Create(x).Map([](int v) { return v; }).ToTask()->Await(awaiter);
    }
    EXPECT_EQ(subscribes, 0);
    EXPECT_EQ(rec.successes, (std::vector<int>{1, 1}));
}

TEST(TaskerTest, BaseAwaiterOfClosedChainHearsOneOutcomePerRun)
{
    // x succeeds and then fails on the same stack: the run's one-shot awaiter
    // passes the success and keeps the later failure from the caller's awaiter.
    auto f = Errs().F;
    auto x = Awaitable::Create<int>(
        [f](std::shared_ptr<IAwaiter<int>> a) {
            a->OnSuccess(1);
            std::rethrow_exception(f);
        },
        AwaitableFlags::Base);
    Recorder<int> rec;
    // A Base awaiter would accept further outcomes, so it is the chain that has to stop the second
    // one.
    Tasker<>::Create(x).ToTask()->Await(rec.Make(Awaiter::AwaiterFlags::Base));
    EXPECT_EQ(rec.successes, (std::vector<int>{1}));
    EXPECT_TRUE(rec.errors.empty());
}

TEST(TaskerTest, RejectsMissingArguments)
{
    // Missing arguments are refused when the chain is built, at the faulty call, and not later in
    // a run.
    EXPECT_THROW(Tasker<>::Create(std::shared_ptr<IAwaitable<int>>()), System::ArgumentNullException);
    EXPECT_THROW(Tasker<>::Error<int>(nullptr), System::ArgumentNullException);
    auto chain = Tasker<>::Just(1);
    EXPECT_THROW(chain.Map(std::function<int(const int&)>()), System::ArgumentNullException);
    EXPECT_THROW(chain.TaskMap(std::function<std::shared_ptr<IAwaitable<int>>(const int&)>()),
                 System::ArgumentNullException);
    // A null function pointer has to be noticed as well as an empty std::function. The cast is
    // needed because a bare nullptr has no signature.
    EXPECT_THROW(chain.DoOnError(static_cast<std::shared_ptr<IAwaitable<int>> (*)(std::exception_ptr)>(nullptr)),
                 System::ArgumentNullException);
    EXPECT_THROW(chain.Await(nullptr, [](std::exception_ptr) {}), System::ArgumentNullException);
    // A missing awaiter is thrown to the caller, since there is no one to report an error to.
    EXPECT_THROW(chain.ToTask()->Await(nullptr), System::ArgumentNullException);
}

// A finished run must not be kept alive by its chain's root; functions that
// capture the chain itself (a retry) would otherwise form a cycle.
TEST(TaskerReclaimTest, RetryThatCapturesItsChainIsFreedAfterTheRun)
{
    std::weak_ptr<int> watch;
    {
        auto sentinel = std::make_shared<int>(0);
        // The functions in the chain hold copies of the sentinel. Once the block ends, the weak
        // pointer expires only if every one of them has been destroyed.
        watch = sentinel;
        auto attempts = std::make_shared<int>(0);
        auto e = Errs().E;
        auto op = Tasker<>::Just(0).TaskMap([attempts, e](int) {
            // Only the very first attempt fails. The first run uses attempts 1 and 2 and delivers
            // 2, and the second run needs one attempt and delivers 3.
            return ++*attempts == 1 ? Tasker<>::Error<int>(e) : Tasker<>::Success(*attempts);
        });
        // The fallback owns a copy of the chain it repeats. If that chain's root held on to the
        // finished run, which leads back to this function, neither could be freed.
        auto retried = op.DoOnError([op, sentinel](std::exception_ptr) { return op.ToTask(); });

        ChainRun r;
        retried.Await(r.S(), r.Er());
        retried.Await(r.S(), r.Er());
        EXPECT_EQ(r.out.successes, (std::vector<int>{2, 3}));
        EXPECT_EQ(*attempts, 3);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(TaskerReclaimTest, AwaiterThatCapturesTheClosedChainIsFreedAfterTheRun)
{
    std::weak_ptr<IAwaitable<int>> watch;
    int runs = 0;
    {
        auto closed = Tasker<>::Just(4).Map([](int v) { return v * 2; }).ToTask();
        watch = closed;
        // The awaiter's callback owns the closed chain. If the chain kept its awaiter after the
        // run, each would hold the other and the weak pointer would not expire.
        closed->Await(Awaiter::Create<int>([closed, &runs](int) { ++runs; }, [](std::exception_ptr) {},
                                           Awaiter::AwaiterFlags::OneChance));
    }
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(watch.expired());
}

TEST(TaskerReclaimTest, PendingRunIsFreedWithItsAwaitable)
{
    std::weak_ptr<int> watch;
    {
        auto sentinel = std::make_shared<int>(0);
        watch = sentinel;
        auto x = std::make_shared<ManualAwaitable<int>>();
        // The copy of the sentinel lives in the Map function, so it shows how long the chain and
        // its pending run exist.
        auto chain = Tasker<>::Create(x).Map([sentinel](int v) { return v; });
        ChainRun r;
        chain.Await(r.S(), r.Er());
        // This run gets no outcome at all. Once x drops its awaiters and the locals are gone,
        // nothing may still own the Map function.
        x->Forget();
    }
    EXPECT_TRUE(watch.expired());
}

TEST(TaskerThreaded, LaterDeliveryOnAPoolThreadRunsTheRestThere)
{
    System::Threading::ThreadPool pool(1);
    auto x = std::make_shared<ManualAwaitable<int>>();
    // Carries the value together with the id of the thread that ran the final callback.
    std::promise<std::pair<int, std::thread::id>> reached;
    auto result = reached.get_future();
    Tasker<>::Create(x)
        .Map([](int v) { return v + 1; })
        .Await([&](int v) { reached.set_value({v, std::this_thread::get_id()}); },
               [&](std::exception_ptr e) { reached.set_exception(e); });
    ASSERT_EQ(x->AwaitCount(), 1u);

    // Signalled once Deliver has returned: the deliverer still touches the
    // awaiters after the final callback ran.
    std::promise<std::thread::id> delivered;
    auto deliverer = delivered.get_future();
    pool.QueueUserWorkItem([&] {
        x->Deliver(4);
        delivered.set_value(std::this_thread::get_id());
    });
    // The time limit turns a delivery that hangs into a failed test.
    ASSERT_EQ(deliverer.wait_for(kHangGuard), std::future_status::ready);
    // Waits zero seconds on purpose: Deliver has returned, so the final callback must have run
    // already, inside that call.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const auto [value, thread] = result.get();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(thread, deliverer.get());
    EXPECT_NE(thread, std::this_thread::get_id());
}

// Each thread has its own copy. The workers set theirs to 0 to 3, so -1 would show a thread that
// set nothing.
thread_local int t_RunTag = -1;

TEST(TaskerThreaded, RunsOfOneChainOnSeveralThreadsAtOnceStayApart)
{
    constexpr int kThreads = 4;
    constexpr int kRunsPerThread = 500;
    // One constant chain is shared by all threads without a lock. TaskMap reads the tag of
    // whichever thread is running it, so each run should return its own thread's number.
    const auto chain = Tasker<>::Just(0)
                           .TaskMap([](int) { return Tasker<>::Success(t_RunTag); })
                           .Map([](int v) { return v; });
    std::atomic<int> wrong{0};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            t_RunTag = k;
            started.fetch_add(1);
            // Each worker waits until all four have started, so that their runs overlap instead of
            // following one another.
            while (started.load() < kThreads) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kRunsPerThread; ++i) {
                // Both locals are new for each run. Every step completes at once, so they are
                // final when Await returns and the callbacks may refer to them.
                int got = -1;
                int outcomes = 0;
                chain.Await(
                    [&](int v) {
                        got = v;
                        ++outcomes;
                    },
                    [&](std::exception_ptr) { ++outcomes; });
                // A run is wrong if it has no outcome, more than one, or a value that belongs to
                // another thread.
                if (outcomes != 1 || got != k) {
                    wrong.fetch_add(1);
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Covers 4 times 500, so 2000 runs. The count is read after the joins, when no worker can
    // change it.
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

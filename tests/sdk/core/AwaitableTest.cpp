/*
 * Checks what an awaitable built by Awaitable::Create does when it is awaited: nothing runs at
 * creation, and each Await runs the given action or function once with that caller's awaiter. The
 * parameterised tests repeat the same scenarios per flag, since the flag decides whether an
 * exception raised during the start leaves Await or goes to the awaiter's OnError. The plain tests
 * cover the limits of that guard, repeated awaits and rejected arguments.
 */
#include "sdk/core/Awaitable.h"

#include "AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Brenn::Base::Api;
using namespace AsyncTestSupport;
using Flags = Awaitable::AwaitableFlags;

struct FlagCase {
    const char* name;
    Flags flag;
    // The expected behaviour, stated per case instead of derived from the flag, so the tests do
    // not repeat the logic they check.
    bool guarded;
};

// Googletest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.name;
}

class AwaitableFlagTest : public ::testing::TestWithParam<FlagCase> {};

// In both branches the exception must be the very object the action threw, and it must arrive by
// one route only: when guarded Await stays quiet, when unguarded OnError is not called.
TEST_P(AwaitableFlagTest, ExceptionOfTheActionGoesToOnErrorOnlyWhenGuarded)
{
    const auto& c = GetParam();
    auto e = MakeError("E");
    auto awaitable = Awaitable::Create<int>([e](std::shared_ptr<IAwaiter<int>>) { std::rethrow_exception(e); },
                                            c.flag);
    Recorder<int> rec;

    if (c.guarded) {
        EXPECT_NO_THROW(awaitable->Await(rec.Make()));
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], e);
    } else {
        try {
            awaitable->Await(rec.Make());
            FAIL() << "an unguarded start must let the exception out";
        } catch (const TestError&) {
            EXPECT_EQ(std::current_exception(), e);
        }
        EXPECT_TRUE(rec.errors.empty());
    }
    EXPECT_TRUE(rec.successes.empty());
}

// The action succeeds, but the success handler throws back through OnSuccess into the action. A
// guard then reports that exception to the same awaiter, which works only because a OneChance
// awaiter whose handler threw still accepts an outcome. One awaiter thus sees OnSuccess(5) and
// then OnError(e); without the guard it sees just the first.
TEST_P(AwaitableFlagTest, ImmediateSuccessWhoseHandlerThrowsBecomesErrorOfSameAwaiterWhenGuarded)
{
    const auto& c = GetParam();
    auto e = MakeError("E");
    auto awaitable = Awaitable::Create<int>([](std::shared_ptr<IAwaiter<int>> a) { a->OnSuccess(5); }, c.flag);
    int successCalls = 0;
    std::vector<std::exception_ptr> errors;
    auto awaiter = Awaiter::Create<int>(
        [&](int v) {
            ++successCalls;
            EXPECT_EQ(v, 5);
            std::rethrow_exception(e);
        },
        [&](std::exception_ptr err) { errors.push_back(err); }, Awaiter::AwaiterFlags::OneChance);

    if (c.guarded) {
        EXPECT_NO_THROW(awaitable->Await(awaiter));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], e);
    } else {
        EXPECT_THROW(awaitable->Await(awaiter), TestError);
        EXPECT_TRUE(errors.empty());
    }
    EXPECT_EQ(successCalls, 1);
}

// In this form the function takes no awaiter: its return value is delivered as the success, and
// its exception follows the same flag rule as an action's.
TEST_P(AwaitableFlagTest, FuncFormDeliversValueOrFailure)
{
    const auto& c = GetParam();
    int calls = 0;
    auto good = Awaitable::Create<std::string>(std::function<std::string()>([&] {
                                                   ++calls;
                                                   return std::string("v");
                                               }),
                                               c.flag);
    Recorder<std::string> rec;
    good->Await(rec.Make());
    EXPECT_EQ(rec.successes, (std::vector<std::string>{"v"}));

    auto e = MakeError("E");
    auto bad = Awaitable::Create<int>([e]() -> int { std::rethrow_exception(e); }, c.flag);
    Recorder<int> badRec;
    if (c.guarded) {
        bad->Await(badRec.Make());
        ASSERT_EQ(badRec.errors.size(), 1u);
        EXPECT_EQ(badRec.errors[0], e);
    } else {
        EXPECT_THROW(bad->Await(badRec.Make()), TestError);
        EXPECT_TRUE(badRec.errors.empty());
    }
    EXPECT_EQ(calls, 1);
}

// The cast value 7 is expected to behave like TryCaught, which keeps guarding from being tied to
// that one enumerator. The closing lambda turns each name into the test's suffix, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Flags, AwaitableFlagTest,
                         ::testing::Values(FlagCase{"Base", Flags::Base, false},
                                           FlagCase{"TryCaught", Flags::TryCaught, true},
                                           FlagCase{"Other7", static_cast<Flags>(7), true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The action throws e, the guard passes it to OnError, and that handler throws f. If the guard
// also covered its own OnError call, f would be fed back to the handler and errorCalls would reach
// 2.
TEST(AwaitableTest, ErrorThrownByOnErrorOfTheGuardReachesTheCaller)
{
    auto e = MakeError("E");
    auto f = MakeError("F");
    auto awaitable = Awaitable::Create<int>([e](std::shared_ptr<IAwaiter<int>>) { std::rethrow_exception(e); },
                                            Flags::TryCaught);
    int errorCalls = 0;
    auto awaiter = Awaiter::Create<int>([](int) {},
                                        [&](std::exception_ptr err) {
                                            ++errorCalls;
                                            EXPECT_EQ(err, e);
                                            std::rethrow_exception(f);
                                        },
                                        Awaiter::AwaiterFlags::OneChance);
    try {
        awaitable->Await(awaiter);
        FAIL() << "F must reach the caller";
    } catch (const TestError&) {
        EXPECT_EQ(std::current_exception(), f);
    }
    EXPECT_EQ(errorCalls, 1) << "the guard must not catch what its own OnError throws";
}

// The action answers with the number of runs so far, so the first awaiter gets 1 and the second
// gets 2; a cached result would give both the same value. Comparing the pointers shows that the
// action receives the caller's own awaiter, not a wrapper around it.
TEST(AwaitableTest, IsColdAndRunsOncePerAwait)
{
    std::vector<std::shared_ptr<IAwaiter<int>>> seen;
    auto awaitable = Awaitable::Create<int>(
        [&](std::shared_ptr<IAwaiter<int>> a) {
            seen.push_back(a);
            a->OnSuccess(static_cast<int>(seen.size()));
        },
        Flags::TryCaught);
    EXPECT_TRUE(seen.empty());

    Recorder<int> first;
    Recorder<int> second;
    auto a1 = first.Make();
    auto a2 = second.Make();
    awaitable->Await(a1);
    awaitable->Await(a2);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], a1);
    EXPECT_EQ(seen[1], a2);
    EXPECT_EQ(first.successes, (std::vector<int>{1}));
    EXPECT_EQ(second.successes, (std::vector<int>{2}));
}

// An empty action or function is refused by Create, before there is anything to await. A null
// awaiter is refused by Await before the action runs, and by throwing even under TryCaught, since
// there is no awaiter to report to.
TEST(AwaitableTest, RejectsEmptyActionAndNullAwaiter)
{
    EXPECT_THROW(Awaitable::Create<int>(Awaitable::TaskAction<int>{}, Flags::TryCaught), System::ArgumentNullException);
    EXPECT_THROW(Awaitable::Create<int>(std::function<int()>{}, Flags::Base), System::ArgumentNullException);
    for (auto flag : {Flags::Base, Flags::TryCaught}) {
        int calls = 0;
        auto awaitable = Awaitable::Create<int>([&](std::shared_ptr<IAwaiter<int>>) { ++calls; }, flag);
        EXPECT_THROW(awaitable->Await(nullptr), System::ArgumentNullException);
        EXPECT_EQ(calls, 0);
    }
}

} // namespace

/*
 * Runs an Awaiter through success, error and subscribe calls and checks which of them reach the
 * handlers it was created with. The parameterised tests repeat each scenario for several flag
 * values, and the FlagCase says whether that value should close the awaiter after one result.
 * Outcomes are collected by a Recorder or by lambdas that append to local vectors, so those locals
 * have to exist before the awaiter that writes to them. The plain tests at the end cover missing
 * handlers and an empty subscribe callback.
 */
#include "sdk/core/Awaiter.h"

#include "AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Brenn::Base::Api;
using namespace AsyncTestSupport;
using Flags = Awaiter::AwaiterFlags;

// Counts cancellations instead of acting on them, so a test can show that an awaiter passed a
// handle on, or ignored it, without cancelling it.
class NullHandle : public IDisposable {
public:
    void Cancel() override { ++cancels; }
    bool IsCanceled() override { return cancels > 0; }
    int cancels = 0;
};

// The expected closing behaviour is stored beside the flag rather than computed from it, so the
// tests don't repeat the rule they check.
struct FlagCase {
    const char* name;
    Flags flags;
    bool oneShot;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FlagCase.
void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.name;
}

class AwaiterFlagTest : public ::testing::TestWithParam<FlagCase> {};

// A one-shot awaiter shares one chance between both outcomes: 1 passes, then 2, E and 3 are
// dropped. With Base all four calls pass, giving successes 1, 2, 3 and one error.
TEST_P(AwaiterFlagTest, PassesFirstOutcomeOnlyWhenOneShot)
{
    const auto& c = GetParam();
    Recorder<int> rec;
    auto awaiter = rec.Make(c.flags);
    auto e = MakeError("E");

    awaiter->OnSuccess(1);
    awaiter->OnSuccess(2);
    awaiter->OnError(e);
    awaiter->OnSuccess(3);

    if (c.oneShot) {
        EXPECT_EQ(rec.successes, (std::vector<int>{1}));
        EXPECT_TRUE(rec.errors.empty());
    } else {
        EXPECT_EQ(rec.successes, (std::vector<int>{1, 2, 3}));
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0], e);
    }
}

// An error uses up the same single chance as a success: a one-shot keeps E and drops both F and
// the later 1, while Base records E, F and one success.
TEST_P(AwaiterFlagTest, ErrorFirstAlsoClosesTheOneShot)
{
    const auto& c = GetParam();
    Recorder<int> rec;
    auto awaiter = rec.Make(c.flags);
    auto e = MakeError("E");
    auto f = MakeError("F");

    awaiter->OnError(e);
    awaiter->OnError(f);
    awaiter->OnSuccess(1);

    EXPECT_EQ(rec.ErrorTags(), (c.oneShot ? std::vector<std::string>{"E"} : std::vector<std::string>{"E", "F"}));
    EXPECT_EQ(rec.successes.size(), c.oneShot ? 0u : 1u);
}

// A handler that throws doesn't use up the single chance, so a caller can still report the failure
// through OnError on the same awaiter.
TEST_P(AwaiterFlagTest, ThrowingHandlerReachesCallerAndLeavesAwaiterOpen)
{
    const auto& c = GetParam();
    auto e = MakeError("E");
    int successCalls = 0;
    std::vector<std::exception_ptr> errors;
    auto awaiter = Awaiter::Create<int>(
        [&](int) {
            ++successCalls;
            std::rethrow_exception(e);
        },
        [&](std::exception_ptr err) { errors.push_back(err); }, c.flags);

    try {
        awaiter->OnSuccess(1);
        FAIL() << "the handler's exception must reach the caller";
    } catch (const TestError&) {
        // Comparing exception_ptr values checks identity, so an awaiter that wrapped the exception
        // or threw a new one would fail even if the type still matched.
        EXPECT_EQ(std::current_exception(), e);
    }
    awaiter->OnError(e);
    awaiter->OnError(e);

    EXPECT_EQ(successCalls, 1);
    // The error after the throwing handler still passes; then the one-shot is closed.
    ASSERT_EQ(errors.size(), c.oneShot ? 1u : 2u);
    EXPECT_EQ(errors.front(), e);
}

// The mirror case: E throws out of OnError, so 4 still passes; a one-shot then drops 5, while Base
// records both.
TEST_P(AwaiterFlagTest, ThrowingErrorHandlerLeavesAwaiterOpen)
{
    const auto& c = GetParam();
    int errorCalls = 0;
    std::vector<int> successes;
    auto awaiter = Awaiter::Create<int>([&](int v) { successes.push_back(v); },
                                        [&](std::exception_ptr err) {
                                            ++errorCalls;
                                            std::rethrow_exception(err);
                                        },
                                        c.flags);

    EXPECT_THROW(awaiter->OnError(MakeError("E")), TestError);
    awaiter->OnSuccess(4);
    awaiter->OnSuccess(5);

    EXPECT_EQ(errorCalls, 1);
    EXPECT_EQ(successes, (c.oneShot ? std::vector<int>{4} : std::vector<int>{4, 5}));
}

TEST_P(AwaiterFlagTest, DisposableCallbackReceivesEverySubscribeAlsoAfterTheResult)
{
    const auto& c = GetParam();
    auto handle = std::make_shared<NullHandle>();
    std::vector<std::shared_ptr<IDisposable>> received;
    Recorder<int> rec;
    auto awaiter = Awaiter::Create<int>(
        rec.OnSuccess(), rec.OnError(), [&](std::shared_ptr<IDisposable> d) { received.push_back(d); }, c.flags);

    awaiter->OnSubscribe(handle);
    awaiter->OnSuccess(1);
    // This call comes after a one-shot has closed and must still be delivered. It also passes the
    // same handle again, which gives a second callback.
    awaiter->OnSubscribe(handle);
    awaiter->OnSuccess(2);

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], handle);
    EXPECT_EQ(received[1], handle);
    EXPECT_EQ(handle->cancels, 0) << "the awaiter must not touch the handle itself";
    // Subscribing does not close a one-shot awaiter.
    EXPECT_EQ(rec.successes, (c.oneShot ? std::vector<int>{1} : std::vector<int>{1, 2}));
}

TEST_P(AwaiterFlagTest, ThreeArgumentFormIgnoresSubscribe)
{
    const auto& c = GetParam();
    auto handle = std::make_shared<NullHandle>();
    Recorder<int> rec;
    auto awaiter = rec.Make(c.flags);

    awaiter->OnSubscribe(handle);
    // With no callback to receive it, a null handle is ignored like a real one, and the success
    // after it still passes.
    awaiter->OnSubscribe(nullptr);
    awaiter->OnSuccess(9);

    EXPECT_EQ(handle->cancels, 0);
    EXPECT_EQ(rec.successes, (std::vector<int>{9}));
}

// The values cast from 7 and -1 are expected to act as one-shot. The generator's text becomes part
// of the test name, so each name must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Flags, AwaiterFlagTest,
                         ::testing::Values(FlagCase{"OneChance", Flags::OneChance, true},
                                           FlagCase{"Base", Flags::Base, false},
                                           FlagCase{"Other7", static_cast<Flags>(7), true},
                                           FlagCase{"OtherNegative", static_cast<Flags>(-1), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AwaiterTest, EmptyHandlersAreRejectedWithTheirName)
{
    auto ok = [](int) {};
    auto okError = [](std::exception_ptr) {};
    try {
        Awaiter::Create<int>(nullptr, okError, Flags::OneChance);
        FAIL();
    } catch (const System::ArgumentNullException& e) {
        EXPECT_NE(e.Message().find("onSuccess"), std::string::npos);
    }
    try {
        // Two arguments are null here, yet the message must name onError, because a null subscribe
        // callback is allowed.
        Awaiter::Create<int>(ok, nullptr, nullptr, Flags::Base);
        FAIL();
    } catch (const System::ArgumentNullException& e) {
        EXPECT_NE(e.Message().find("onError"), std::string::npos);
    }
}

TEST(AwaiterTest, EmptyDisposableCallbackIgnoresSubscribe)
{
    Recorder<int> rec;
    for (auto flags : {Flags::OneChance, Flags::Base}) {
        auto awaiter = Awaiter::Create<int>(rec.OnSuccess(), rec.OnError(), DisposableCallback{}, flags);
        EXPECT_NO_THROW(awaiter->OnSubscribe(std::make_shared<NullHandle>()));
    }
}

} // namespace

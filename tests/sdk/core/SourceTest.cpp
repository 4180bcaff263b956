/*
 * Checks a small event source: Await stores one awaiter, and the function from DispatchAction
 * sends it a fixed value. A later Await replaces the stored awaiter, and dispatching does not
 * remove it.
 */
#include "sdk/core/Source.h"

#include "AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace Brenn::Base::Api;
using namespace AsyncTestSupport;

TEST(SourceTest, AwaitOnlyStoresAndDispatchReachesTheLatestAwaiter)
{
    Source source;
    Recorder<int> a;
    Recorder<int> b;
    source.Await(a.Make());
    source.Await(b.Make());
    EXPECT_TRUE(b.successes.empty()) << "Await must start nothing";

    source.DispatchAction()();

    EXPECT_TRUE(a.successes.empty());
    EXPECT_EQ(b.successes, (std::vector<int>{Source::DispatchValue}));
    EXPECT_EQ(Source::DispatchValue, -1);
}

TEST(SourceTest, DispatchKeepsTheAwaiterSoASecondDispatchReachesItAgain)
{
    Source source;
    Recorder<int> every;
    source.Await(every.Make(Awaiter::AwaiterFlags::Base));
    auto dispatch = source.DispatchAction();
    dispatch();
    dispatch();
    EXPECT_EQ(every.successes, (std::vector<int>{-1, -1}));

    Recorder<int> once;
    source.Await(once.Make(Awaiter::AwaiterFlags::OneChance));
    // This function was taken before the new awaiter was stored and still reaches it, so the
    // awaiter is looked up at dispatch. The one-chance awaiter accepts the first of the two
    // dispatches and ignores the second.
    dispatch();
    source.DispatchAction()();
    EXPECT_EQ(once.successes, (std::vector<int>{-1}));
}

TEST(SourceTest, DispatchWithoutAwaiterDoesNothing)
{
    Source source;
    EXPECT_NO_THROW(source.DispatchAction()());
    EXPECT_THROW(source.Await(nullptr), System::ArgumentNullException);
}

TEST(SourceTest, DispatchCallbackOutlivesTheSource)
{
    Recorder<int> rec;
    std::function<void()> dispatch;
    {
        auto source = std::make_shared<Source>();
        source->Await(rec.Make());
        // The function must keep what it needs alive, because the source is destroyed before it is
        // called.
        dispatch = source->DispatchAction();
    }
    dispatch();
    EXPECT_EQ(rec.successes, (std::vector<int>{-1}));
}

} // namespace

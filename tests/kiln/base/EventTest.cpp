#include "kiln/base/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace System;

namespace {

using Calls = std::vector<std::string>;

class EventTest : public ::testing::Test {
protected:
    Action<int> Record(const std::string& name) {
        return Action<int>([this, name](int v) { m_Calls.push_back(name + ":" + std::to_string(v)); });
    }
    Calls m_Calls;
};

} // namespace

TEST_F(EventTest, RaisingWithoutHandlersDoesNothing) {
    Event<int> evt;
    EXPECT_TRUE(evt.IsEmpty());
    EXPECT_NO_THROW(evt(1));
    EXPECT_TRUE(evt.Handlers().IsNull());
}

TEST_F(EventTest, AddRemoveAndClear) {
    Event<int> evt;
    Action<int> a = Record("a");
    Action<int> b = Record("b");
    evt += a;
    evt += b;
    evt += a;
    EXPECT_EQ(evt.Count(), 3u);
    evt(1);
    EXPECT_EQ(m_Calls, Calls({"a:1", "b:1", "a:1"}));

    evt -= a; // only the last a goes
    m_Calls.clear();
    evt.Invoke(2);
    EXPECT_EQ(m_Calls, Calls({"a:2", "b:2"}));

    evt.Remove(Record("b")); // a different lambda is a different handler
    EXPECT_EQ(evt.Count(), 2u);

    evt.Clear();
    EXPECT_TRUE(evt.IsEmpty());
    evt -= a; // removing from an empty event is harmless
    EXPECT_TRUE(evt.IsEmpty());
}

TEST_F(EventTest, ChangesDuringDispatchApplyFromTheNextRaise) {
    Event<int> evt;
    Action<int> late = Record("late");
    Action<int> victim = Record("victim");
    Action<int> self;
    self = Action<int>([&](int v) {
        m_Calls.push_back("self:" + std::to_string(v));
        evt -= self;
        evt -= victim;
        evt += late;
    });
    evt += self;
    evt += victim;

    evt(1);
    EXPECT_EQ(m_Calls, Calls({"self:1", "victim:1"}));
    m_Calls.clear();
    evt(2);
    EXPECT_EQ(m_Calls, Calls({"late:2"}));
}

TEST_F(EventTest, HandlerMayDestroyTheEventItRuns) {
    auto evt = std::make_unique<Event<int>>();
    *evt += [&](int) { evt.reset(); };
    *evt += Record("after");
    (*evt)(3);
    EXPECT_EQ(evt, nullptr);
    EXPECT_EQ(m_Calls, Calls({"after:3"}));
}

TEST_F(EventTest, HandlerExceptionReachesTheCaller) {
    Event<int> evt;
    evt += [](int) { throw InvalidOperationException("handler failed"); };
    evt += Record("skipped");
    try {
        evt(1);
        FAIL() << "expected an exception";
    } catch (const InvalidOperationException& e) {
        EXPECT_EQ(e.Message(), "handler failed");
    }
    EXPECT_TRUE(m_Calls.empty());
    EXPECT_EQ(evt.Count(), 2u);
}

TEST_F(EventTest, HandlersExposeTagsForWalks) {
    Event<> evt;
    auto tag = std::make_shared<IDelegateTag>();
    evt += Action<>::FromCallable([] {}, nullptr, 99, tag);
    evt += [] {};
    size_t tagged = 0;
    for (const auto& entry : evt.Handlers().Entries()) tagged += entry.tag == tag ? 1 : 0;
    EXPECT_EQ(tagged, 1u);
}

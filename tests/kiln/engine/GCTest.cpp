/*
 * Tests the GC collect counter with its hooks, and NotificationHooks, a list of callbacks that run
 * in the order they were added and are removed by the id that Add returned. GC is static state, so
 * its fixture resets it before and after each test, while the NotificationHooks tests build a
 * local list.
 */
#include "kiln/engine/GC.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/NotificationHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KilnEngine;

namespace {
class GCTest : public ::testing::Test {
protected:
    void SetUp() override { GC::ResetForTests(); }
    void TearDown() override { GC::ResetForTests(); }
};
} // namespace

TEST_F(GCTest, CollectCountsCallsAndRunsHooks) {
    int lua = 0;
    auto id = GC::AddCollectHook([&] { ++lua; });
    GC::Collect();
    GC::Collect();
    EXPECT_EQ(GC::CollectCount(), 2);
    EXPECT_EQ(lua, 2);
    EXPECT_TRUE(GC::RemoveCollectHook(id));
    GC::Collect();
    EXPECT_EQ(lua, 2);
    // The counter goes on after the hook is gone, since it counts Collect calls and not hook runs.
    EXPECT_EQ(GC::CollectCount(), 3);
    GC::ResetForTests();
    EXPECT_EQ(GC::CollectCount(), 0);
}

TEST(NotificationHooks, HookMayRemoveItselfOrAddOthersDuringTheRun) {
    NotificationHooks hooks("Test.Hooks");
    std::vector<std::string> calls;
    int64_t selfId = 0;
    selfId = hooks.Add([&] {
        calls.push_back("once");
        hooks.Remove(selfId);
        hooks.Add([&] { calls.push_back("added"); });
    });
    hooks.Add([&] { calls.push_back("stays"); });
    // The hook that removed itself still counts as run, and the one added during the run waits for
    // the next.
    EXPECT_EQ(hooks.InvokeAll(), 2u);
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "stays"}));
    calls.clear();
    hooks.InvokeAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"stays", "added"}));
}

TEST(NotificationHooks, NullHookIsRefusedAndIdsAreNotReused) {
    NotificationHooks hooks("Test.Hooks");
    EXPECT_THROW(hooks.Add(nullptr), System::ArgumentNullException);
    auto a = hooks.Add([] {});
    hooks.Remove(a);
    auto b = hooks.Add([] {});
    // If ids were reused, a stale id could remove a hook that belongs to someone else.
    EXPECT_NE(a, b);
    EXPECT_EQ(hooks.Count(), 1u);
}

TEST(NotificationHooks, ThrowingHookIsLoggedWithItsOwner) {
    LogCapture log;
    NotificationHooks hooks("Test.Hooks");
    hooks.Add([] { throw System::InvalidOperationException("state"); });
    int after = 0;
    // Added behind the throwing hook, so it is reached only if the run goes on past the exception.
    hooks.Add([&] { ++after; });
    hooks.InvokeAll();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains("Test.Hooks, hook failed:System.InvalidOperationException: state"));
}

/*
 * Checks the listener side of TimerManager: the order of calls, changes made between and during
 * passes, the dirty flag, and a listener that throws. The tests register delegates that append a
 * name to a shared record; Pass clears that record, runs one pass and returns what was called. A
 * pass works with the adds and removals made before it began, so a change shows in the next Pass,
 * not at once.
 */
#include "ManagerTestSupport.h"

#include "foundation/manager/TimerManager.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KilnEngine;

namespace {

// Drives the pass by hand: no frames are stepped, so only RunListenerPass runs it.
class TimerManagerTest : public FoundationTests::ManagerTest {
protected:
    TimerManagerTest() { manager = ManagerBuilder::Get<TimerManager>(); }

    // Each call makes a new delegate that equals no other, even for the same name. A test that
    // wants to remove a listener must keep the delegate and pass that same one to RemoveListener.
    System::Action<> Listener(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }
    std::vector<std::string> Pass() {
        calls.clear();
        manager->RunListenerPass();
        return calls;
    }

    Ref<TimerManager> manager;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(TimerManagerTest, ListenersRunInOrderOfAddition) {
    manager->AddListener(Listener("a"));
    manager->AddListener(Listener("b"));
    EXPECT_EQ(Pass(), (Calls{"a", "b"}));
    EXPECT_EQ(Pass(), (Calls{"a", "b"}));
}

TEST_F(TimerManagerTest, AddedAndRemovedInOneFrameIsNeverCalled) {
    System::Action<> a = Listener("a");
    manager->AddListener(a);
    manager->RemoveListener(a);
    EXPECT_EQ(Pass(), Calls{});
    EXPECT_EQ(manager->ListenerCount(), 0u);
}

TEST_F(TimerManagerTest, RemovedAndAddedAgainInOneFrameStaysOnce) {
    System::Action<> a = Listener("a");
    manager->AddListener(a);
    Pass();
    // The removal takes the old entry and the add puts in one new entry, so the listener neither
    // vanishes nor runs twice.
    manager->RemoveListener(a);
    manager->AddListener(a);
    EXPECT_EQ(Pass(), Calls{"a"});
    EXPECT_EQ(manager->ListenerCount(), 1u);
}

TEST_F(TimerManagerTest, SameListenerTwiceRunsTwiceAndOneRemovalLeavesOne) {
    System::Action<> a = Listener("a");
    manager->AddListener(a);
    manager->AddListener(a);
    EXPECT_EQ(Pass(), (Calls{"a", "a"}));
    manager->RemoveListener(a);
    EXPECT_EQ(Pass(), Calls{"a"});
}

TEST_F(TimerManagerTest, ManyRemovalsInOneFrameEachTakeTheFirstEqualListener) {
    System::Action<> a = Listener("a");
    System::Action<> b = Listener("b");
    System::Action<> c = Listener("c");
    for (const auto& listener : {a, b, a, c, a}) manager->AddListener(listener);
    Pass();
    // From a, b, a, c, a the two removals of a take the first and the third entry and the removal
    // of c takes the fourth. That leaves b and the last a, in their old order.
    manager->RemoveListener(a);
    manager->RemoveListener(c);
    manager->RemoveListener(Listener("b")); // equal to nothing registered
    manager->RemoveListener(a);
    EXPECT_EQ(Pass(), (Calls{"b", "a"}));
    EXPECT_EQ(manager->ListenerCount(), 2u);
}

TEST_F(TimerManagerTest, RemovingAnUnknownListenerIsIgnored) {
    manager->AddListener(Listener("a"));
    manager->RemoveListener(Listener("a")); // another delegate: not registered
    EXPECT_EQ(Pass(), Calls{"a"});
}

TEST_F(TimerManagerTest, EmptyListClearsTheDirtyFlagUntilTheNextAdd) {
    EXPECT_FALSE(manager->IsDirty());
    System::Action<> a = Listener("a");
    manager->AddListener(a);
    EXPECT_TRUE(manager->IsDirty());
    Pass();
    // Removing the last listener does not clear the flag by itself; the pass that then finds the
    // list empty does.
    manager->RemoveListener(a);
    Pass();
    EXPECT_FALSE(manager->IsDirty());
    manager->AddListener(Listener("b"));
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(Pass(), Calls{"b"});
}

TEST_F(TimerManagerTest, ChangesMadeByAListenerTakeEffectNextFrame) {
    System::Action<> b = Listener("b");
    System::Action<> late = Listener("late");
    bool changed = false;
    manager->AddListener([&] {
        calls.push_back("a");
        // The listener runs in both passes but changes the list only in the first; otherwise late
        // would be added again each time.
        if (changed) return;
        changed = true;
        manager->RemoveListener(b);
        manager->AddListener(late);
    });
    manager->AddListener(b);
    // b is still called in the pass that removed it; late joins next frame.
    EXPECT_EQ(Pass(), (Calls{"a", "b"}));
    EXPECT_EQ(Pass(), (Calls{"a", "late"}));
}

TEST_F(TimerManagerTest, ThrowingListenerEndsThePassAndKeepsTheFlag) {
    int throws = 1;
    manager->AddListener(Listener("a"));
    manager->AddListener([&] {
        calls.push_back("thrower");
        // Throws in the first pass only: the counter goes from 1 to 0, and the second call finds
        // it no longer above zero.
        if (throws-- > 0) throw System::InvalidOperationException("listener failed");
    });
    manager->AddListener(Listener("c"));
    // The exception does not leave the pass. It is logged, c is skipped this time, and the next
    // pass starts again from a, so nobody is unregistered by the failure.
    EXPECT_EQ(Pass(), (Calls{"a", "thrower"}));
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(capture.Count(LogType::Exception, "listener failed"), 1u);
    EXPECT_EQ(Pass(), (Calls{"a", "thrower", "c"}));
}

TEST_F(TimerManagerTest, NullListenerIsIgnored) {
    // A null delegate is dropped at the call, so it does not even set the flag.
    manager->AddListener(nullptr);
    EXPECT_FALSE(manager->IsDirty());
    EXPECT_EQ(Pass(), Calls{});
}

} // namespace

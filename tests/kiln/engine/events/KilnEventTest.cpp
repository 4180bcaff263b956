/*
 * Checks the engine's event type: who is called when listeners change during a call, what a copy
 * shares, and how a throwing listener is handled. Listeners write into local lists, so both the
 * calls and their order can be compared. The last test subscribes both delegate families to a
 * scene event.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/SceneManager.h"
#include "kiln/engine/events/KilnEvent.h"

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace KilnEngine;
using KilnEngine::Events::KilnAction;
using KilnEngine::Events::KilnEvent;

namespace {

// The Lua layer tells the two delegate families apart by their C++ type.
static_assert(!std::is_same_v<KilnAction<int>, System::Action<int>>);
static_assert(std::is_base_of_v<System::Delegate<void(int)>, KilnAction<int>>);
// A member added to KilnAction would break this and make the two types differ in size.
static_assert(sizeof(KilnAction<int>) == sizeof(System::Action<int>), "adds no state");

struct Counter {
    std::vector<std::string> calls;
    void A(int v) { calls.push_back("A" + std::to_string(v)); }
    void B(int v) { calls.push_back("B" + std::to_string(v)); }
};

TEST(KilnEventTest, ListenersChangedDuringACallTakeEffectNextTime) {
    KilnEvent<int> event;
    Counter counter;
    // Kept in a variable because the same action is added twice and later removed by equality.
    const auto a = KilnAction<int>::FromMethod(&counter, &Counter::A);
    const auto b = KilnAction<int>::FromMethod(&counter, &Counter::B);
    bool changed = false;
    event.AddListener(a);
    event.AddListener([&](int) {
        // Without this guard the second Invoke would add b again and the final count would be 3.
        if (changed) return;
        changed = true;
        // One removal drops both entries of a, so the listeners left are this lambda and b.
        event.RemoveListener(a);
        event.AddListener(b);
    });
    event.AddListener(a);

    event.Invoke(1);
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"A1", "A1"})) << "removed ones still run, added ones wait";
    counter.calls.clear();
    event.Invoke(2);
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"B2"}));
    EXPECT_EQ(event.listenerCount(), 2u);
}

TEST(KilnEventTest, CopiesAreIndependentAndAThrowingListenerIsLogged) {
    LogCapture capture;
    KilnEvent<int> original;
    std::vector<int> seen;
    original.AddListener([&](int v) { seen.push_back(v); });
    // The copy takes the one listener present now. Clearing the original later leaves it alone, so
    // the copy ends up with three.
    KilnEvent<int> copy = original;
    copy.AddListener([](int) { throw std::runtime_error("broken handler"); });
    copy.AddListener([&](int v) { seen.push_back(v * 10); });
    original.RemoveAllListeners();

    original.Invoke(1);
    // The thrower sits between the other two, so the 20 shows that the call went on past the
    // exception.
    copy.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 20}));
    EXPECT_EQ(capture.Count(LogType::Exception, "broken handler"), 1u);
    copy.AddListener(nullptr);
    EXPECT_EQ(copy.listenerCount(), 3u) << "a null listener is ignored";
}

TEST(KilnEventTest, SceneManagerEventsTakeEngineActionsAndPlainDelegates) {
    FrameDriver frames;
    std::vector<std::string> seen;
    const System::Action<Scene, LoadSceneMode> plain = [&](Scene, LoadSceneMode) { seen.push_back("plain"); };
    SceneManager::sceneLoaded() += plain;
    SceneManager::sceneLoaded() += KilnAction<Scene, LoadSceneMode>([&](Scene, LoadSceneMode) { seen.push_back("kiln"); });
    SceneManager::RegisterScene("Level", [](Scene&) {});
    SceneManager::LoadSceneImmediate("Level");
    // Removal needs a delegate equal to the one added, hence the named variable; the second load
    // then reaches the other listener alone.
    SceneManager::sceneLoaded() -= plain;
    SceneManager::LoadSceneImmediate("Level");
    EXPECT_EQ(seen, (std::vector<std::string>{"plain", "kiln", "kiln"}));
}

} // namespace

// The main-thread pump: newest functions first, what is added or removed
// during a pass takes effect when it ends, a failing function ends the pass
// without leaving the pump stuck, and the functions run without the pump's
// lock, so other threads never wait on them.

#include "BridgeTestSupport.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

using namespace BridgeTests;
using Wendal::Platform::RunOnMainThread;
using PumpFunction = RunOnMainThread::PumpFunction;

class RunOnMainThreadTest : public BridgeTest {
protected:
    // A function that notes its name each run and returns `done`.
    PumpFunction Noting(const std::string& name, bool done = false) {
        return PumpFunction([this, name, done] {
            m_Runs.push_back(name);
            return done;
        });
    }

    std::vector<std::string> m_Runs;
};

TEST_F(RunOnMainThreadTest, NewestRunFirstDoneOnesGoAndAdditionsWaitForTheNextFrame) {
    auto pump = RunOnMainThread::Instance();
    EXPECT_EQ(pump->gameObject()->name(), "MonoSingleton<RunOnMainThread>");
    pump->Add(Noting("stays"));
    pump->Add(Noting("once", true));
    PumpFunction addsOne([this, pump] {
        m_Runs.push_back("adder");
        RunOnMainThread::Instance()->Add(Noting("added"));
        return true;
    });
    pump->Add(addsOne);
    m_Frames.Step();
    EXPECT_EQ(m_Runs, (std::vector<std::string>{"adder", "once", "stays"}));
    m_Runs.clear();
    m_Frames.Step();
    EXPECT_EQ(m_Runs, (std::vector<std::string>{"added", "stays"}));
}

TEST_F(RunOnMainThreadTest, AFunctionRemovingItselfIsGoneWhenThePassEnds) {
    auto pump = RunOnMainThread::Instance();
    auto self = std::make_shared<PumpFunction>();
    *self = PumpFunction([this, self] {
        m_Runs.push_back("self");
        RunOnMainThread::Instance()->Remove(*self);
        EXPECT_TRUE(RunOnMainThread::Instance()->IsConsuming());
        return false;
    });
    pump->Add(*self);
    m_Frames.Step(3);
    EXPECT_EQ(m_Runs, std::vector<std::string>{"self"});
    EXPECT_EQ(pump->Count(), 0u);
    *self = PumpFunction(); // breaks the cycle
}

TEST_F(RunOnMainThreadTest, AFailingFunctionEndsThePassButThePumpGoesOn) {
    KilnEngine::LogCapture log;
    auto pump = RunOnMainThread::Instance();
    pump->Add(Noting("older"));
    pump->Add(PumpFunction([this] {
        m_Runs.push_back("failing");
        RunOnMainThread::Instance()->Add(Noting("added while failing"));
        throw System::InvalidOperationException("boom");
        return false;
    }));
    m_Frames.Step();
    EXPECT_EQ(m_Runs, std::vector<std::string>{"failing"}) << "the rest of that pass does not run";
    EXPECT_EQ(log.Count(KilnEngine::LogType::Exception, "boom"), 1u);
    EXPECT_FALSE(pump->IsConsuming()) << "the pass ended";
    EXPECT_EQ(pump->Count(), 3u) << "what was added meanwhile is merged";

    m_Runs.clear();
    pump->Add(Noting("added after", true)); // straight into the list, not into a pass that never ends
    EXPECT_EQ(pump->Count(), 4u);
}

TEST_F(RunOnMainThreadTest, ADestroyedHostGivesANewEmptyPump) {
    auto pump = RunOnMainThread::Instance();
    pump->Add(Noting("old"));
    KilnEngine::Object::DestroyImmediate(pump->gameObject());
    auto fresh = RunOnMainThread::Instance();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->gameObject()->name(), "MonoSingleton<RunOnMainThread>");
    EXPECT_EQ(fresh->Count(), 0u);
    m_Frames.Step();
    EXPECT_TRUE(m_Runs.empty()) << "the old pump's functions do not move over";
}

using RunOnMainThreadThreaded = RunOnMainThreadTest;

TEST_F(RunOnMainThreadThreaded, OtherThreadsNeverWaitForAPass) {
    System::Threading::MainThread::SetCurrentAsMain();
    auto pump = RunOnMainThread::Instance();
    std::mutex lock;
    std::condition_variable added;
    bool workerDone = false;
    bool sawWorker = false;
    pump->Add(PumpFunction([&] {
        // Stands for a Lua callback that waits for another thread which
        // adds to the pump meanwhile; holding the pump's lock here would hang.
        std::thread worker([&] {
            RunOnMainThread::AddFromAnyThread(Noting("from worker", true));
            std::lock_guard<std::mutex> guard(lock);
            workerDone = true;
            added.notify_all();
        });
        {
            std::unique_lock<std::mutex> guard(lock);
            sawWorker = added.wait_for(guard, std::chrono::seconds(5), [&] { return workerDone; });
        }
        worker.join();
        return true;
    }));
    m_Frames.Step();
    EXPECT_TRUE(sawWorker);
    EXPECT_TRUE(m_Runs.empty()) << "added during the pass: runs next frame";
    m_Frames.Step();
    EXPECT_EQ(m_Runs, std::vector<std::string>{"from worker"});
}

TEST_F(RunOnMainThreadThreaded, AWorkerNeverMakesTheHost) {
    System::Threading::MainThread::SetCurrentAsMain();
    std::thread worker([&] { RunOnMainThread::AddFromAnyThread(Noting("kept", true)); });
    worker.join();
    EXPECT_FALSE(KilnEngine::SceneObject::Find(RunOnMainThread::HostObjectName())) << "no scene object made off the main thread";
    m_Frames.Step();
    EXPECT_TRUE(m_Runs.empty());

    RunOnMainThread::Instance(); // the main thread makes the pump; it takes what was kept
    m_Frames.Step();
    EXPECT_EQ(m_Runs, std::vector<std::string>{"kept"});
}

} // namespace

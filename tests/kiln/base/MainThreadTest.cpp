/*
 * Checks that MainThread remembers which thread is main and that KILN_ASSERT_MAIN_THREAD, in
 * builds without NDEBUG, logs an error when reached from another thread.
 */
#include "kiln/base/MainThread.h"

#include "kiln/engine/Debug.h"

#include <gtest/gtest.h>

#include <thread>

using System::Threading::MainThread;

namespace {

void TouchesEngineState() { KILN_ASSERT_MAIN_THREAD(); }

class MainThreadThreaded : public ::testing::Test {
protected:
    // The main thread id outlives a test, so it is cleared after each one; KnowsWhichThreadIsMain
    // begins by expecting none.
    void TearDown() override { MainThread::ResetForTests(); }
};

} // namespace

TEST_F(MainThreadThreaded, KnowsWhichThreadIsMain) {
    EXPECT_FALSE(MainThread::IsSet());
    EXPECT_FALSE(MainThread::IsMainThread());
    MainThread::SetCurrentAsMain();
    EXPECT_TRUE(MainThread::IsMainThread());
    EXPECT_EQ(MainThread::Id(), std::this_thread::get_id());
    // Starts as true so that the false below must come from the other thread.
    bool onOther = true;
    std::thread([&] { onOther = MainThread::IsMainThread(); }).join();
    EXPECT_FALSE(onOther);
    MainThread::ResetForTests();
    EXPECT_EQ(MainThread::Id(), std::thread::id());
}

TEST_F(MainThreadThreaded, AssertLogsOnlyOffTheMainThread) {
    KilnEngine::LogCapture capture;
    std::thread([] { TouchesEngineState(); }).join(); // no main thread yet: silent
    MainThread::SetCurrentAsMain();
    TouchesEngineState();
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 0u);

    std::thread([] { TouchesEngineState(); }).join();
#ifdef NDEBUG
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 0u);
#else
    // The error is found by the name of the function that holds the macro.
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "TouchesEngineState"), 1u);
    EXPECT_TRUE(capture.Contains("called off the main thread"));
#endif
}

#pragma once
// Which thread is the main (game loop) thread. Engine objects and Lua may
// only be touched there; KILN_ASSERT_MAIN_THREAD() marks such functions.

#include <string_view>
#include <thread>

namespace System::Threading {

class MainThread {
public:
    // Start-up calls this once on the game loop thread.
    static void SetCurrentAsMain();
    // False until SetCurrentAsMain() has run.
    static bool IsSet();
    static bool IsMainThread();
    // Default-constructed id until set.
    static std::thread::id Id();
    static void ResetForTests();

    // Logs an error naming the function when called off the main thread.
    // Silent while no main thread is set (tools and tests that never run a
    // game loop). Never aborts.
    static void Assert(std::string_view function, std::string_view file, int line);
};

} // namespace System::Threading

#if defined(NDEBUG)
#define KILN_ASSERT_MAIN_THREAD() ((void)0)
#else
#define KILN_ASSERT_MAIN_THREAD() ::System::Threading::MainThread::Assert(__PRETTY_FUNCTION__, __FILE__, __LINE__)
#endif

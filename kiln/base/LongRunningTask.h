#pragma once
// A function running on a dedicated thread of its own (socket readers, log
// uploaders, download loops), so it never ties up a pool worker. The function
// receives a CancellationToken and should return soon after it is cancelled;
// waiting through token.WaitCancelled keeps it responsive.
//
// The destructor cancels and joins, so a running thread never outlives its
// owner. Callbacks the function registers on its token may run on the
// destroying thread while the function is still running; unregister them
// before the function returns. A handle is used from one thread at a time.

#include "kiln/base/CancellationToken.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace System::Threading {

namespace detail {
struct LongRunningTaskState;
}

class LongRunningTask {
public:
    using Work = std::function<void(CancellationToken)>;

    // An empty handle: completed, nothing to wait for.
    LongRunningTask() = default;
    ~LongRunningTask();
    LongRunningTask(LongRunningTask&& other) noexcept = default;
    // Cancels and joins the task this handle held before.
    LongRunningTask& operator=(LongRunningTask&& other) noexcept;
    LongRunningTask(const LongRunningTask&) = delete;
    LongRunningTask& operator=(const LongRunningTask&) = delete;

    // Starts work on a new thread. An empty function is an ArgumentNullException.
    static LongRunningTask Run(Work work);

    // Waiting never rethrows; read Exception() afterwards. Waiting from the
    // task's own thread is an InvalidOperationException (it would never end).
    void Wait() const;
    // True if the task completed within timeout.
    bool Wait(std::chrono::milliseconds timeout) const;

    bool IsCompleted() const;
    // Completed by throwing anything but OperationCanceledException.
    bool IsFaulted() const;
    // Completed by throwing OperationCanceledException.
    bool IsCanceled() const;
    // What the function threw, or null (also null when it was canceled).
    std::exception_ptr Exception() const;

    void Cancel();
    CancellationToken Token() const;

private:
    void Stop() noexcept;
    void ThrowIfOwnThread() const;

    std::shared_ptr<detail::LongRunningTaskState> m_State;
    std::thread m_Thread;
};

} // namespace System::Threading

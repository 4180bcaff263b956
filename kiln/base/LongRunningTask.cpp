/*
 * Runs a function on its own thread and lets the owner wait for it, cancel it and ask how it
 * ended. The handle and the thread share one state block, through which the outcome travels: the
 * thread stores it under the lock, then wakes the waiters. Destroying or overwriting a handle
 * requests cancellation and then blocks until the function returns, so a function that ignores its
 * token holds up its owner.
 */
#include "kiln/base/LongRunningTask.h"

#include "kiln/base/Exceptions.h"

#include <condition_variable>
#include <mutex>

namespace System::Threading {

namespace detail {

// The lock guards completed, canceled and error; cancellation is used without it.
struct LongRunningTaskState {
    CancellationTokenSource cancellation;
    std::mutex lock;
    std::condition_variable done;
    bool completed = false;
    bool canceled = false;
    std::exception_ptr error;
};

} // namespace detail

LongRunningTask LongRunningTask::Run(Work work) {
    if (!work) throw ArgumentNullException("LongRunningTask.Run: work is empty");
    LongRunningTask task;
    task.m_State = std::make_shared<detail::LongRunningTaskState>();
    // The thread holds its own reference to the state and none to the handle, so the handle can be
    // moved while the function runs.
    task.m_Thread = std::thread([state = task.m_State, work = std::move(work)]() mutable {
        std::exception_ptr error;
        bool canceled = false;
        try {
            work(state->cancellation.Token());
        } catch (const OperationCanceledException&) {
            canceled = true; // a cancelled task is not a failed one
        } catch (...) {
            error = std::current_exception();
        }
        // Release what the function captured before waiters are woken.
        work = nullptr;
        {
            // All three are set under one lock, so whoever sees completed also sees the final
            // outcome.
            std::lock_guard<std::mutex> guard(state->lock);
            state->completed = true;
            state->canceled = canceled;
            state->error = error;
        }
        state->done.notify_all();
    });
    return task;
}

LongRunningTask::~LongRunningTask() { Stop(); }

LongRunningTask& LongRunningTask::operator=(LongRunningTask&& other) noexcept {
    if (this != &other) {
        // Must come first: assigning to a std::thread that is still joinable terminates the
        // process.
        Stop();
        m_State = std::move(other.m_State);
        m_Thread = std::move(other.m_Thread);
    }
    return *this;
}

void LongRunningTask::Stop() noexcept {
    // A finished function's leftover token callbacks are not run.
    if (m_State && !IsCompleted()) m_State->cancellation.Cancel();
    if (m_Thread.joinable()) {
        // Destroyed by its own function: it cannot join itself, and the shared
        // state keeps everything it touches alive until it returns.
        if (m_Thread.get_id() == std::this_thread::get_id()) {
            m_Thread.detach();
        } else {
            m_Thread.join();
        }
    }
    m_State.reset();
}

// Such a wait would never end, because completed is set only after the function returns.
void LongRunningTask::ThrowIfOwnThread() const {
    if (m_Thread.joinable() && m_Thread.get_id() == std::this_thread::get_id()) {
        throw InvalidOperationException("LongRunningTask.Wait: called from the task's own thread");
    }
}

void LongRunningTask::Wait() const {
    if (!m_State) return;
    ThrowIfOwnThread();
    std::unique_lock<std::mutex> guard(m_State->lock);
    // The predicate covers a task that finished earlier and spurious wakeups. A stored error is
    // not rethrown here.
    m_State->done.wait(guard, [this] { return m_State->completed; });
}

bool LongRunningTask::Wait(std::chrono::milliseconds timeout) const {
    if (!m_State) return true;
    ThrowIfOwnThread();
    std::unique_lock<std::mutex> guard(m_State->lock);
    // False means the time ran out: with 50 ms for a 200 ms function, the function simply keeps
    // running.
    return m_State->done.wait_for(guard, timeout, [this] { return m_State->completed; });
}

bool LongRunningTask::IsCompleted() const {
    if (!m_State) return true;
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->completed;
}

bool LongRunningTask::IsFaulted() const {
    if (!m_State) return false;
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->completed && m_State->error;
}

bool LongRunningTask::IsCanceled() const {
    if (!m_State) return false;
    std::lock_guard<std::mutex> guard(m_State->lock);
    // Stays false after a mere request; the function must end by throwing
    // OperationCanceledException.
    return m_State->canceled;
}

std::exception_ptr LongRunningTask::Exception() const {
    if (!m_State) return nullptr;
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->error;
}

void LongRunningTask::Cancel() {
    if (m_State) m_State->cancellation.Cancel();
}

CancellationToken LongRunningTask::Token() const {
    return m_State ? m_State->cancellation.Token() : CancellationToken::None();
}

} // namespace System::Threading

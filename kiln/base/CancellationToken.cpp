/*
 * Carries a one-time cancel signal from a source to tokens that poll it, wait for it or register
 * callbacks. Source and tokens share one CancellationState; a registration holds it weakly and so
 * does not keep it alive. Cancel sets the flag and takes the callbacks under the lock, then wakes
 * the waiters and runs the callbacks on its own thread. A token without a state can never be
 * cancelled.
 */
#include "kiln/base/CancellationToken.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace System::Threading {

namespace detail {

// The lock guards the callbacks, nextId and the change of requested, which only goes from false to
// true. The flag is atomic so that polling needs no lock.
struct CancellationState {
    std::mutex lock;
    std::condition_variable cancelled;
    std::atomic<bool> requested{false};
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
    uint64_t nextId = 1;
};

} // namespace detail

namespace {

// An exception is logged and goes no further, so one failing callback does not stop the rest.
void RunCallback(const std::function<void()>& callback) {
    try {
        callback();
    } catch (...) {
        KilnEngine::Debug::LogException(std::current_exception());
    }
}

} // namespace

// True means the callback was removed and will not run. False can also mean that Cancel has
// already taken it, and it may still be running, as nothing here waits for it.
bool CancellationTokenRegistration::Unregister() {
    auto state = m_State.lock();
    if (!state) return false;
    std::lock_guard<std::mutex> guard(state->lock);
    auto& callbacks = state->callbacks;
    auto it = std::find_if(callbacks.begin(), callbacks.end(), [this](const auto& c) { return c.first == m_Id; });
    if (it == callbacks.end()) return false;
    callbacks.erase(it);
    m_State.reset();
    return true;
}

bool CancellationToken::IsCancellationRequested() const {
    return m_State && m_State->requested.load(std::memory_order_acquire);
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException("The operation was canceled.");
}

CancellationTokenRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!callback) throw ArgumentNullException("CancellationToken.Register: callback is empty");
    if (!m_State) return {}; // can never run
    {
        std::lock_guard<std::mutex> guard(m_State->lock);
        // Checked under the lock Cancel holds while it sets the flag and takes the list, so a
        // callback is either queued in time or run below, never lost or run twice.
        if (!m_State->requested.load(std::memory_order_relaxed)) {
            uint64_t id = m_State->nextId++;
            m_State->callbacks.emplace_back(id, std::move(callback));
            return CancellationTokenRegistration(m_State, id);
        }
    }
    // Already cancelled: the callback runs on the registering thread before Register returns,
    // without the lock.
    RunCallback(callback);
    return {};
}

bool CancellationToken::WaitCancelled(std::chrono::milliseconds timeout) const {
    if (timeout < std::chrono::milliseconds::zero()) timeout = std::chrono::milliseconds::zero();
    if (!m_State) {
        std::this_thread::sleep_for(timeout);
        return false;
    }
    std::unique_lock<std::mutex> guard(m_State->lock);
    // The predicate absorbs spurious wakeups and returns true at once if cancellation came first;
    // a zero timeout is just a check.
    return m_State->cancelled.wait_for(guard, timeout,
                                       [this] { return m_State->requested.load(std::memory_order_relaxed); });
}

CancellationTokenSource::CancellationTokenSource() : m_State(std::make_shared<detail::CancellationState>()) {}

void CancellationTokenSource::Cancel() {
    std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
    {
        std::lock_guard<std::mutex> guard(m_State->lock);
        // A repeated Cancel returns here, possibly before the first call's callbacks have
        // finished.
        if (m_State->requested.load(std::memory_order_relaxed)) return;
        m_State->requested.store(true, std::memory_order_release);
        // The callbacks taken here run newest first: ids 1, 2, 3 run as 3, 2, 1.
        callbacks.swap(m_State->callbacks);
    }
    m_State->cancelled.notify_all();
    // Outside the lock: a callback may register, cancel or wait itself.
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) RunCallback(it->second);
}

bool CancellationTokenSource::IsCancellationRequested() const {
    return m_State->requested.load(std::memory_order_acquire);
}

} // namespace System::Threading

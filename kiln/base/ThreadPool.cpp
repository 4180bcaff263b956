/*
 * Runs queued functions on a fixed set of threads sharing one queue. QueueUserWorkItem adds an
 * item under m_Lock and wakes a worker; WorkerLoop takes it out under the same lock but runs it
 * unlocked, so an item may itself use the pool. Shutdown sets m_Stopping and joins, and workers
 * leave only when the queue is empty.
 */
#include "kiln/base/ThreadPool.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <memory>
#include <string>

namespace System::Threading {

namespace {

std::mutex s_DefaultLock;

// Built on first use, so it is torn down at exit before the log it may still
// write to (which is initialised earlier).
std::unique_ptr<ThreadPool>& DefaultSlot() {
    // Callers hold s_DefaultLock while they use the returned reference.
    static std::unique_ptr<ThreadPool> s_Default;
    return s_Default;
}

} // namespace

ThreadPool::ThreadPool() : ThreadPool(DefaultWorkerCount()) {}

ThreadPool::ThreadPool(size_t workerCount) {
    if (workerCount == 0 || workerCount > MaxWorkers) {
        throw ArgumentOutOfRangeException("ThreadPool: worker count " + std::to_string(workerCount) +
                                          " is outside 1.." + std::to_string(MaxWorkers));
    }
    m_Workers.reserve(workerCount);
    // With the space reserved, recording the id of a thread that has already started cannot fail
    // on allocation.
    m_WorkerIds.reserve(workerCount);
    try {
        for (size_t i = 0; i < workerCount; ++i) {
            m_Workers.emplace_back([this] { WorkerLoop(); });
            m_WorkerIds.push_back(m_Workers.back().get_id());
        }
    } catch (...) {
        // Thread creation failed part way: stop the ones that did start.
        Shutdown();
        // The destructor does not run after a constructor throws, and destroying a joinable
        // std::thread terminates the process, so the threads are joined before this.
        throw;
    }
}

ThreadPool::~ThreadPool() { Shutdown(); }

size_t ThreadPool::DefaultWorkerCount() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 2.
    return std::clamp<size_t>(std::thread::hardware_concurrency(), MinDefaultWorkers, MaxWorkers);
}

bool ThreadPool::QueueUserWorkItem(std::function<void()> work) {
    if (!work) throw ArgumentNullException("ThreadPool.QueueUserWorkItem: work item is empty");
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Checked under the lock that guards the push, so no item can slip in after the workers
        // have drained the queue and left.
        if (m_Stopping) return false;
        m_Queue.push_back(std::move(work));
    }
    m_WorkAvailable.notify_one();
    return true;
}

size_t ThreadPool::PendingCount() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Queue.size();
}

bool ThreadPool::IsWorkerThread() const {
    auto self = std::this_thread::get_id();
    return std::find(m_WorkerIds.begin(), m_WorkerIds.end(), self) != m_WorkerIds.end();
}

void ThreadPool::Shutdown() {
    if (IsWorkerThread()) throw InvalidOperationException("ThreadPool.Shutdown: called from one of its own workers");
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Set under the lock so a worker about to sleep cannot miss the wake-up.
        m_Stopping = true;
    }
    m_WorkAvailable.notify_all();
    // A separate lock, since the workers still need m_Lock to drain. A second caller waits here,
    // then finds nothing joinable.
    std::lock_guard<std::mutex> join(m_JoinLock);
    for (auto& worker : m_Workers) {
        if (worker.joinable()) worker.join();
    }
}

void ThreadPool::WorkerLoop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> guard(m_Lock);
            m_WorkAvailable.wait(guard, [this] { return m_Stopping || !m_Queue.empty(); });
            if (m_Queue.empty()) return; // stopping, and everything queued has run
            work = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        try {
            work();
        } catch (...) {
            // An exception leaving the thread function would terminate the process.
            KilnEngine::Debug::LogException(std::current_exception());
        }
    }
}

ThreadPool& ThreadPool::Default() {
    std::lock_guard<std::mutex> guard(s_DefaultLock);
    auto& slot = DefaultSlot();
    // Built under the lock, so simultaneous first callers share one pool.
    if (!slot) slot = std::make_unique<ThreadPool>();
    return *slot;
}

void ThreadPool::ResetDefaultForTests() {
    std::unique_ptr<ThreadPool> old;
    {
        std::lock_guard<std::mutex> guard(s_DefaultLock);
        old = std::move(DefaultSlot());
    }
    // Destroyed outside the lock: draining items may call Default() themselves.
}

} // namespace System::Threading

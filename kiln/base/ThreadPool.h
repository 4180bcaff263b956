#pragma once
// A fixed pool of worker threads for short background jobs (decoding,
// hashing, file writes). Long loops belong on a LongRunningTask instead, so
// they cannot starve the pool.
//
// Work items run in queue order on whichever worker is free. An exception a
// work item throws is logged through KilnEngine::Debug::LogException and the
// worker carries on. Shutdown (and the destructor) stop accepting new items,
// finish every item already queued, then join all workers.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace System::Threading {

class ThreadPool {
public:
    static constexpr size_t MinDefaultWorkers = 2;
    static constexpr size_t MaxWorkers = 256;

    // DefaultWorkerCount() workers.
    ThreadPool();
    // 1..MaxWorkers workers, else ArgumentOutOfRangeException.
    explicit ThreadPool(size_t workerCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // False once shutdown has begun (also for items queued by running items
    // during the drain). An empty function is an ArgumentNullException.
    bool QueueUserWorkItem(std::function<void()> work);

    // Idempotent and safe from several threads; InvalidOperationException when
    // called from one of this pool's own workers (it would join itself).
    void Shutdown();

    size_t WorkerCount() const { return m_WorkerIds.size(); }
    // Items queued but not yet started.
    size_t PendingCount() const;
    bool IsWorkerThread() const;

    // Hardware concurrency, at least MinDefaultWorkers.
    static size_t DefaultWorkerCount();

    // Process-wide pool, created on first use.
    static ThreadPool& Default();
    // Shuts the default pool down (draining it) so the next Default() builds a
    // fresh one. Only while no other thread is using the default pool.
    static void ResetDefaultForTests();

private:
    void WorkerLoop();

    mutable std::mutex m_Lock;
    std::condition_variable m_WorkAvailable;
    std::deque<std::function<void()>> m_Queue;
    bool m_Stopping = false;

    std::mutex m_JoinLock;
    std::vector<std::thread> m_Workers;
    // Fixed after construction, so workers can read it while others are joined.
    std::vector<std::thread::id> m_WorkerIds;
};

} // namespace System::Threading

#pragma once
// RecvQueue: the first-in first-out queue of received records between the
// transport's thread (and the main thread's own Recv) and the per-frame
// delivery. Producers add one record or a whole cut chunk under one lock;
// the main thread takes everything queued in one swap. Its vectors keep
// their capacity, so a queue at its working depth moves records without
// allocating. Any thread may add; one thread takes.

#include "client/gameserver/ReceivedData.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Manager {

class RecvQueue {
public:
    using Records = std::vector<std::unique_ptr<ReceivedData>>;
    // Room every vector that trades places with the queue's starts with:
    // more than a lending transport has out in steady traffic (a read of
    // many small gzip frames can add more; the vector grows then).
    static constexpr size_t kReservedRecords = 256;

    RecvQueue() { m_Records.reserve(kReservedRecords); }

    void Enqueue(std::unique_ptr<ReceivedData> data) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Records.push_back(std::move(data));
        m_Count.store(m_Records.size(), std::memory_order_release);
    }
    // Appends the batch in its order and leaves it empty (capacity kept).
    void EnqueueAll(Records& batch) {
        if (batch.empty()) return;
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Records.empty()) {
            m_Records.swap(batch);
        } else {
            for (auto& data : batch) m_Records.push_back(std::move(data));
            batch.clear();
        }
        m_Count.store(m_Records.size(), std::memory_order_release);
    }
    // Moves everything queued into `out`, which must be empty; returns the count.
    size_t TakeAll(Records& out) {
        // An empty queue is told without the lock, so a taker polling every
        // frame never holds up the producers.
        if (m_Count.load(std::memory_order_acquire) == 0) return 0;
        std::lock_guard<std::mutex> guard(m_Lock);
        out.swap(m_Records);
        m_Count.store(0, std::memory_order_relaxed);
        return out.size();
    }
    // A snapshot.
    size_t Count() const noexcept { return m_Count.load(std::memory_order_relaxed); }

private:
    std::mutex m_Lock;
    Records m_Records;
    std::atomic<size_t> m_Count{0};
};

} // namespace Manager

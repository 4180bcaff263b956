#pragma once
// Unbounded FIFO that any number of threads may enqueue to and dequeue from;
// mostly used to hand results from workers to the main thread.
//
// A short mutex-guarded section over a ring buffer: producers hold the lock
// only to move one item in, and the ring only grows (doubling), so a queue
// that has reached its working size enqueues and drains without allocating.
// Items from one producer come out in the order that producer enqueued them.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace System::Threading {

template <class T>
class ConcurrentQueue {
public:
    static constexpr size_t InitialCapacity = 16;

    ConcurrentQueue() = default;
    ConcurrentQueue(const ConcurrentQueue&) = delete;
    ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

    void Enqueue(T item) {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Size == m_Slots.size()) Grow();
        m_Slots[(m_Head + m_Size) % m_Slots.size()].emplace(std::move(item));
        ++m_Size;
        m_Count.store(m_Size, std::memory_order_relaxed);
    }

    bool TryDequeue(T& out) {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Size == 0) return false;
        auto& slot = m_Slots[m_Head];
        out = std::move(*slot);
        slot.reset();
        m_Head = (m_Head + 1) % m_Slots.size();
        --m_Size;
        m_Count.store(m_Size, std::memory_order_relaxed);
        return true;
    }

    // Moves everything queued right now onto the end of out, in order; one
    // lock for the whole batch. Reusing out keeps the drain allocation-free.
    size_t TryDequeueAll(std::vector<T>& out) {
        std::lock_guard<std::mutex> guard(m_Lock);
        size_t taken = m_Size;
        out.reserve(out.size() + taken);
        for (; m_Size > 0; --m_Size) {
            auto& slot = m_Slots[m_Head];
            out.push_back(std::move(*slot));
            slot.reset();
            m_Head = (m_Head + 1) % m_Slots.size();
        }
        m_Head = 0;
        m_Count.store(0, std::memory_order_relaxed);
        return taken;
    }

    // Snapshot only: other threads may change it right after.
    size_t Count() const { return m_Count.load(std::memory_order_relaxed); }
    bool IsEmpty() const { return Count() == 0; }

    void Clear() {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (auto& slot : m_Slots) slot.reset();
        m_Head = 0;
        m_Size = 0;
        m_Count.store(0, std::memory_order_relaxed);
    }

private:
    void Grow() {
        std::vector<std::optional<T>> larger(m_Slots.empty() ? InitialCapacity : m_Slots.size() * 2);
        for (size_t i = 0; i < m_Size; ++i) larger[i] = std::move(m_Slots[(m_Head + i) % m_Slots.size()]);
        m_Slots = std::move(larger);
        m_Head = 0;
    }

    std::mutex m_Lock;
    std::vector<std::optional<T>> m_Slots;
    size_t m_Head = 0;
    size_t m_Size = 0;
    std::atomic<size_t> m_Count{0};
};

} // namespace System::Threading

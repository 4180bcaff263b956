#pragma once
// The finalisation queue: registry slots whose handles died while valid,
// fed from any thread, drained by the state's collection step on the main
// thread. Closed when the state goes away (lua_close frees every slot).

#include <atomic>
#include <mutex>
#include <vector>

namespace LuaInterface::detail {

class RefReleaseQueue {
public:
    void Push(int reference) {
        std::lock_guard lock(m_Mutex);
        if (!m_Closed.load(std::memory_order_relaxed)) m_Pending.push_back(reference);
    }
    std::vector<int> Take() {
        std::lock_guard lock(m_Mutex);
        std::vector<int> taken;
        taken.swap(m_Pending);
        return taken;
    }
    void Close() {
        std::lock_guard lock(m_Mutex);
        m_Closed.store(true, std::memory_order_release);
        m_Pending.clear();
    }
    // Read on every call through a handle: no lock.
    bool IsClosed() const noexcept { return m_Closed.load(std::memory_order_acquire); }
    size_t PendingCount() const {
        std::lock_guard lock(m_Mutex);
        return m_Pending.size();
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<int> m_Pending;
    std::atomic<bool> m_Closed{false};
};

} // namespace LuaInterface::detail

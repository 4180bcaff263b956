#pragma once
// The finalisation queue: registry slots whose handles died while valid,
// fed from any thread, drained by the state's collection step on the main
// thread. Closed when the state goes away (lua_close frees every slot).

#include <mutex>
#include <vector>

namespace LuaInterface::detail {

class RefReleaseQueue {
public:
    void Push(int reference) {
        std::lock_guard lock(m_Mutex);
        if (!m_Closed) m_Pending.push_back(reference);
    }
    std::vector<int> Take() {
        std::lock_guard lock(m_Mutex);
        std::vector<int> taken;
        taken.swap(m_Pending);
        return taken;
    }
    void Close() {
        std::lock_guard lock(m_Mutex);
        m_Closed = true;
        m_Pending.clear();
    }
    bool IsClosed() const {
        std::lock_guard lock(m_Mutex);
        return m_Closed;
    }
    size_t PendingCount() const {
        std::lock_guard lock(m_Mutex);
        return m_Pending.size();
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<int> m_Pending;
    bool m_Closed = false;
};

} // namespace LuaInterface::detail

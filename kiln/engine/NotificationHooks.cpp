/*
 * Keeps the callbacks in registration order behind one mutex and calls them with that mutex
 * released, so a hook can call back into the list without deadlocking. A hook added during
 * InvokeAll first runs on the next call, and one removed meanwhile still runs if the snapshot
 * holds it.
 */
#include "kiln/engine/NotificationHooks.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include <algorithm>

namespace KilnEngine {

int64_t NotificationHooks::Add(std::function<void()> hook) {
    if (!hook) throw System::ArgumentNullException(m_Owner + ", hook is null");
    std::lock_guard<std::mutex> lock(m_Lock);
    int64_t id = m_NextId++;
    m_Entries.push_back({id, std::make_shared<const std::function<void()>>(std::move(hook))});
    return id;
}

bool NotificationHooks::Remove(int64_t id) {
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == m_Entries.end()) return false;
    m_Entries.erase(it);
    return true;
}

void NotificationHooks::Clear() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Entries.clear();
}

size_t NotificationHooks::Count() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.size();
}

size_t NotificationHooks::InvokeAll() const {
    // Copying an Entry copies only its shared_ptr, so the callable stays alive here even if Remove
    // erases it mid-run.
    std::vector<Entry> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        snapshot = m_Entries;
    }
    for (const auto& entry : snapshot) {
        try {
            (*entry.hook)();
        } catch (...) {
            Debug::LogError(m_Owner + ", hook failed:" + System::DescribeException(std::current_exception()));
        }
    }
    return snapshot.size();
}

} // namespace KilnEngine

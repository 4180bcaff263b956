#pragma once
// An id-keyed list of no-argument callbacks that engine services run on
// request (GC.Collect, Resources.UnloadUnusedAssets). Any thread may add or
// remove; InvokeAll runs over a snapshot, so a hook may remove itself, and a
// throwing hook is logged without stopping the others.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KilnEngine {

class NotificationHooks {
public:
    // `owner` prefixes the log line of a failing hook ("GC.Collect").
    explicit NotificationHooks(std::string owner) : m_Owner(std::move(owner)) {}

    // Null hooks are refused with System::ArgumentNullException.
    int64_t Add(std::function<void()> hook);
    bool Remove(int64_t id);
    void Clear();
    size_t Count() const;
    // Returns the number of hooks run.
    size_t InvokeAll() const;

private:
    struct Entry {
        int64_t id;
        std::shared_ptr<const std::function<void()>> hook;
    };
    std::string m_Owner;
    mutable std::mutex m_Lock;
    std::vector<Entry> m_Entries;
    int64_t m_NextId = 1;
};

} // namespace KilnEngine

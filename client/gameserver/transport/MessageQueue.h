#pragma once
// Networking::MessageQueue: first-in first-out list of owned records for a
// transport's send side. A ring that only grows, so a connection that has
// reached its working depth queues and sends without allocating. Not
// thread-safe: the owner's lock guards it.

#include "client/gameserver/IMessageData.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Networking {

class MessageQueue {
public:
    static constexpr size_t kInitialCapacity = 16;

    bool Empty() const noexcept { return m_Count == 0; }
    size_t Count() const noexcept { return m_Count; }

    void Push(std::unique_ptr<IMessageData> data) {
        if (m_Count == m_Slots.size()) Grow();
        m_Slots[(m_Head + m_Count) % m_Slots.size()] = std::move(data);
        ++m_Count;
    }

    // The oldest record; only valid while not Empty().
    IMessageData& Front() { return *m_Slots[m_Head]; }

    std::unique_ptr<IMessageData> Pop() {
        std::unique_ptr<IMessageData> data = std::move(m_Slots[m_Head]);
        m_Head = (m_Head + 1) % m_Slots.size();
        if (--m_Count == 0) m_Head = 0;
        return data;
    }

    // Drops every record without its Complete.
    void Clear() {
        for (auto& slot : m_Slots) slot.reset();
        m_Head = 0;
        m_Count = 0;
    }

private:
    void Grow() {
        std::vector<std::unique_ptr<IMessageData>> larger(m_Slots.empty() ? kInitialCapacity : m_Slots.size() * 2);
        for (size_t i = 0; i < m_Count; ++i) larger[i] = std::move(m_Slots[(m_Head + i) % m_Slots.size()]);
        m_Slots = std::move(larger);
        m_Head = 0;
    }

    std::vector<std::unique_ptr<IMessageData>> m_Slots;
    size_t m_Head = 0;
    size_t m_Count = 0;
};

} // namespace Networking

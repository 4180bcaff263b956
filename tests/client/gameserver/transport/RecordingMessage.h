#pragma once
// A record for transport tests: a record whose Complete puts it
// into a thread-safe "returned" list, and a counter of records destroyed
// without coming back, so a test sees exactly which records a transport
// completed, dropped or still holds.

#include "client/gameserver/PooledMessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace TransportTests {

class RecordingMessage final : public Manager::PooledMessage {
public:
    RecordingMessage(std::vector<uint8_t> bytes, std::atomic<int>* destroyed)
        : PooledMessage(0), m_Destroyed(destroyed) {
        set_Size(static_cast<int32_t>(bytes.size()));
        set_Buffer(std::move(bytes));
    }
    ~RecordingMessage() override {
        if (m_Destroyed) m_Destroyed->fetch_add(1);
    }

    // Which record this is, for order checks.
    int Id = 0;

private:
    std::atomic<int>* m_Destroyed;
};

// Makes records and takes them back through Complete.
class MessageFactory {
public:
    std::unique_ptr<Networking::IMessageData> Make(std::vector<uint8_t> bytes) {
        auto record = std::make_unique<RecordingMessage>(std::move(bytes), &m_Destroyed);
        record->Id = m_NextId++;
        record->set_Complete([this](std::unique_ptr<Networking::IMessageData> data) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Completed.push_back(static_cast<RecordingMessage*>(data.get())->Id);
            m_Returned.push_back(std::move(data));
            m_Changed.notify_all();
        });
        return record;
    }

    // Ids in the order their Complete ran.
    std::vector<int> Completed() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Completed;
    }
    bool WaitForCompleted(size_t count, int timeoutMillis = 5000) {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                  [&] { return m_Completed.size() >= count; });
    }
    // Records destroyed without Complete (the returned ones are still alive).
    int DroppedCount() const { return m_Destroyed.load(); }

private:
    // Declared before the records it counts, so it outlives them.
    std::atomic<int> m_Destroyed{0};
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<int> m_Completed;
    std::vector<std::unique_ptr<Networking::IMessageData>> m_Returned;
    int m_NextId = 0;
};

// A pattern that shows misplaced or repeated bytes: byte i of record `seed` is (seed * 31 + i) mod 251.
inline std::vector<uint8_t> Pattern(size_t size, int seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((static_cast<size_t>(seed) * 31 + i) % 251);
    return bytes;
}

} // namespace TransportTests

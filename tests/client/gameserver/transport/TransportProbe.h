/*
 * Turns callbacks that arrive on other threads into state a test can wait for. TransportProbe and
 * LogRecorder work alike: the callback appends under a lock and notifies, a waiter sleeps until
 * its predicate holds or time runs out, and getters return copies taken under the lock. Neither
 * clears what it has collected, so the counts to wait for are totals since construction. Callbacks
 * and log handler hold the object's address, so the object must outlive whatever can still call
 * them. Eventually covers states that nothing notifies about, by polling.
 */
#pragma once
// Records what a transport reports through its two callbacks (from any
// thread) and lets a test wait for it with a bound. Also a log recorder and
// a port nobody listens on, shared by the transport tests.

#include "client/gameserver/transport/ConnectStatus.h"
#include "client/gameserver/transport/ISocketClient.h"
#include "kiln/engine/Debug.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace TransportTests {

// An upper bound, not a delay: a wait ends as soon as its condition holds. Checks that something
// does not happen pass a shorter bound, as they use up all of it.
constexpr int kWaitMillis = 5000;

class TransportProbe {
public:
    Networking::ISocketClient::ConnectCallback OnConnect() {
        return [this](Networking::ConnectStatus status) {
            std::lock_guard<std::mutex> lock(m_Lock);
            // The status and its thread id are added under one lock, so equal indexes in the two
            // lists belong to the same report.
            m_Statuses.push_back(status);
            m_StatusThreads.push_back(std::this_thread::get_id());
            m_Changed.notify_all();
        };
    }
    Networking::ISocketClient::ReceiveCallback OnReceive() {
        return [this](const uint8_t* bytes, int count) {
            // Thrown before anything is stored, so the bytes don't show up in Received and no
            // waiter is woken.
            if (m_ThrowOnReceive) throw std::runtime_error("receive callback failed");
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Received.insert(m_Received.end(), bytes, bytes + count);
            m_Chunks.push_back(count);
            m_Changed.notify_all();
        };
    }

    std::vector<Networking::ConnectStatus> Statuses() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Statuses;
    }
    std::vector<std::thread::id> StatusThreads() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_StatusThreads;
    }
    // The predicate is tested before the first sleep, so statuses reported before this call count
    // too.
    bool WaitForStatuses(size_t count, int timeoutMillis = kWaitMillis) {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                  [&] { return m_Statuses.size() >= count; });
    }
    std::vector<uint8_t> Received() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Received;
    }
    // One entry for each callback call that didn't throw; together they add up to the size of
    // Received.
    std::vector<int> Chunks() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Chunks;
    }
    bool WaitForReceived(size_t count, int timeoutMillis = kWaitMillis) {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                  [&] { return m_Received.size() >= count; });
    }
    void ThrowOnReceive(bool value) { m_ThrowOnReceive = value; }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<Networking::ConnectStatus> m_Statuses;
    std::vector<std::thread::id> m_StatusThreads;
    std::vector<uint8_t> m_Received;
    std::vector<int> m_Chunks;
    // Atomic because the test's thread sets it while the receive callback reads it outside the
    // lock.
    std::atomic<bool> m_ThrowOnReceive{false};
};

// Collects log lines of one type while alive.
class LogRecorder {
public:
    explicit LogRecorder(KilnEngine::LogType type) : m_Type(type) {
        // Registered in the constructor's body, when the lock and the list already exist, since a
        // line may arrive at once from another thread.
        m_Id = KilnEngine::Debug::AddLogHandler(
            [this](const std::string& condition, const std::string&, KilnEngine::LogType logType) {
                if (logType != m_Type) return;
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Lines.push_back(condition);
                m_Changed.notify_all();
            });
    }
    ~LogRecorder() { KilnEngine::Debug::RemoveLogHandler(m_Id); }
    // A copy would carry the same handler id, and its destructor would remove the handler of the
    // original.
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Lines;
    }
    // Whether a line starting with `prefix` arrived (waits up to the bound).
    bool WaitForLineStarting(const std::string& prefix, int timeoutMillis = kWaitMillis) {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] {
            // All lines are scanned at each wake-up, including those that came before the call.
            // rfind with position 0 can match only at the start of a line.
            for (const auto& line : m_Lines)
                if (line.rfind(prefix, 0) == 0) return true;
            return false;
        });
    }

private:
    KilnEngine::LogType m_Type;
    int64_t m_Id = 0;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Lines;
};

// A loopback port that was just free: connecting to it is refused.
inline uint16_t ClosedPort() {
    boost::asio::io_context io;
    // Port 0 lets the system pick a free port. The acceptor closes when the function returns, so
    // the number has to be read while it is still open.
    boost::asio::ip::tcp::acceptor acceptor(
        io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

// Polls `condition` until it holds or the bound passes (for states with no event to wait on).
template <class F>
bool Eventually(F condition, int timeoutMillis = kWaitMillis) {
    // Real time, so a test that installs a FakeClock can still use this function.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    // The condition is tested before the deadline, so it runs at least once even with a timeout of
    // 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace TransportTests

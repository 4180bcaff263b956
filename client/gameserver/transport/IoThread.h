#pragma once
// Networking::IoThread: the one thread that runs a transport's I/O context.
// Started by the transport's first Connect (Ensure) and joined by Stop or
// the destructor, so no completion runs once the transport is gone. A work
// guard keeps it waiting while there is nothing to do; a handler failure
// that slips out is logged with the owner's name and the thread runs on.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <optional>
#include <string>
#include <thread>

namespace Networking {

class IoThread {
public:
    // The I/O context's default: any number of threads may run it.
    static constexpr int kAnyThreads = BOOST_ASIO_CONCURRENCY_HINT_DEFAULT;
    // Only this thread runs the context, which lets it queue its own
    // completions without a lock.
    static constexpr int kThisThreadOnly = 1;

    IoThread(std::string owner, int concurrencyHint);
    ~IoThread();

    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    boost::asio::io_context& Context() noexcept { return m_Io; }
    // Starts the thread unless it runs; the caller keeps calls apart.
    void Ensure();
    // Lets what is queued so far run for up to `graceMillis` (0: not at
    // all), then stops the context and joins the thread; handlers still
    // queued wait for the next Ensure. Nothing when the thread never started.
    void Stop(int graceMillis = 0);

private:
    boost::asio::io_context m_Io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_Work;
    std::thread m_Thread;
    std::string m_Owner;
};

} // namespace Networking

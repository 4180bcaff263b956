/*
 * Keeps one thread inside the I/O context's run loop between Ensure and Stop, and the pair can be
 * repeated. Stop has to come from another thread, since a thread can not join itself.
 */
#include "client/gameserver/transport/IoThread.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include <boost/asio/post.hpp>

#include <chrono>
#include <future>
#include <memory>

namespace Networking {

IoThread::IoThread(std::string owner, int concurrencyHint) : m_Io(concurrencyHint), m_Owner(std::move(owner)) {}

IoThread::~IoThread() { Stop(); }

void IoThread::Ensure() {
    if (m_Thread.joinable()) return;
    // Made before the thread starts: without work, run() would return at once and leave a finished
    // but still joinable thread, which Ensure takes for a running one.
    m_Work.emplace(m_Io.get_executor());
    m_Thread = std::thread([this] {
        for (;;) {
            try {
                m_Io.run();
                return;
            } catch (...) {
                // Handlers catch their own failures; this keeps the thread alive if one slips.
                KilnEngine::Debug::LogError(m_Owner + " I/O thread: " +
                                            System::DescribeException(std::current_exception()));
            }
        }
    });
}

void IoThread::Stop(int graceMillis) {
    if (!m_Thread.joinable()) return;
    if (graceMillis > 0) {
        // Shared with the posted handler because the wait may time out first; the handler can then
        // run after a later Ensure.
        auto finished = std::make_shared<std::promise<void>>();
        std::future<void> idle = finished->get_future();
        boost::asio::post(m_Io, [finished] { finished->set_value(); });
        idle.wait_for(std::chrono::milliseconds(graceMillis));
    }
    m_Work.reset();
    m_Io.stop();
    m_Thread.join();
    // Ready for another Ensure.
    m_Io.restart();
}

} // namespace Networking

/*
 * Runs a TCP connection on one I/O thread, with connect, send and receive as chains of Asio
 * completions under one recursive lock, so callbacks may call back into the client. Connect starts
 * an attempt; OnConnect reports it and begins the read chain, where CallRecv and OnRecv follow
 * each other. Send queues a record, and CallSend packs queued records into one buffer and is
 * called again from OnSend until nothing is left. Stop raises a generation number that each
 * completion compares with its own, so a late one from an earlier socket does nothing.
 */
#include "client/gameserver/transport/SocketClient.h"

#include "client/report/CallStack.h"
#include "client/report/ReportManager.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/net/Dns.h"
#include "kiln/engine/Debug.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Networking {

namespace {

constexpr int kMaxPort = std::numeric_limits<uint16_t>::max();

std::string WithStack(const std::string& prefix, const std::string& message) {
    return prefix + message + "\n" + Manager::CallStack::Current();
}

} // namespace

SocketClient::SocketClient(ConnectCallback onConnect, ReceiveCallback onReceive)
    : m_OnConnectCall(std::move(onConnect)),
      m_OnRecvCall(std::move(onReceive)),
      m_SendBuffer(BUFFER_LENGTH),
      m_RecvBuffer(BUFFER_LENGTH),
      m_ResumeTimer(m_IoThread.Context()) {}

SocketClient::~SocketClient() {
    // Close lets go of the lock before the join: a completion still running needs m_Locker to
    // finish, so joining while holding it would deadlock.
    Close();
    m_IoThread.Stop();
}

void SocketClient::Close() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    Stop();
}

void SocketClient::Connect(const std::string& host, int port, int /*timeoutMillis*/) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Locker);
        Stop();
        m_Status = ConnectStatus::CONNECTING;
    }
    try {
        // Checked before the cast to 16 bits, where 65536 would wrap to 0.
        if (port < 0 || port > kMaxPort)
            throw System::ArgumentOutOfRangeException(System::Format("port {0} is outside 0..65535", port));
        // Resolving can block, so it runs without the lock and other threads can use the client
        // meanwhile. Of the addresses found, the first is tried.
        System::Net::DnsAnswer answer = System::Net::Dns::Resolve(host, System::Net::AddressFamily::Any);
        if (!answer.ok) throw System::IOException("could not resolve '" + host + "': " + answer.error);
        if (answer.addresses.empty()) throw System::IOException("no address for '" + host + "'");
        const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(answer.addresses.front()),
                                                      static_cast<uint16_t>(port));

        std::lock_guard<std::recursive_mutex> lock(m_Locker);
        m_IoThread.Ensure();
        auto socket = std::make_unique<Socket>(m_IoThread.Context());
        // An IPv6 end point on a system without IPv6 fails here and reports FAILED.
        socket->open(endpoint.protocol());
        boost::system::error_code ignored;
        socket->set_option(boost::asio::ip::tcp::no_delay(true), ignored);
        // Stop above raised the number too, so one Connect may take it from 4 to 6; the completion
        // carries 6 and is ignored once another Stop makes it 7.
        const uint64_t generation = ++m_Generation;
        m_Socket = std::move(socket);
        m_Socket->async_connect(endpoint, [this, generation](const boost::system::error_code& error) {
            OnConnect(generation, error);
        });
    } catch (const std::exception& error) {
        FailConnect(WithStack(kConnectException, error.what()));
    }
}

// A connect that could not start: reported on the calling thread, without the lock.
void SocketClient::FailConnect(const std::string& catchLog) {
    Manager::ReportManager::DoCatchLog(catchLog);
    ConnectStatus noted;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Locker);
        // Read before Stop sets NONE, or the test below would fail and the caller would not hear
        // of the failure. A Close during the attempt leaves NONE here, and then nothing is
        // reported.
        noted = m_Status;
        Stop();
    }
    if (noted == ConnectStatus::CONNECTING && m_OnConnectCall) m_OnConnectCall(ConnectStatus::FAILED);
}

void SocketClient::OnConnect(uint64_t generation, const boost::system::error_code& error) {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    if (!m_Socket || generation != m_Generation) return;
    // Kept for SetConnectResult, since both outcomes below overwrite m_Status before the report.
    const ConnectStatus noted = m_Status;
    if (error) {
        Manager::ReportManager::DoCatchLog(System::Format(kBeginConnectException, error.message()));
        Stop();
        if (noted == ConnectStatus::CONNECTING) SetConnectResult(ConnectStatus::FAILED, noted);
        return;
    }
    m_SocketConnected = true;
    // Stop leaves the send state as it was, so the remains of the last connection go here; an
    // m_Sending still true from a write cut short would block CallSend for good. This must precede
    // the connect callback, so that records sent from inside it stay queued.
    m_SendSize = 0;
    m_Sending = false;
    m_SendQueue.Clear();
    m_LargeRecord.reset();
    m_LargeOffset = 0;
    m_Status = ConnectStatus::CONNECTED;
    // Reads made straight from a completion must not block the I/O thread.
    boost::system::error_code ignored;
    m_Socket->non_blocking(true, ignored);
    SetConnectResult(ConnectStatus::CONNECTED, noted);
    // The callback may have closed or restarted the connection; CallRecv compares the generation
    // before it reads.
    CallRecv(generation);
}

void SocketClient::SetConnectResult(ConnectStatus status, ConnectStatus lastStatus) {
    if (lastStatus != ConnectStatus::CONNECTING || !m_OnConnectCall) return;
    // A throwing callback is logged and goes no further, so the connection stays up and OnConnect
    // still starts receiving.
    try {
        m_OnConnectCall(status);
    } catch (...) {
        KilnEngine::Debug::LogError("SocketClient.SetConnectResult, Exception:" +
                                    System::DescribeException(std::current_exception()));
    }
}

bool SocketClient::Connected() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    return m_Socket && m_SocketConnected;
}

ConnectStatus SocketClient::Status() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    return m_Status;
}

void SocketClient::Reconnect() { throw System::NotImplementedException(kReconnectNotImplemented); }

void SocketClient::Send(std::unique_ptr<IMessageData> data) {
    // Without a connection the record is dropped here and its Complete is not called. Otherwise it
    // is queued, and if a write is in flight CallSend leaves it there for OnSend to pick up.
    if (!data || !Connected()) return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Locker);
        m_SendQueue.Push(std::move(data));
    }
    CallSend();
}

// Caller holds the lock (or is the connect path, which takes it).
void SocketClient::Stop() {
    m_Status = ConnectStatus::NONE;
    // Closing the socket below makes its pending operations finish with an error. Without a new
    // number, those completions could stop a connection made later.
    ++m_Generation;
    const bool wasConnected = m_SocketConnected;
    m_SocketConnected = false;
    // The cancelled wait still runs its handler, whose CallRecv finds the generation changed and
    // returns.
    if (m_RecvHeld) {
        m_RecvHeld = false;
        m_ResumeTimer.cancel();
    }
    if (!m_Socket) return;
    std::unique_ptr<Socket> socket = std::move(m_Socket);
    boost::system::error_code error;
    if (wasConnected) socket->shutdown(Socket::shutdown_both, error);
    // Not connected (already gone): shutdown's complaint says nothing new.
    if (error == boost::asio::error::not_connected) error.clear();
    boost::system::error_code closeError;
    socket->close(closeError);
    // The shutdown's error wins over the close's, so at most one warning is logged.
    if (!error) error = closeError;
    if (error) KilnEngine::Debug::LogWarning(System::Format(kCloseException, error.message()));
}

void SocketClient::CallSend() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    // One write at a time: the buffer has to stay unchanged until the write in flight completes,
    // so it is filled and shifted between writes.
    if (!m_Socket || !m_SocketConnected || m_Sending) return;
    FillSendBuffer();
    if (m_SendSize <= 0) return;
    m_Sending = true;
    const uint64_t generation = m_Generation;
    try {
        m_Socket->async_write_some(boost::asio::buffer(m_SendBuffer.data(), static_cast<size_t>(m_SendSize)),
                                   [this, generation](const boost::system::error_code& error, size_t sent) {
                                       OnSend(generation, error, sent);
                                   });
    } catch (const std::exception& error) {
        // A send that can't start would leave m_Sending set for good: stop as a failed send does.
        KilnEngine::Debug::LogError(std::string("SocketClient.CallSend, Exception:") + error.what());
        Stop();
    }
}

// Copies queued records into the send buffer, oldest first, while they fit.
// A record larger than the whole buffer is copied in buffer-sized pieces
// over several sends; the records behind it follow right after its last piece.
void SocketClient::FillSendBuffer() {
    // Were the buffer 1000 bytes with 900 filled and a 2500-byte record next, this fill would take
    // 100 bytes of it and, after full writes, the next ones 1000, 1000 and 400, leaving 600 for
    // the records behind.
    for (;;) {
        if (m_LargeRecord) {
            const int space = BUFFER_LENGTH - m_SendSize;
            if (space <= 0) return;
            const int count = std::min(m_LargeRecord->Size() - m_LargeOffset, space);
            std::memcpy(m_SendBuffer.data() + m_SendSize, m_LargeRecord->Buffer().data() + m_LargeOffset,
                        static_cast<size_t>(count));
            m_SendSize += count;
            m_LargeOffset += count;
            if (m_LargeOffset < m_LargeRecord->Size()) return;
            m_LargeOffset = 0;
            CompleteMessage(std::move(m_LargeRecord));
            continue;
        }
        if (m_SendQueue.Empty()) return;
        IMessageData& next = m_SendQueue.Front();
        // A record that fails the check is logged, completed and skipped before any byte is
        // copied, so it does not hold up those behind it.
        if (!HasValidSize(next)) {
            std::unique_ptr<IMessageData> bad = m_SendQueue.Pop();
            KilnEngine::Debug::LogError(System::Format(kBadRecord, bad->Size(), bad->Buffer().size()));
            CompleteMessage(std::move(bad));
            continue;
        }
        if (next.Size() > BUFFER_LENGTH) {
            m_LargeRecord = m_SendQueue.Pop();
            m_LargeOffset = 0;
            continue;
        }
        // A record that fits an empty buffer is not split; it waits at the front until the writes
        // have made room, which also keeps the order.
        if (m_SendSize + next.Size() > BUFFER_LENGTH) return;
        std::unique_ptr<IMessageData> record = m_SendQueue.Pop();
        std::memcpy(m_SendBuffer.data() + m_SendSize, record->Buffer().data(), static_cast<size_t>(record->Size()));
        m_SendSize += record->Size();
        CompleteMessage(std::move(record));
    }
}

void SocketClient::OnSend(uint64_t generation, const boost::system::error_code& error, size_t sent) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Locker);
        if (!m_Socket || !m_SocketConnected || generation != m_Generation) return;
        if (error) {
            Stop();
            return;
        }
        if (sent == 0) {
            Manager::ReportManager::DoCatchLog(kZeroSend);
            Stop();
            return;
        }
        m_Sending = false;
        const int count = static_cast<int>(std::min(sent, static_cast<size_t>(m_SendSize)));
        // A write may take part of the buffer: with 100 bytes waiting and 60 sent, the last 40
        // move to the front and the next fill appends at 40. The two ranges can overlap, hence
        // memmove.
        if (count < m_SendSize) {
            std::memmove(m_SendBuffer.data(), m_SendBuffer.data() + count, static_cast<size_t>(m_SendSize - count));
            m_SendSize -= count;
        } else {
            m_SendSize = 0;
        }
    }
    CallSend();
}

// The caller holds the lock. False means that reading is held and the resume timer armed, so the
// caller must return without starting a read, or two read chains would run. Lent room has to stay
// valid until the read into it completes.
bool SocketClient::PrepareRead(uint64_t generation) {
    uint8_t* into = m_RecvBuffer.data();
    size_t room = m_RecvBuffer.size();
    if (m_RecvSource) {
        const std::span<uint8_t> lent = m_RecvSource();
        if (lent.empty()) {
            HoldReceive(generation);
            return false;
        }
        into = lent.data();
        room = std::min(lent.size(), static_cast<size_t>(BUFFER_LENGTH));
    }
    m_ReadInto = into;
    m_ReadRoom = room;
    return true;
}

void SocketClient::CallRecv(uint64_t generation) {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    // A Connect between the last receive and now owns the socket: its own completion starts receiving.
    if (!m_Socket || generation != m_Generation) return;
    try {
        if (!PrepareRead(generation)) return;
        m_Socket->async_read_some(boost::asio::buffer(m_ReadInto, m_ReadRoom),
                                  [this, generation](const boost::system::error_code& error, size_t received) {
                                      OnRecv(generation, error, received);
                                  });
    } catch (const std::exception& error) {
        // No receive pending on a socket that still looks connected would go unnoticed: stop.
        KilnEngine::Debug::LogError(std::string("SocketClient.CallRecv, Exception:") + error.what());
        Stop();
    }
}

void SocketClient::HoldReceive(uint64_t generation) {
    m_RecvHeld = true;
    // The timer is a wake-up signal, not a delay: with its expiry at the end of time, the wait
    // ends through cancel(). The handler therefore ignores the error code and leaves it to
    // CallRecv to tell by the generation whether to read on.
    m_ResumeTimer.expires_at(boost::asio::steady_timer::time_point::max());
    // Armed on the I/O thread, so the wait reuses that thread's handler memory.
    m_ResumeTimer.async_wait([this, generation](const boost::system::error_code&) { CallRecv(generation); });
}

bool SocketClient::SetReceiveBufferSource(ReceiveBufferSource source) {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    // PrepareRead calls the source with m_Locker held, so it must not wait for a thread that needs
    // this client.
    m_RecvSource = std::move(source);
    return true;
}

void SocketClient::ResumeReceive() {
    std::lock_guard<std::recursive_mutex> lock(m_Locker);
    if (!m_RecvHeld) return;
    // Cleared before the cancel, so a second call does nothing. Reading goes on in the timer's
    // handler on the I/O thread, not on the calling thread.
    m_RecvHeld = false;
    m_ResumeTimer.cancel();
}

void SocketClient::OnRecv(uint64_t generation, boost::system::error_code error, size_t received) {
    // Bytes already waiting in the socket are read at once, up to
    // kReadsPerTurn reads, instead of each through a new asynchronous read
    // (which polls the reactor in between); sends and timers wait at most
    // that long for the I/O thread.
    for (int reads = 1;; ++reads) {
        // Taken anew for each read, so a thread waiting to send or close can get in between two
        // reads; the checks are repeated for the same reason.
        std::lock_guard<std::recursive_mutex> lock(m_Locker);
        if (!m_Socket || !m_SocketConnected || generation != m_Generation) return;
        // A peer close arrives as end-of-file: stop as for any failure.
        if (error || received == 0) {
            Stop();
            return;
        }
        try {
            if (m_OnRecvCall) m_OnRecvCall(m_ReadInto, static_cast<int>(received));
        } catch (...) {
            KilnEngine::Debug::LogError("SocketClient.OnRecv, Exception:" +
                                        System::DescribeException(std::current_exception()));
            Stop();
            return;
        }
        // Were kReadsPerTurn 4, the asynchronous read and three direct ones would be delivered
        // before CallRecv starts a new asynchronous read and lets other handlers run.
        if (reads == kReadsPerTurn) break;
        // The callback may have stopped the connection.
        if (!m_Socket || generation != m_Generation) return;
        try {
            if (!PrepareRead(generation)) return;
            // A failure or end-of-file reported here is handled at the top of the next round,
            // which stops the connection as for a failed asynchronous read.
            received = m_Socket->read_some(boost::asio::buffer(m_ReadInto, m_ReadRoom), error);
        } catch (const std::exception& failure) {
            KilnEngine::Debug::LogError(std::string("SocketClient.OnRecv, Exception:") + failure.what());
            Stop();
            return;
        }
        // The socket is drained for now; CallRecv asks for room again and waits for the next
        // bytes.
        if (error == boost::asio::error::would_block || error == boost::asio::error::try_again) break;
    }
    CallRecv(generation);
}

} // namespace Networking

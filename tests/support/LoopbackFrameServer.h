#pragma once
// LoopbackFrameServer: a tiny scripted server on 127.0.0.1 for tests of the
// game server transports and connection. It speaks plain TCP or WebSocket
// (binary messages, Boost.Beast), accepts any number of connections on a
// port the system picks, records everything it receives and writes exactly
// what the test tells it to, in the pieces the test chooses.
//
//   KilnTests::LoopbackFrameServer server(KilnTests::LoopbackFrameServer::Protocol::Tcp);
//   server.Start();                       // server.Port(), server.Url() for WebSocket
//   ... client connects ...
//   server.WaitForConnections(1);
//   server.Write({0, 0, 0, 9, 0, 0, 1, 0, 0});          // one write / one binary message
//   server.WritePieces(bytes, {3, 5});                   // 3 bytes, 5 bytes, then the rest
//   server.WaitForReceived(16);                          // bytes from the client
//   server.Received(); server.ReceivedMessages();        // all bytes / per read or message
//   server.Drop();                                       // close without a WebSocket close
//
// Connections are numbered from 0 in accept order; -1 means the newest.
// Stall: SetStallHandshake(true) leaves new WebSocket connections without an
// answer to their upgrade (connect time-outs); SetReading(false) stops
// reading so the client's sends back up in the kernel (true resumes).
// ReleaseHandshake(n) answers a stalled upgrade after all (late opens).
// CloseCode/CloseReason give the client's WebSocket close frame, once seen.
// SetDataHandler runs on the server's thread for every chunk (TCP) or
// message (WebSocket) received; it may call Write/Drop (they queue there).
// Write and the others return once the bytes are handed to the kernel when
// called from a test thread. Waits are bounded (kWaitMillis by default) and
// return false on time-out, so a broken client fails a test instead of
// hanging it. Stop (or the destructor) closes everything and joins.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace KilnTests {

class LoopbackFrameServer {
public:
    enum class Protocol { Tcp, WebSocket };

    static constexpr int kWaitMillis = 5000;
    static constexpr int kPiecePauseMillis = 20;
    static constexpr size_t kReadChunk = 65536;

    using DataHandler =
        std::function<void(LoopbackFrameServer& server, int connection, const uint8_t* data, size_t size)>;

    explicit LoopbackFrameServer(Protocol protocol = Protocol::Tcp) : m_Protocol(protocol) {}
    ~LoopbackFrameServer() { Stop(); }

    LoopbackFrameServer(const LoopbackFrameServer&) = delete;
    LoopbackFrameServer& operator=(const LoopbackFrameServer&) = delete;

    void Start() {
        using boost::asio::ip::tcp;
        m_Acceptor.emplace(m_Io);
        tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
        m_Acceptor->open(endpoint.protocol());
        m_Acceptor->set_option(tcp::acceptor::reuse_address(true));
        m_Acceptor->bind(endpoint);
        m_Acceptor->listen();
        m_Port = m_Acceptor->local_endpoint().port();
        m_Work.emplace(m_Io.get_executor());
        m_Thread = std::thread([this] { m_Io.run(); });
        boost::asio::post(m_Io, [this] { Accept(); });
    }

    void Stop() {
        if (!m_Thread.joinable()) return;
        RunOnServer([this] {
            boost::system::error_code ignored;
            if (m_Acceptor) m_Acceptor->close(ignored);
            for (auto& connection : m_Connections) CloseSocket(*connection);
        });
        m_Work.reset();
        m_Io.stop();
        m_Thread.join();
        m_Connections.clear();
        m_Acceptor.reset();
    }

    uint16_t Port() const { return m_Port; }
    std::string Url(const std::string& path = "/") const {
        return "ws://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    // --- behaviour ---
    void SetStallHandshake(bool stall) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_StallHandshake = stall;
    }
    void SetReading(bool reading) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Reading = reading;
        }
        if (reading) {
            RunOnServer([this] {
                for (auto& connection : m_Connections)
                    if (connection->readParked) {
                        connection->readParked = false;
                        Read(connection);
                    }
            });
        }
    }
    void SetDataHandler(DataHandler handler) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Handler = std::move(handler);
    }

    // --- connections ---
    int ConnectionCount() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return static_cast<int>(m_Records.size());
    }
    bool WaitForConnections(int count, int timeoutMillis = kWaitMillis) const {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                  [&] { return static_cast<int>(m_Records.size()) >= count; });
    }
    // The WebSocket upgrade was answered (always true for TCP once accepted).
    bool WaitForHandshake(int connection = -1, int timeoutMillis = kWaitMillis) const {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] {
            const Record* record = FindRecord(connection);
            return record && record->open;
        });
    }
    // The client closed its side (or the connection failed).
    bool WaitForPeerClose(int connection = -1, int timeoutMillis = kWaitMillis) const {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] {
            const Record* record = FindRecord(connection);
            return record && record->peerClosed;
        });
    }
    bool PeerClosed(int connection = -1) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        const Record* record = FindRecord(connection);
        return record && record->peerClosed;
    }

    int CloseCode(int connection = -1) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        const Record* record = FindRecord(connection);
        return record ? record->closeCode : -1;
    }
    std::string CloseReason(int connection = -1) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        const Record* record = FindRecord(connection);
        return record ? record->closeReason : std::string{};
    }
    // Answers the upgrade of a connection accepted while stalled.
    void ReleaseHandshake(int connection = -1) {
        RunOnServer([this, connection] {
            auto target = Find(connection);
            if (target && target->ws && !target->handshakeDone && !target->closed) AcceptUpgrade(target);
        });
    }

    // --- scripted writes ---
    void Write(std::vector<uint8_t> bytes, int connection = -1) {
        RunOnServer([this, connection, data = std::move(bytes)]() mutable { QueueWrite(connection, std::move(data)); },
                    /*waitForWrites=*/true);
    }
    // Each piece is its own write (WebSocket: its own binary message); bytes
    // left after the listed sizes go last. A short pause between pieces
    // makes the client see them as separate reads.
    void WritePieces(const std::vector<uint8_t>& bytes, const std::vector<size_t>& pieceSizes, int connection = -1,
                     int pauseMillis = kPiecePauseMillis) {
        size_t offset = 0;
        std::vector<std::vector<uint8_t>> pieces;
        for (size_t size : pieceSizes) {
            size = std::min(size, bytes.size() - offset);
            pieces.emplace_back(bytes.begin() + offset, bytes.begin() + offset + size);
            offset += size;
        }
        if (offset < bytes.size()) pieces.emplace_back(bytes.begin() + offset, bytes.end());
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0 && pauseMillis > 0 && !OnServerThread())
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
            Write(std::move(pieces[i]), connection);
        }
    }
    // Closes the connection at once (no WebSocket close handshake).
    void Drop(int connection = -1) {
        RunOnServer([this, connection] {
            if (auto target = Find(connection)) CloseSocket(*target);
        });
    }
    // A WebSocket normal close from the server side.
    void CloseWebSocket(int connection = -1, uint16_t code = 1000) {
        RunOnServer([this, connection, code] {
            auto target = Find(connection);
            if (!target || !target->ws || !target->handshakeDone) return;
            target->ws->async_close(boost::beast::websocket::close_reason(code),
                                    [target](const boost::system::error_code&) {});
        });
    }

    // --- what arrived ---
    std::vector<uint8_t> Received(int connection = -1) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        const Record* record = FindRecord(connection);
        return record ? record->bytes : std::vector<uint8_t>{};
    }
    // TCP: one entry per read; WebSocket: one per message.
    std::vector<std::vector<uint8_t>> ReceivedMessages(int connection = -1) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        const Record* record = FindRecord(connection);
        return record ? record->messages : std::vector<std::vector<uint8_t>>{};
    }
    bool WaitForReceived(size_t byteCount, int connection = -1, int timeoutMillis = kWaitMillis) const {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] {
            const Record* record = FindRecord(connection);
            return record && record->bytes.size() >= byteCount;
        });
    }

private:
    using Tcp = boost::asio::ip::tcp;
    using WsStream = boost::beast::websocket::stream<Tcp::socket>;

    // What the test thread reads, under m_Lock.
    struct Record {
        bool open = false;
        bool peerClosed = false;
        // The client's close frame (WebSocket); -1 until one arrived.
        int closeCode = -1;
        std::string closeReason;
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint8_t>> messages;
    };

    // Server-thread state of one connection.
    struct Connection {
        int index = 0;
        std::optional<Tcp::socket> socket;
        std::optional<WsStream> ws;
        bool handshakeDone = false;
        bool closed = false;
        bool readParked = false;
        bool writing = false;
        std::deque<std::vector<uint8_t>> writes;
        std::vector<uint8_t> readBuffer = std::vector<uint8_t>(kReadChunk);
        boost::beast::flat_buffer message;
    };

    bool OnServerThread() { return m_Io.get_executor().running_in_this_thread(); }

    // Runs `work` on the server thread; from any other thread waits for it
    // (and, when asked, for the writes it queued to be handed to the kernel).
    void RunOnServer(std::function<void()> work, bool waitForWrites = false) {
        if (OnServerThread()) {
            work();
            return;
        }
        if (!m_Thread.joinable()) return;
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        boost::asio::post(m_Io, [this, work = std::move(work), done, waitForWrites] {
            work();
            if (waitForWrites)
                m_WriteWaiters.push_back(done);
            else
                done->set_value();
            SettleWriteWaiters();
        });
        if (finished.wait_for(std::chrono::milliseconds(kWaitMillis)) != std::future_status::ready)
            throw std::runtime_error("LoopbackFrameServer: the server thread did not answer");
    }

    void SettleWriteWaiters() {
        for (auto& connection : m_Connections)
            if (!connection->closed && (connection->writing || !connection->writes.empty()) &&
                (connection->handshakeDone || !connection->ws))
                return;
        for (auto& waiter : m_WriteWaiters) waiter->set_value();
        m_WriteWaiters.clear();
    }

    std::shared_ptr<Connection> Find(int connection) {
        if (m_Connections.empty()) return nullptr;
        if (connection < 0) return m_Connections.back();
        if (connection >= static_cast<int>(m_Connections.size())) return nullptr;
        return m_Connections[connection];
    }
    const Record* FindRecord(int connection) const {
        if (m_Records.empty()) return nullptr;
        if (connection < 0) return &m_Records.back();
        if (connection >= static_cast<int>(m_Records.size())) return nullptr;
        return &m_Records[connection];
    }

    void Accept() {
        m_Acceptor->async_accept([this](const boost::system::error_code& error, Tcp::socket socket) {
            if (error) return; // closed by Stop
            auto connection = std::make_shared<Connection>();
            boost::system::error_code ignored;
            socket.set_option(Tcp::no_delay(true), ignored);
            bool stall = false;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                connection->index = static_cast<int>(m_Records.size());
                m_Records.emplace_back();
                m_Records.back().open = m_Protocol == Protocol::Tcp;
                stall = m_StallHandshake;
            }
            if (m_Protocol == Protocol::Tcp) {
                connection->socket.emplace(std::move(socket));
                connection->handshakeDone = true;
            } else {
                connection->ws.emplace(std::move(socket));
                connection->ws->binary(true);
            }
            m_Connections.push_back(connection);
            m_Changed.notify_all();
            if (m_Protocol == Protocol::Tcp) {
                Read(connection);
            } else if (!stall) {
                AcceptUpgrade(connection);
            }
            Accept();
        });
    }

    void AcceptUpgrade(const std::shared_ptr<Connection>& connection) {
        connection->ws->async_accept([this, connection](const boost::system::error_code& acceptError) {
            if (acceptError) {
                MarkClosed(*connection);
                return;
            }
            connection->handshakeDone = true;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Records[connection->index].open = true;
            }
            m_Changed.notify_all();
            Read(connection);
            PumpWrites(connection);
        });
    }

    void Read(const std::shared_ptr<Connection>& connection) {
        if (connection->closed) return;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (!m_Reading) {
                connection->readParked = true;
                return;
            }
        }
        if (connection->socket) {
            connection->socket->async_read_some(
                boost::asio::buffer(connection->readBuffer),
                [this, connection](const boost::system::error_code& error, size_t count) {
                    if (error) {
                        MarkClosed(*connection);
                        return;
                    }
                    Deliver(*connection, connection->readBuffer.data(), count);
                    Read(connection);
                });
        } else if (connection->ws) {
            connection->ws->async_read(connection->message,
                                       [this, connection](const boost::system::error_code& error, size_t) {
                                           if (error) {
                                               if (error == boost::beast::websocket::error::closed)
                                                   NoteClose(*connection);
                                               MarkClosed(*connection);
                                               return;
                                           }
                                           auto data = connection->message.data();
                                           Deliver(*connection, static_cast<const uint8_t*>(data.data()),
                                                   data.size());
                                           connection->message.consume(connection->message.size());
                                           Read(connection);
                                       });
        }
    }

    void Deliver(const Connection& connection, const uint8_t* data, size_t count) {
        DataHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            Record& record = m_Records[connection.index];
            record.bytes.insert(record.bytes.end(), data, data + count);
            record.messages.emplace_back(data, data + count);
            handler = m_Handler;
        }
        m_Changed.notify_all();
        if (handler) handler(*this, connection.index, data, count);
    }

    void QueueWrite(int index, std::vector<uint8_t> bytes) {
        auto connection = Find(index);
        if (!connection || connection->closed) return;
        connection->writes.push_back(std::move(bytes));
        PumpWrites(connection);
    }

    void PumpWrites(const std::shared_ptr<Connection>& connection) {
        if (connection->writing || connection->writes.empty() || connection->closed || !connection->handshakeDone)
            return;
        connection->writing = true;
        auto finished = [this, connection](const boost::system::error_code& error, size_t) {
            connection->writing = false;
            connection->writes.pop_front();
            if (error) {
                connection->writes.clear();
                MarkClosed(*connection);
            }
            PumpWrites(connection);
            SettleWriteWaiters();
        };
        const std::vector<uint8_t>& next = connection->writes.front();
        if (connection->socket)
            boost::asio::async_write(*connection->socket, boost::asio::buffer(next), finished);
        else
            connection->ws->async_write(boost::asio::buffer(next), finished);
    }

    void NoteClose(const Connection& connection) {
        const boost::beast::websocket::close_reason& reason = connection.ws->reason();
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Records[connection.index].closeCode = reason.code;
        m_Records[connection.index].closeReason = std::string(reason.reason.data(), reason.reason.size());
    }

    void MarkClosed(Connection& connection) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            Record& record = m_Records[connection.index];
            record.peerClosed = true;
            record.open = false;
        }
        m_Changed.notify_all();
        SettleWriteWaiters();
    }

    void CloseSocket(Connection& connection) {
        if (connection.closed) return;
        connection.closed = true;
        boost::system::error_code ignored;
        Tcp::socket& socket = connection.socket ? *connection.socket : connection.ws->next_layer();
        socket.shutdown(Tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        connection.writes.clear();
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Records[connection.index].open = false;
        }
        m_Changed.notify_all();
        SettleWriteWaiters();
    }

    const Protocol m_Protocol;
    boost::asio::io_context m_Io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_Work;
    std::optional<Tcp::acceptor> m_Acceptor;
    std::thread m_Thread;
    uint16_t m_Port = 0;

    // Server thread only.
    std::vector<std::shared_ptr<Connection>> m_Connections;
    std::vector<std::shared_ptr<std::promise<void>>> m_WriteWaiters;

    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    std::deque<Record> m_Records;
    bool m_StallHandshake = false;
    bool m_Reading = true;
    DataHandler m_Handler;
};

} // namespace KilnTests

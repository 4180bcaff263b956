#pragma once
// GameServer: the loopback game server of the demo and the tests. It speaks
// the game's frame protocol over plain TCP and over WebSocket (binary
// messages, any path), on 127.0.0.1 only, every connection on one I/O
// thread.
//
// Client to server: int32 length (payload + 7), u8 check code, u16 opcode,
// payload. Server to client: int32 length (payload + 9), u8 check code (bit
// 0: the payload is gzip), u16 opcode, u16 error code, payload. All big-
// endian; frames may be cut anywhere and run together, on both sides.
//
// What it answers:
//   heartbeat request (HeartbeatRequest(), 1 by default)
//       one empty frame with the heartbeat reply opcode (2 by default).
//   kGzipCommand      the payload back gzipped, check code bit 0 set.
//   kSplitCommand     three echoes of the frame written as three pieces:
//                     the first kSplitHeadBytes bytes, then up to the middle
//                     of the third frame, then the rest, kPiecePauseMillis
//                     apart (WebSocket: three messages).
//   kGarbageCommand   kGarbage, bytes whose length prefix no frame can have.
//   kStallCommand     nothing more for the payload's big-endian u32
//                     milliseconds of the process clock (System::Clock; no
//                     payload or 0: ever); frames arriving meanwhile are
//                     dropped.
//   kDropCommand      closes the connection at once (no WebSocket close).
//   anything else     echoed: same check code (bit 0 cleared), opcode and
//                     payload, error code 0.
// A client frame shorter than 7 bytes or longer than kMaxFrameLength drops
// the connection.
//
// Replies wait in a queue per connection, written one at a time. While a
// connection's unsent replies reach kMaxQueuedReplyBytes, no more of its
// frames are answered and nothing more is read from it (its frames wait in
// the socket); it resumes as the writes drain. So a client that never reads
// holds at most the bound plus one reply, one read and one partial frame,
// all freed when its socket closes.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace App::DevServer {

class GameServer {
public:
    static constexpr uint16_t kDefaultHeartbeatRequest = 1;
    static constexpr uint16_t kDefaultHeartbeatReply = 2;
    static constexpr uint16_t kGzipCommand = 0xFFF1;
    static constexpr uint16_t kSplitCommand = 0xFFF2;
    static constexpr uint16_t kGarbageCommand = 0xFFF3;
    static constexpr uint16_t kStallCommand = 0xFFF4;
    static constexpr uint16_t kDropCommand = 0xFFF5;

    static constexpr int32_t kSendHeaderLength = 7;
    static constexpr int32_t kRecvHeaderLength = 9;
    static constexpr int32_t kMaxFrameLength = 16 * 1024 * 1024;
    static constexpr size_t kSplitHeadBytes = 5;
    static constexpr int kPiecePauseMillis = 20;
    static constexpr size_t kMaxQueuedReplyBytes = 1024 * 1024;
    static constexpr uint8_t kGarbage[] = {0, 0, 0, 3, 'n', 'o', 't', ' ', 'a', ' ', 'f', 'r', 'a', 'm', 'e', '!'};

    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Before Start.
    void SetHeartbeatOpcodes(uint16_t request, uint16_t reply);
    uint16_t HeartbeatRequest() const noexcept { return m_HeartbeatRequest; }
    uint16_t HeartbeatReply() const noexcept { return m_HeartbeatReply; }

    // Binds both listeners (0: the system picks a port) and starts serving.
    // Throws System::IOException naming the port and the reason; nothing
    // keeps running then. System::InvalidOperationException when running.
    void Start(uint16_t tcpPort = 0, uint16_t wsPort = 0);
    // Closes every connection and joins the thread; safe to repeat.
    void Stop();

    bool Running() const noexcept { return m_Running.load(); }
    uint16_t TcpPort() const noexcept { return m_TcpPort.load(); }
    uint16_t WsPort() const noexcept { return m_WsPort.load(); }
    // Open connections, both kinds.
    int ConnectionCount() const noexcept { return m_Connections.load(); }
    // Client frames taken so far.
    int64_t FramesReceived() const noexcept { return m_FramesReceived.load(); }
    // Reply bytes queued and not yet written, all connections; the most
    // there ever were since Start.
    int64_t QueuedReplyBytes() const noexcept { return m_QueuedReplyBytes.load(); }
    int64_t PeakQueuedReplyBytes() const noexcept { return m_PeakQueuedReplyBytes.load(); }

    // A server-to-client frame (exposed for the tests and the demo).
    static std::vector<uint8_t> MakeFrame(uint8_t chkCode, uint16_t opcode, uint16_t errCode,
                                          std::span<const uint8_t> payload);
    // One gzip member of stored (uncompressed) deflate blocks: any gunzip
    // reads it, and the server needs no compression library.
    static std::vector<uint8_t> Gzip(std::span<const uint8_t> data);

private:
    class Connection;
    friend class Connection;
    using Tcp = boost::asio::ip::tcp;

    void Accept(Tcp::acceptor& acceptor, bool websocket);
    void Forget(const std::shared_ptr<Connection>& connection);
    void Queued(size_t bytes);
    void Unqueued(size_t bytes);

    uint16_t m_HeartbeatRequest = kDefaultHeartbeatRequest;
    uint16_t m_HeartbeatReply = kDefaultHeartbeatReply;

    std::mutex m_StopLock;
    boost::asio::io_context m_Io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_Work;
    std::optional<Tcp::acceptor> m_TcpAcceptor;
    std::optional<Tcp::acceptor> m_WsAcceptor;
    // Touched on the I/O thread only (and after it joined).
    std::list<std::shared_ptr<Connection>> m_Open;
    std::thread m_Thread;

    std::atomic<bool> m_Running{false};
    std::atomic<uint16_t> m_TcpPort{0};
    std::atomic<uint16_t> m_WsPort{0};
    std::atomic<int> m_Connections{0};
    std::atomic<int64_t> m_FramesReceived{0};
    std::atomic<int64_t> m_QueuedReplyBytes{0};
    std::atomic<int64_t> m_PeakQueuedReplyBytes{0};
};

} // namespace App::DevServer

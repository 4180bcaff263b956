/*
 * Serves length-prefixed frames over loopback TCP and WebSocket, echoing most of them and
 * misbehaving on request for a few command opcodes. In each Connection, received bytes gather in
 * m_Stream, Answer cuts them into frames, Reply chooses the reaction and Queue hands the bytes to
 * a chain of single writes. Reading pauses when too many reply bytes are queued and resumes as
 * writes finish. All connection state belongs to the one I/O thread, so it has no locks; Start
 * sets everything up before that thread runs, and Stop closes the connections on it before
 * joining.
 */
#include "app/devserver/GameServer.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <future>
#include <string>

namespace App::DevServer {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kReadChunkBytes = 64 * 1024;
// Stored deflate blocks hold at most this many bytes each.
constexpr size_t kStoredBlockBytes = 65535;

// Big-endian; the caller must have four bytes. Each byte is widened before the shift, since a
// first byte of 0x80 or more would not fit a signed int when shifted by 24.
uint32_t ReadUInt32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}
uint16_t ReadUInt16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }
// Writes the lowest `bytes` bytes of value, highest first: 0x0102 with 2 gives 01 02. Frame
// headers use this order, the gzip fields below the opposite one.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The CRC-32 that gzip readers check, one table lookup per byte. The all-ones start and the final
// inversion are part of the standard, and they make the CRC of empty data 0.
uint32_t Crc32(std::span<const uint8_t> data) {
    static const std::array<uint32_t, 256> s_Table = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) crc = s_Table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

// The leading length counts the whole frame, itself included. The fields take 4 + 1 + 2 + 2 = 9
// bytes, which kRecvHeaderLength has to match, so a 3-byte payload gives a length of 12.
std::vector<uint8_t> GameServer::MakeFrame(uint8_t chkCode, uint16_t opcode, uint16_t errCode,
                                           std::span<const uint8_t> payload) {
    std::vector<uint8_t> frame;
    frame.reserve(kRecvHeaderLength + payload.size());
    PutBigEndian(frame, static_cast<uint32_t>(kRecvHeaderLength + payload.size()), 4);
    frame.push_back(chkCode);
    PutBigEndian(frame, opcode, 2);
    PutBigEndian(frame, errCode, 2);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Wraps the data in stored blocks, so the result is valid gzip but larger than the input: 70000
// bytes become blocks of 65535 and 4465, with 5 bytes of header each, plus 10 bytes in front and 8
// behind.
std::vector<uint8_t> GameServer::Gzip(std::span<const uint8_t> data) {
    // Magic, deflate, no flags, no time, no extra flags, unknown system.
    std::vector<uint8_t> out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
    size_t offset = 0;
    // Runs at least once, because even empty data needs one block marked as last.
    do {
        const size_t length = std::min(kStoredBlockBytes, data.size() - offset);
        const bool last = offset + length == data.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00 (stored), padded to the byte
        PutLittleEndian(out, static_cast<uint32_t>(length), 2);
        // The complement of the length, which readers compare with it: 4465 is 0x1171, so this is
        // 0xEE8E.
        PutLittleEndian(out, static_cast<uint32_t>(~length & 0xFFFF), 2);
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < data.size());
    PutLittleEndian(out, Crc32(data), 4);
    PutLittleEndian(out, static_cast<uint32_t>(data.size()), 4);
    return out;
}

// One client: its socket (or WebSocket over it), the bytes not yet cut into
// frames and the queue of writes, one in flight at a time. I/O thread only.
class GameServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    using WsStream = boost::beast::websocket::stream<Tcp::socket>;

    // Exactly one of m_Ws and m_Socket is filled, and the other methods choose by m_Ws. Without
    // no_delay the system could hold back small writes and merge the pieces of a split reply.
    Connection(GameServer& server, Tcp::socket socket, bool websocket)
        : m_Server(server), m_Timer(server.m_Io), m_ReadBuffer(kReadChunkBytes) {
        boost::system::error_code ignored;
        socket.set_option(Tcp::no_delay(true), ignored);
        if (websocket) m_Ws.emplace(std::move(socket));
        else m_Socket.emplace(std::move(socket));
    }

    // Kept out of the constructor because shared_from_this works only once a shared_ptr owns the
    // object. A WebSocket client must finish its handshake before the first read.
    void Begin() {
        if (!m_Ws) {
            Read();
            return;
        }
        m_Ws->binary(true);
        m_Ws->async_accept([self = shared_from_this()](const boost::system::error_code& error) {
            if (error) self->Close();
            else self->Read();
        });
    }

    // May be called repeatedly, and from inside the connection's own handlers, whose `self` keeps
    // the object alive after Forget drops the server's reference. A WebSocket is cut at the TCP
    // level, without a closing handshake.
    void Close() {
        if (m_Closed) return;
        m_Closed = true;
        boost::system::error_code ignored;
        m_Timer.cancel();
        Tcp::socket& socket = m_Ws ? m_Ws->next_layer() : *m_Socket;
        socket.shutdown(Tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        // Freed now, not when the last handler lets go; the write in flight
        // keeps only its own piece until its handler runs.
        if (m_Writing) m_Writes.erase(m_Writes.begin() + 1, m_Writes.end());
        else m_Writes.clear();
        // Gives back all queued bytes, including those of the write in flight. Its handler sees
        // m_Closed and returns before subtracting them again.
        m_Server.Unqueued(m_QueuedBytes);
        m_QueuedBytes = 0;
        // The swap releases the memory, which clear() would keep.
        std::vector<uint8_t>().swap(m_Stream);
        m_Server.Forget(shared_from_this());
    }

private:
    // Bytes of one write, and how long to wait before sending them.
    struct Piece {
        std::vector<uint8_t> bytes;
        int pauseMillis = 0;
    };

    // At most one read is pending, as each handler starts the next through ReadOn. WebSocket
    // messages and TCP chunks feed the same stream, so a frame may span several messages or share
    // one.
    void Read() {
        if (m_Closed) return;
        auto self = shared_from_this();
        if (m_Ws) {
            m_Ws->async_read(m_WsBuffer, [self](const boost::system::error_code& error, size_t) {
                if (error) return self->Close();
                const auto data = self->m_WsBuffer.cdata();
                self->Take(static_cast<const uint8_t*>(data.data()), data.size());
                self->m_WsBuffer.consume(self->m_WsBuffer.size());
                self->ReadOn();
            });
            return;
        }
        m_Socket->async_read_some(boost::asio::buffer(m_ReadBuffer),
                                  [self](const boost::system::error_code& error, size_t count) {
                                      if (error) return self->Close();
                                      self->Take(self->m_ReadBuffer.data(), count);
                                      self->ReadOn();
                                  });
    }

    // A client that doesn't read its replies is not read from either, so
    // its replies can't pile up; the writes that drain them resume it.
    bool RepliesFull() const { return m_QueuedBytes >= kMaxQueuedReplyBytes; }

    void ReadOn() {
        if (m_Closed) return;
        if (RepliesFull()) m_ReadPaused = true;
        else Read();
    }

    // Frames already in the stream are answered before new bytes are read; otherwise they would
    // wait until the client sent something more. Answering may fill the queue again, and ReadOn
    // then pauses once more.
    void ResumeIfDrained() {
        if (!m_ReadPaused || m_Closed || RepliesFull()) return;
        m_ReadPaused = false;
        Answer();
        ReadOn();
    }

    void Take(const uint8_t* bytes, size_t count) {
        m_Stream.insert(m_Stream.end(), bytes, bytes + count);
        Answer();
    }

    // Cuts whole client frames from the stream and answers each, while the
    // replies are below the bound; the rest waits in the stream.
    void Answer() {
        // Start of the first frame not yet answered; everything before it is erased in one go at
        // the end. With two 12-byte frames and 6 bytes of a third, it ends at 24 and the 6 bytes
        // stay.
        size_t at = 0;
        while (!m_Closed && !RepliesFull() && m_Stream.size() - at >= 4) {
            const uint32_t length = ReadUInt32(m_Stream.data() + at);
            // A length below the header size would wrap in the payload size computed below, and a
            // huge one would make the stream grow while waiting for it. After a bad length the
            // next frame's start is unknown, so the connection ends.
            if (length < static_cast<uint32_t>(kSendHeaderLength) || length > static_cast<uint32_t>(kMaxFrameLength))
                return Close();
            if (length > m_Stream.size() - at) break;
            const uint8_t* frame = m_Stream.data() + at;
            Reply(frame[4], ReadUInt16(frame + 5),
                   std::span<const uint8_t>(frame + kSendHeaderLength, length - kSendHeaderLength));
            // Counted once answered, so a test that sees the count sees its effect.
            m_Server.m_FramesReceived.fetch_add(1);
            at += length;
        }
        // After a close the stream is already empty, and erasing `at` bytes would run past its
        // end.
        if (!m_Closed) m_Stream.erase(m_Stream.begin(), m_Stream.begin() + static_cast<std::ptrdiff_t>(at));
    }

    static double Now() { return System::Clock::Current().MonotonicSeconds(); }

    bool Stalled() const { return m_StalledForever || Now() < m_StalledUntil; }

    // Frames that arrive during a stall are discarded, not answered later, and that includes
    // heartbeats and further commands. The heartbeat opcode is tested before the switch, so it
    // wins over a command with the same number.
    void Reply(uint8_t chkCode, uint16_t opcode, std::span<const uint8_t> payload) {
        if (Stalled()) return;
        // The low bit of the check code marks a gzip payload: the gzip reply sets it, other echoes
        // clear it, so 3 becomes 2.
        const auto plain = static_cast<uint8_t>(chkCode & ~1u);
        if (opcode == m_Server.m_HeartbeatRequest) return Queue(MakeFrame(0, m_Server.m_HeartbeatReply, 0, {}));
        switch (opcode) {
        case kGzipCommand:
            return Queue(MakeFrame(static_cast<uint8_t>(chkCode | 1u), opcode, 0, Gzip(payload)));
        // Sends three copies of the echo in three writes whose cuts ignore frame borders. With
        // 20-byte frames the second cut falls at 50, halfway through the third copy, unless the
        // head is longer. The max keeps the cuts in order; if they coincide, the middle piece is
        // empty and Queue skips it.
        case kSplitCommand: {
            const std::vector<uint8_t> one = MakeFrame(plain, opcode, 0, payload);
            std::vector<uint8_t> three;
            for (int i = 0; i < 3; ++i) three.insert(three.end(), one.begin(), one.end());
            const size_t head = std::min(kSplitHeadBytes, three.size());
            const size_t middle = std::max(head, one.size() * 2 + one.size() / 2);
            Queue({three.begin(), three.begin() + static_cast<std::ptrdiff_t>(head)});
            Queue({three.begin() + static_cast<std::ptrdiff_t>(head), three.begin() + static_cast<std::ptrdiff_t>(middle)},
                  kPiecePauseMillis);
            Queue({three.begin() + static_cast<std::ptrdiff_t>(middle), three.end()}, kPiecePauseMillis);
            return;
        }
        case kGarbageCommand:
            return Queue({std::begin(kGarbage), std::end(kGarbage)});
        case kStallCommand: {
            // 1500 stalls for 1.5 seconds. A payload under four bytes counts as 0, which stalls
            // until the connection closes.
            const uint32_t millis = payload.size() >= 4 ? ReadUInt32(payload.data()) : 0;
            if (millis == 0) m_StalledForever = true;
            else m_StalledUntil = Now() + millis / 1000.0;
            return;
        }
        case kDropCommand:
            return Close();
        default:
            return Queue(MakeFrame(plain, opcode, 0, payload));
        }
    }

    void Queue(std::vector<uint8_t> bytes, int pauseMillis = 0) {
        if (bytes.empty()) return;
        m_QueuedBytes += bytes.size();
        m_Server.Queued(bytes.size());
        m_Writes.push_back(Piece{std::move(bytes), pauseMillis});
        WriteNext();
    }

    // m_Writing is also set during a pause, so later pieces can't overtake the waiting one.
    void WriteNext() {
        if (m_Writing || m_Closed || m_Writes.empty()) return;
        m_Writing = true;
        auto self = shared_from_this();
        if (m_Writes.front().pauseMillis > 0) {
            m_Timer.expires_after(std::chrono::milliseconds(m_Writes.front().pauseMillis));
            m_Timer.async_wait([self](const boost::system::error_code& error) {
                // Close cancels the timer, but an expiry already queued can still arrive without
                // an error, hence both tests.
                if (error || self->m_Closed) return;
                self->m_Writes.front().pauseMillis = 0;
                self->WriteFront();
            });
            return;
        }
        WriteFront();
    }

    // The bytes must stay in place until the handler runs. They do, because Queue only appends to
    // the deque, which leaves references to its elements valid, and the front is popped only in
    // the handler.
    void WriteFront() {
        auto self = shared_from_this();
        auto done = [self](const boost::system::error_code& error, size_t) {
            self->m_Writing = false;
            if (error || self->m_Closed) return self->Close();
            const size_t written = self->m_Writes.front().bytes.size();
            self->m_Writes.pop_front();
            self->m_QueuedBytes -= written;
            self->m_Server.Unqueued(written);
            // Resuming may queue replies and start the next write itself; WriteNext then finds
            // m_Writing set and does nothing.
            self->ResumeIfDrained();
            self->WriteNext();
        };
        const std::vector<uint8_t>& bytes = m_Writes.front().bytes;
        if (m_Ws) m_Ws->async_write(boost::asio::buffer(bytes), done);
        else boost::asio::async_write(*m_Socket, boost::asio::buffer(bytes), done);
    }

    GameServer& m_Server;
    std::optional<Tcp::socket> m_Socket;
    std::optional<WsStream> m_Ws;
    boost::asio::steady_timer m_Timer;
    std::vector<uint8_t> m_ReadBuffer;
    boost::beast::flat_buffer m_WsBuffer;
    std::vector<uint8_t> m_Stream;
    std::deque<Piece> m_Writes;
    size_t m_QueuedBytes = 0; // of m_Writes
    bool m_ReadPaused = false;
    bool m_Writing = false;
    bool m_Closed = false;
    bool m_StalledForever = false;
    // Monotonic seconds of the process clock, so tests can move it.
    double m_StalledUntil = 0;
};

GameServer::GameServer() = default;

GameServer::~GameServer() { Stop(); }

// The I/O thread reads both opcodes without a lock, so they are fixed while it runs.
void GameServer::SetHeartbeatOpcodes(uint16_t request, uint16_t reply) {
    if (m_Running) throw System::InvalidOperationException("GameServer.SetHeartbeatOpcodes> the server is running");
    m_HeartbeatRequest = request;
    m_HeartbeatReply = reply;
}

// Both ports open or neither does. Port 0 lets the system pick a free one, and m_TcpPort and
// m_WsPort hold the ports actually bound.
void GameServer::Start(uint16_t tcpPort, uint16_t wsPort) {
    std::lock_guard<std::mutex> guard(m_StopLock);
    if (m_Running) throw System::InvalidOperationException("GameServer.Start> already running");
    const auto listen = [this](std::optional<Tcp::acceptor>& acceptor, uint16_t port, const char* what) {
        const Tcp::endpoint endpoint(boost::asio::ip::make_address(kLoopback), port);
        boost::system::error_code error;
        acceptor.emplace(m_Io);
        acceptor->open(endpoint.protocol(), error);
        if (!error) acceptor->set_option(Tcp::acceptor::reuse_address(true), error);
        if (!error) acceptor->bind(endpoint, error);
        if (!error) acceptor->listen(Tcp::socket::max_listen_connections, error);
        if (error) {
            acceptor.reset();
            throw System::IOException(std::string("GameServer.Start> ") + what + " " + kLoopback + ":" +
                                      std::to_string(port) + ": " + error.message());
        }
        return acceptor->local_endpoint().port();
    };
    try {
        m_TcpPort = listen(m_TcpAcceptor, tcpPort, "tcp");
        m_WsPort = listen(m_WsAcceptor, wsPort, "websocket");
    } catch (...) {
        m_TcpAcceptor.reset();
        m_WsAcceptor.reset();
        m_TcpPort = 0;
        m_WsPort = 0;
        throw;
    }
    m_PeakQueuedReplyBytes = 0;
    // After an earlier Stop the context stays stopped, and run() would return at once without
    // this.
    m_Io.restart();
    // Keeps run() from returning whenever no operation is pending.
    m_Work.emplace(m_Io.get_executor());
    Accept(*m_TcpAcceptor, false);
    Accept(*m_WsAcceptor, true);
    m_Running = true;
    m_Thread = std::thread([this] { m_Io.run(); });
}

// Each accept starts the next one. The handler keeps a reference to the acceptor, so Stop may
// reset it only after the thread has ended.
void GameServer::Accept(Tcp::acceptor& acceptor, bool websocket) {
    acceptor.async_accept([this, &acceptor, websocket](const boost::system::error_code& error, Tcp::socket socket) {
        if (error) {
            // An abort left over from a Stop can be delivered after the next Start, when the
            // acceptor is open again; retrying on it would add a second accept loop.
            if (acceptor.is_open() && error != boost::asio::error::operation_aborted) Accept(acceptor, websocket);
            return;
        }
        auto connection = std::make_shared<Connection>(*this, std::move(socket), websocket);
        // Listed before Begin, so a later Close finds it to remove and the count stays right.
        m_Open.push_back(connection);
        m_Connections.fetch_add(1);
        connection->Begin();
        Accept(acceptor, websocket);
    });
}

void GameServer::Queued(size_t bytes) {
    // fetch_add returns the total before the addition, so the bytes are added once more to get the
    // new one.
    const int64_t now = m_QueuedReplyBytes.fetch_add(static_cast<int64_t>(bytes)) + static_cast<int64_t>(bytes);
    // The I/O thread is the only writer, so a plain compare is enough.
    if (now > m_PeakQueuedReplyBytes.load()) m_PeakQueuedReplyBytes.store(now);
}

void GameServer::Unqueued(size_t bytes) { m_QueuedReplyBytes.fetch_sub(static_cast<int64_t>(bytes)); }

void GameServer::Forget(const std::shared_ptr<Connection>& connection) {
    const auto found = std::find(m_Open.begin(), m_Open.end(), connection);
    if (found == m_Open.end()) return;
    m_Open.erase(found);
    m_Connections.fetch_sub(1);
}

// Does nothing when not running, which lets the destructor call it freely. It must not be called
// on the I/O thread, which would then wait for itself.
void GameServer::Stop() {
    std::lock_guard<std::mutex> guard(m_StopLock);
    if (!m_Running) return;
    std::promise<void> closed;
    // Closing runs on the I/O thread because connections have no locks. The wait below comes
    // before m_Io.stop(), which could otherwise keep this task from running, and it keeps `closed`
    // alive while the task uses it.
    boost::asio::post(m_Io, [this, &closed] {
        boost::system::error_code ignored;
        m_TcpAcceptor->close(ignored);
        m_WsAcceptor->close(ignored);
        // Close() takes each one out of the list.
        const std::list<std::shared_ptr<Connection>> open = m_Open;
        for (const std::shared_ptr<Connection>& connection : open) connection->Close();
        closed.set_value();
    });
    closed.get_future().wait();
    m_Work.reset();
    m_Io.stop();
    m_Thread.join();
    // From here on the thread has ended, so the list and the acceptors can be cleared without a
    // race.
    m_Open.clear();
    m_TcpAcceptor.reset();
    m_WsAcceptor.reset();
    m_Connections = 0;
    m_Running = false;
}

} // namespace App::DevServer

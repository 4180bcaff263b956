// The loopback game server over both protocols, driven by plain blocking
// clients: echo, heartbeat, and each command; then the client's own game
// connection against it.

#include "app/devserver/GameServer.h"

#include "client/gameserver/NetworkManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/zipping/GZipCodec.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Object.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using App::DevServer::GameServer;
using Bytes = std::vector<uint8_t>;
using Tcp = boost::asio::ip::tcp;

namespace {

// Runs the game server on its own thread and talks to it over loopback sockets, with the same
// tests for TCP and WebSocket. Requests are built by ClientFrame. Client reads replies one at a
// time with blocking calls, while FloodClient pushes thousands of requests from an I/O thread to
// fill the server's reply queue. Server counters change on another thread, so tests poll them with
// WaitFor instead of reading them once. The last test replaces the hand-made clients with the real
// NetworkManager, driven by stepped frames.
constexpr int kReadTimeoutMillis = 3000;

// Builds a request: a big-endian length, one chkCode byte, a big-endian opcode, then the payload.
// The length counts the whole frame, its own four bytes included, hence the 7. For "hello" with
// opcode 300 it is 12, so the frame starts 00 00 00 0C, and the opcode is 01 2C.
Bytes ClientFrame(uint8_t chkCode, uint16_t opcode, const Bytes& payload) {
    Bytes frame;
    const auto length = static_cast<uint32_t>(payload.size() + 7);
    for (int i = 3; i >= 0; --i) frame.push_back(static_cast<uint8_t>(length >> (8 * i)));
    frame.push_back(chkCode);
    frame.push_back(static_cast<uint8_t>(opcode >> 8));
    frame.push_back(static_cast<uint8_t>(opcode));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A decoded reply. Unlike a request it carries an error code, which makes its header 9 bytes
// instead of 7.
struct Frame {
    uint8_t chkCode = 0;
    uint16_t opcode = 0;
    uint16_t errCode = 0;
    Bytes payload;
};

// A blocking client of either protocol; reads give up after the time-out.
class Client {
public:
    // Connects over TCP first in both cases; for WebSocket the connected socket is then moved into
    // the stream. From then on m_Socket is an empty shell, so later code has to go through
    // Socket() or test m_Ws.
    Client(bool websocket, uint16_t port) : m_Socket(m_Io) {
        m_Socket.connect(Tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        timeval timeout{kReadTimeoutMillis / 1000, (kReadTimeoutMillis % 1000) * 1000};
        setsockopt(m_Socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        if (websocket) {
            m_Ws.emplace(std::move(m_Socket));
            // Frames are raw bytes. A text message would have to be valid UTF-8.
            m_Ws->binary(true);
            m_Ws->handshake("127.0.0.1", "/game");
        }
    }

    // Half-close: the server reads the end of the stream.
    void ShutdownSend() {
        // The overload with an error code does not throw, so a server that has already closed its
        // end does not fail the test here.
        boost::system::error_code ignored;
        Socket().shutdown(Tcp::socket::shutdown_send, ignored);
    }

    void Send(const Bytes& bytes) {
        if (m_Ws) m_Ws->write(boost::asio::buffer(bytes));
        else boost::asio::write(m_Socket, boost::asio::buffer(bytes));
    }

    // The next read (TCP) or message (WebSocket); nullopt at the end or on a time-out.
    std::optional<Bytes> ReadSome() {
        boost::system::error_code error;
        if (m_Ws) {
            boost::beast::flat_buffer buffer;
            m_Ws->read(buffer, error);
            if (error) return std::nullopt;
            const auto data = buffer.cdata();
            // A flat_buffer keeps its content in one piece, so a single pointer range covers the
            // whole message.
            return Bytes(static_cast<const uint8_t*>(data.data()), static_cast<const uint8_t*>(data.data()) + data.size());
        }
        Bytes chunk(65536);
        const size_t count = m_Socket.read_some(boost::asio::buffer(chunk), error);
        if (error) return std::nullopt;
        // read_some returns as soon as it has any bytes, so the chunk is cut down to what arrived.
        chunk.resize(count);
        return chunk;
    }

    // Exactly `count` bytes over as many reads as it takes (counted).
    std::optional<Bytes> ReadBytes(size_t count) {
        // Takes from the bytes left by earlier calls before it reads again, so one large read can
        // serve several frames without raising the count. If the stream ends early, the bytes
        // gathered so far stay in m_Pending.
        while (m_Pending.size() < count) {
            std::optional<Bytes> chunk = ReadSome();
            if (!chunk) return std::nullopt;
            ++reads;
            m_Pending.insert(m_Pending.end(), chunk->begin(), chunk->end());
        }
        Bytes taken(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(count));
        m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(count));
        return taken;
    }

    std::optional<Frame> ReadFrame() {
        std::optional<Bytes> header = ReadBytes(9);
        if (!header) return std::nullopt;
        const uint32_t length = (uint32_t{(*header)[0]} << 24) | (uint32_t{(*header)[1]} << 16) |
                                (uint32_t{(*header)[2]} << 8) | (*header)[3];
        // The length in a reply counts its 9 header bytes as well, so a reply to "hello" says 14
        // and leaves 5 to read.
        std::optional<Bytes> payload = ReadBytes(length - 9);
        if (!payload) return std::nullopt;
        return Frame{(*header)[4], static_cast<uint16_t>(((*header)[5] << 8) | (*header)[6]),
                     static_cast<uint16_t>(((*header)[7] << 8) | (*header)[8]), *payload};
    }

    // Counts only the reads made through ReadBytes; a direct ReadSome is not included.
    int reads = 0;

private:
    Tcp::socket& Socket() { return m_Ws ? m_Ws->next_layer() : m_Socket; }

    // Declared first so that it is destroyed last: the socket and the stream both refer to it.
    boost::asio::io_context m_Io;
    Tcp::socket m_Socket;
    std::optional<boost::beast::websocket::stream<Tcp::socket>> m_Ws;
    Bytes m_Pending;
};

// Polls a condition another thread makes true; false after the time-out.
template <class Condition>
bool WaitFor(Condition done, int timeoutMillis = kReadTimeoutMillis) {
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // time-out. It runs on the calling thread over and over and should be cheap and free of side
    // effects.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// The parameter is true for WebSocket and false for TCP. Each test gets its own server, so the
// frame and connection counters start afresh.
class GameServerThreaded : public ::testing::TestWithParam<bool> {
protected:
    GameServerThreaded() { server.Start(); }
    ~GameServerThreaded() override { server.Stop(); }

    // Returned as a temporary so that it is built in place: Client holds an io_context, which can
    // be neither copied nor moved.
    Client Connect() { return Client(GetParam(), GetParam() ? server.WsPort() : server.TcpPort()); }

    GameServer server;
};

TEST_P(GameServerThreaded, EchoesFramesAndAnswersHeartbeats) {
    Client client = Connect();
    // Two frames in one write, the second cut in two.
    const Bytes both = Concat(ClientFrame(5, 300, Text("hello")), ClientFrame(3, 301, {}));
    // The frames take 12 and 7 bytes, 19 in all. The first write holds 16, which is the whole
    // first frame and just the length field of the second; the last 3 bytes bring its chkCode and
    // opcode. Over WebSocket these are two messages, so the server has to join frames across
    // message borders as well.
    client.Send(Bytes(both.begin(), both.end() - 3));
    client.Send(Bytes(both.end() - 3, both.end()));
    client.Send(ClientFrame(0, GameServer::kDefaultHeartbeatRequest, Text("ignored")));

    std::optional<Frame> echo = client.ReadFrame();
    ASSERT_TRUE(echo);
    // 5 is binary 101, and clearing bit 0 leaves 100, which is 4.
    EXPECT_EQ(echo->chkCode, 4) << "bit 0 cleared: the echo is never claimed to be gzip";
    EXPECT_EQ(echo->opcode, 300);
    EXPECT_EQ(echo->errCode, 0);
    EXPECT_EQ(echo->payload, Text("hello"));
    std::optional<Frame> empty = client.ReadFrame();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->opcode, 301);
    EXPECT_TRUE(empty->payload.empty());
    std::optional<Frame> reply = client.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->opcode, GameServer::kDefaultHeartbeatReply);
    // The request carried "ignored", so an empty payload shows that the heartbeat is answered and
    // not echoed.
    EXPECT_TRUE(reply->payload.empty());
    EXPECT_TRUE(WaitFor([&] { return server.FramesReceived() == 3; }));
}

TEST_P(GameServerThreaded, GzipCommandSendsTheCompressedPayload) {
    Client client = Connect();
    // Above 65536 bytes, so the request does not fit into one 64 KiB buffer. The pattern repeats
    // every 251 bytes, which is no divisor of such buffer sizes, so a lost or doubled block would
    // show up in the comparison.
    Bytes payload(70000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i % 251);
    client.Send(ClientFrame(2, GameServer::kGzipCommand, payload));
    std::optional<Frame> frame = client.ReadFrame();
    ASSERT_TRUE(frame);
    // The request's 2 comes back as 3: bit 0 is set to mark the payload as gzip.
    EXPECT_EQ(frame->chkCode, 3);
    EXPECT_EQ(Zipping::GZipCodec::Decompress(frame->payload), payload);
}

TEST_P(GameServerThreaded, SplitCommandWritesThreeFramesInThreePieces) {
    Client client = Connect();
    client.Send(ClientFrame(0, GameServer::kSplitCommand, Text("piece")));
    for (int i = 0; i < 3; ++i) {
        std::optional<Frame> frame = client.ReadFrame();
        ASSERT_TRUE(frame) << i;
        EXPECT_EQ(frame->opcode, GameServer::kSplitCommand);
        EXPECT_EQ(frame->payload, Text("piece"));
    }
    // The replies are 14 bytes each, 42 in all. TCP may join pieces that were written apart, so
    // only a lower bound holds there, while WebSocket keeps message borders and the count is
    // exact.
    EXPECT_GE(client.reads, 2) << "the pieces are written apart";
    if (GetParam()) {
        EXPECT_EQ(client.reads, 3) << "one message per piece";
    }
}

TEST_P(GameServerThreaded, GarbageAndDropCommands) {
    Client client = Connect();
    client.Send(ClientFrame(0, GameServer::kGarbageCommand, {}));
    // These bytes are no frame, so they are read by their count. Reading exactly that many also
    // leaves m_Pending empty for the direct ReadSome below.
    std::optional<Bytes> garbage = client.ReadBytes(sizeof(GameServer::kGarbage));
    ASSERT_TRUE(garbage);
    EXPECT_EQ(*garbage, Bytes(std::begin(GameServer::kGarbage), std::end(GameServer::kGarbage)));
    // The same connection is used, so the server must still take commands after it has sent
    // garbage.
    client.Send(ClientFrame(0, GameServer::kDropCommand, {}));
    EXPECT_FALSE(client.ReadSome()) << "the server closed the connection";
}

TEST_P(GameServerThreaded, StallDropsWhatArrivesUntilItEnds) {
    // A server of its own on a fake clock (installed before its thread starts).
    server.Stop();
    // The clock is shared by the whole process, which is why the fixture's server is stopped
    // before it is replaced.
    auto clock = std::make_shared<System::FakeClock>();
    System::Clock::Set(clock);
    GameServer timed;
    timed.Start();
    {
        Client client(GetParam(), GetParam() ? timed.WsPort() : timed.TcpPort());
        // The payload is a big-endian number of milliseconds: 1 * 256 + 44 = 300.
        client.Send(ClientFrame(0, GameServer::kStallCommand, Bytes{0, 0, 1, 44})); // 300 ms
        client.Send(ClientFrame(0, 10, Text("dropped")));
        // Dropped frames are still counted, which gives the test something to wait for. Moving the
        // clock earlier could let the stall begin at the later time, and it would then end too
        // late.
        ASSERT_TRUE(WaitFor([&] { return timed.FramesReceived() == 2; }));
        clock->AdvanceMillis(299);
        client.Send(ClientFrame(0, 11, Text("dropped too")));
        ASSERT_TRUE(WaitFor([&] { return timed.FramesReceived() == 3; }));
        // 299 + 1 reaches the 300 exactly, so the stall must be over at its end time and not only
        // after it.
        clock->AdvanceMillis(1);
        client.Send(ClientFrame(0, 12, Text("answered")));
        std::optional<Frame> answer = client.ReadFrame();
        ASSERT_TRUE(answer);
        // The first reply is for opcode 12, so 10 and 11 were thrown away and not merely held
        // until the stall ended.
        EXPECT_EQ(answer->opcode, 12);

        // Without a length it lasts: nothing comes back before the server sees the end.
        Client stalled(GetParam(), GetParam() ? timed.WsPort() : timed.TcpPort());
        stalled.Send(ClientFrame(0, GameServer::kStallCommand, {}));
        stalled.Send(ClientFrame(0, 13, Text("never answered")));
        // An hour passes on the fake clock, far beyond the 300 ms used above, to show that this
        // stall has no end time.
        clock->AdvanceSeconds(3600);
        stalled.Send(ClientFrame(0, GameServer::kDropCommand, {}));
        stalled.ShutdownSend();
        EXPECT_FALSE(stalled.ReadSome());
    }
    // The server stops before the real clock returns, so its thread never sees the clock being
    // swapped. Both clients are already gone, closed at the end of the block above.
    timed.Stop();
    System::Clock::Reset();
}

TEST_P(GameServerThreaded, FrameLengthOutOfBoundsDropsTheConnection) {
    Client client = Connect();
    // A length of 6 is less than the 7 header bytes it has to count.
    client.Send(Bytes{0, 0, 0, 6, 0, 0, 0});
    EXPECT_FALSE(client.ReadSome());
    Client other = Connect();
    // 0x7F000000 is 2130706432 bytes, positive even as a signed number, so only an upper limit can
    // refuse it. Just the header is sent; the server must not wait for the rest.
    other.Send(Bytes{0x7F, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(other.ReadSome());
}

// Sends `frames` echo requests as fast as the server takes them, on an I/O
// thread of its own, and reads the echoes only once told to. Each payload
// starts with its big-endian sequence number, so the reader checks order.
class FloodClient {
public:
    static constexpr uint16_t kOpcode = 300;
    static constexpr size_t kPayloadBytes = 1024;
    static constexpr size_t kReplyBytes = kPayloadBytes + GameServer::kRecvHeaderLength;
    // One write holds 64 frames of 1031 bytes, 65984 bytes in all.
    static constexpr int kFramesPerWrite = 64;

    // The connection and the handshake finish on the calling thread before the I/O thread starts.
    // After that the socket is used only from handlers on that thread, so it needs no lock.
    FloodClient(bool websocket, uint16_t port, int frames)
        : m_Socket(m_Io), m_Work(m_Io.get_executor()), m_Frames(frames) {
        // A small receive window, so the server's replies back up soon.
        m_Socket.open(Tcp::v4());
        const int window = 64 * 1024;
        // Set between open and connect, because TCP settles its window scaling while connecting.
        setsockopt(m_Socket.native_handle(), SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
        m_Socket.connect(Tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        if (websocket) {
            m_Ws.emplace(std::move(m_Socket));
            m_Ws->binary(true);
            m_Ws->handshake("127.0.0.1", "/game");
        }
        // Queued before the thread exists, so writing starts as soon as run() does. m_Work keeps
        // run() from returning once the writes are finished and no read has been started yet.
        boost::asio::post(m_Io, [this] { WriteNext(); });
        m_Thread = std::thread([this] { m_Io.run(); });
    }
    // Closing the socket makes pending reads and writes finish with an error, and releasing m_Work
    // then lets run() return. Without both steps the join could wait forever. The handlers use
    // this object, so the thread must end before the members go.
    ~FloodClient() {
        Close();
        m_Work.reset();
        m_Thread.join();
    }

    // To be called once: each call would start a read chain of its own, and they would share one
    // buffer.
    void StartReading() {
        boost::asio::post(m_Io, [this] { ReadNext(); });
    }
    // Closes the socket at once, whatever is unread or unsent.
    void Close() {
        // Posted because the I/O thread may be using the socket. The destructor closes again after
        // a test has done so, and the ignored error makes that harmless.
        boost::asio::post(m_Io, [this] {
            boost::system::error_code ignored;
            Socket().close(ignored);
        });
    }

    int64_t EchoesInOrder() const { return m_Echoes.load(); }
    bool OutOfOrder() const { return m_OutOfOrder.load(); }

private:
    Tcp::socket& Socket() { return m_Ws ? m_Ws->next_layer() : m_Socket; }

    // Sends the next batch and calls itself again from the completion, so one write at most is
    // under way. An error ends the chain. When the server stops reading, the completion stays away
    // and the client stops as well.
    void WriteNext() {
        if (m_Next == m_Frames) return;
        // m_Chunk is a member because an asynchronous write does not copy its data. It is refilled
        // only after the write before it has completed.
        m_Chunk.clear();
        for (int i = 0; i < kFramesPerWrite && m_Next < m_Frames; ++i, ++m_Next) {
            Bytes payload(kPayloadBytes, static_cast<uint8_t>(m_Next));
            // Puts the sequence number into the first four bytes, high byte first: 258 becomes 00
            // 00 01 02, and the rest of that payload is filled with 02.
            for (int b = 0; b < 4; ++b) payload[static_cast<size_t>(b)] = static_cast<uint8_t>(m_Next >> (8 * (3 - b)));
            const Bytes frame = ClientFrame(0, kOpcode, payload);
            m_Chunk.insert(m_Chunk.end(), frame.begin(), frame.end());
        }
        auto done = [this](const boost::system::error_code& error, size_t) {
            if (!error) WriteNext();
        };
        if (m_Ws) m_Ws->async_write(boost::asio::buffer(m_Chunk), done);
        else boost::asio::async_write(m_Socket, boost::asio::buffer(m_Chunk), done);
    }

    // Keeps one read under way at a time, each completion starting the next, until an error such
    // as a closed socket ends the chain.
    void ReadNext() {
        if (m_Ws) {
            m_Ws->async_read(m_WsBuffer, [this](const boost::system::error_code& error, size_t) {
                if (error) return;
                const auto data = m_WsBuffer.cdata();
                Take(static_cast<const uint8_t*>(data.data()), data.size());
                // Beast appends each message to the buffer, so without this the next call would
                // hand over the old bytes again.
                m_WsBuffer.consume(m_WsBuffer.size());
                ReadNext();
            });
            return;
        }
        m_Socket.async_read_some(boost::asio::buffer(m_ReadBuffer), [this](const boost::system::error_code& error, size_t count) {
            if (error) return;
            Take(m_ReadBuffer.data(), count);
            ReadNext();
        });
    }

    // Joins the new bytes to the rest of the last read and checks each complete reply. Replies
    // have a fixed size here, so no length is needed to find the next one.
    void Take(const uint8_t* bytes, size_t count) {
        m_Pending.insert(m_Pending.end(), bytes, bytes + count);
        size_t at = 0;
        while (m_Pending.size() - at >= kReplyBytes) {
            const uint8_t* frame = m_Pending.data() + at;
            const uint32_t length = (uint32_t{frame[0]} << 24) | (uint32_t{frame[1]} << 16) | (uint32_t{frame[2]} << 8) | frame[3];
            const uint16_t opcode = static_cast<uint16_t>((frame[5] << 8) | frame[6]);
            const uint8_t* seq = frame + GameServer::kRecvHeaderLength;
            const int64_t number = (int64_t{seq[0]} << 24) | (int64_t{seq[1]} << 16) | (int64_t{seq[2]} << 8) | seq[3];
            // The count of good echoes is also the number expected next. After a mismatch it stays
            // put, so the flag is never cleared and the count cannot reach its goal by chance.
            if (length != kReplyBytes || opcode != kOpcode || number != m_Echoes.load()) m_OutOfOrder = true;
            else m_Echoes.fetch_add(1);
            at += kReplyBytes;
        }
        // Removes all checked replies in one go and keeps the incomplete tail for the next read.
        m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(at));
    }

    boost::asio::io_context m_Io;
    Tcp::socket m_Socket;
    std::optional<boost::beast::websocket::stream<Tcp::socket>> m_Ws;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_Work;
    std::thread m_Thread;
    // I/O thread only.
    const int m_Frames;
    // The next sequence number to send, and so also the number of frames already put into a batch.
    int m_Next = 0;
    Bytes m_Chunk;
    Bytes m_ReadBuffer = Bytes(65536);
    boost::beast::flat_buffer m_WsBuffer;
    Bytes m_Pending;
    // Read by the test.
    std::atomic<int64_t> m_Echoes{0};
    std::atomic<bool> m_OutOfOrder{false};
};

// 24 MiB of requests: far more than the kernel's socket buffers hold on both
// sides, so the server's replies back up to its bound.
constexpr int kFloodFrames = 24 * 1024;

// Waits until the server stops taking frames: the replies at their bound and
// no frame taken for a while.
bool WaitUntilHeldBack(const GameServer& server) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // No real count is negative, so the first pass cannot match and at least two samples are
    // compared.
    int64_t taken = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        const int64_t now = server.FramesReceived();
        // Both conditions are needed: a count that stands still may only mean a slow moment, and a
        // full queue may still be followed by another frame. The samples lie at least 100 ms
        // apart.
        if (now == taken && server.QueuedReplyBytes() >= static_cast<int64_t>(GameServer::kMaxQueuedReplyBytes))
            return true;
        taken = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST_P(GameServerThreaded, AClientThatNeverReadsIsHeldBackAtTheBoundAndResumesWhenItReads) {
    FloodClient client(GetParam(), GetParam() ? server.WsPort() : server.TcpPort(), kFloodFrames);
    ASSERT_TRUE(WaitUntilHeldBack(server)) << server.QueuedReplyBytes() << " bytes queued";
    // If all frames had been taken, the queue would be growing with the input and nothing would be
    // held back.
    EXPECT_LT(server.FramesReceived(), kFloodFrames) << "the server went on reading";
    EXPECT_EQ(client.EchoesInOrder(), 0);

    client.StartReading();
    // Also ends on a wrong echo, because the count would then never arrive at its target.
    ASSERT_TRUE(WaitFor([&] { return client.EchoesInOrder() == kFloodFrames || client.OutOfOrder(); }, 60000))
        << client.EchoesInOrder() << " echoes";
    EXPECT_FALSE(client.OutOfOrder());
    EXPECT_EQ(server.FramesReceived(), kFloodFrames);
    // A new reply is made only below the bound.
    EXPECT_LT(server.PeakQueuedReplyBytes(),
              static_cast<int64_t>(GameServer::kMaxQueuedReplyBytes + FloodClient::kReplyBytes));
    // The last write's completion may run just after its bytes arrived.
    EXPECT_TRUE(WaitFor([&] { return server.QueuedReplyBytes() == 0; }));
}

TEST_P(GameServerThreaded, ClosingAClientThatNeverReadFreesItsQueuedReplies) {
    {
        FloodClient client(GetParam(), GetParam() ? server.WsPort() : server.TcpPort(), kFloodFrames);
        ASSERT_TRUE(WaitUntilHeldBack(server));
        // Closed by hand, because the destructor would only do it at the end of the block, after
        // the checks on the server.
        client.Close();
        EXPECT_TRUE(WaitFor([&] { return server.ConnectionCount() == 0; }, 10000));
        // Read once without polling, so the bytes have to be released by the time the connection
        // count drops to zero.
        EXPECT_EQ(server.QueuedReplyBytes(), 0);
    }
    // The server serves on.
    Client next = Connect();
    next.Send(ClientFrame(0, 7, Text("after")));
    std::optional<Frame> echo = next.ReadFrame();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->payload, Text("after"));
}

// The generated suffix must consist of letters, digits or underscores, and it tells the two runs
// of each test apart in the output.
INSTANTIATE_TEST_SUITE_P(Protocols, GameServerThreaded, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WebSocket" : "Tcp"; });

// Takes servers through start, refusal, stop and restart. A failed Start must leave a server that
// is not running, and a second Stop must do no harm, as the fixture's destructor relies on it in
// the stall test.
TEST(GameServerLifecycleThreaded, TakenPortFailsAndStopIsSafeToRepeat) {
    GameServer first;
    first.Start();
    EXPECT_TRUE(first.Running());
    EXPECT_NE(first.TcpPort(), 0);
    EXPECT_NE(first.WsPort(), first.TcpPort());
    EXPECT_THROW(first.Start(), System::InvalidOperationException);
    GameServer second;
    EXPECT_THROW(second.Start(first.TcpPort(), 0), System::IOException);
    EXPECT_FALSE(second.Running());
    {
        Client client(false, first.TcpPort());
        // The client's connect can return before the server has accepted. Waiting here makes sure
        // that Stop meets an open connection.
        EXPECT_TRUE(WaitFor([&] { return first.ConnectionCount() == 1; }));
        first.Stop();
        EXPECT_FALSE(client.ReadSome());
    }
    first.Stop();
    first.Start();
    EXPECT_TRUE(first.Running());
}

// The client's game connection against the server, as the sample game uses it.
TEST(GameServerWithTheClientThreaded, TheConnectionGetsItsEchoAndHeartbeatOverBothTransports) {
    for (bool websocket : {false, true}) {
        SCOPED_TRACE(websocket ? "WebSocket" : "Tcp");
        GameServer server;
        server.Start();
        KilnEngine::FrameDriver frames;
        // The manager comes from a shared builder, so both resets are needed to keep the first
        // transport's state out of the second round.
        ManagerBuilder::ResetForTests();
        KilnEngine::Application::ResetForTests();
        KilnEngine::Ref<Manager::NetworkManager> manager = ManagerBuilder::Get<Manager::NetworkManager>();
        std::vector<std::string> seen;
        Manager::OnRecvDelegate record;
        // Assigned through the base delegate, whose assignment takes a callable; the derived
        // object is what the manager expects.
        static_cast<System::Delegate<void(int32_t, uint8_t, int32_t, int32_t, Networking::ByteBufferView)>&>(record) =
            [&](int32_t state, uint8_t, int32_t opcode, int32_t, Networking::ByteBufferView payload) {
                const auto bytes = payload.Bytes();
                // The payload is only a view, so its bytes are copied into a string of the form
                // state:opcode:payload.
                seen.push_back(std::to_string(state) + ":" + std::to_string(opcode) + ":" +
                               std::string(bytes.begin(), bytes.end()));
            };
        manager->m_OnRecv = record;
        manager->set_HEARTBEAT_C_CODE(GameServer::kDefaultHeartbeatRequest);
        manager->set_HEARTBEAT_S_CODE(GameServer::kDefaultHeartbeatReply);
        if (websocket) {
            manager->set_UseSocketType(Manager::NetworkManager::SocketType::WebSocket);
            // The URL already names the port, so the separate port argument is 0.
            manager->Connect("ws://127.0.0.1:" + std::to_string(server.WsPort()) + "/game", 0, 3000);
        } else {
            manager->Connect("127.0.0.1", server.TcpPort(), 3000);
        }
        auto stepUntil = [&](size_t count) {
            // Network events reach the test through the stepped frames. The sleep gives the
            // server's thread time to answer, and 2000 rounds of 2 ms give it at least 4 seconds.
            for (int i = 0; i < 2000 && seen.size() < count; ++i) {
                frames.Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return seen.size() >= count;
        };
        ASSERT_TRUE(stepUntil(1));
        // The notice of the connection comes first, with opcode -1 and no payload. Nothing is sent
        // before it has arrived.
        ASSERT_EQ(seen[0], "0:-1:");
        manager->Send(0, 1001, Text("hello server"));
        manager->Send(0, GameServer::kDefaultHeartbeatRequest, {});
        manager->Send(0, GameServer::kGzipCommand, Text("zipped back"));
        // The connection notice and three replies make four. They share one connection, so they
        // come back in the order sent.
        ASSERT_TRUE(stepUntil(4));
        EXPECT_EQ(seen[1], "2:1001:hello server");
        EXPECT_EQ(seen[2], "2:" + std::to_string(GameServer::kDefaultHeartbeatReply) + ":");
        // The server sent this reply compressed, but the text is plain again: the client has
        // unpacked it before calling the delegate.
        EXPECT_EQ(seen[3], "2:" + std::to_string(GameServer::kGzipCommand) + ":zipped back");
        EXPECT_EQ(manager->Channel()->Heartbeat().HeartbeatTimes(), 1);
        manager->Send(0, GameServer::kGarbageCommand, {});
        for (int i = 0; i < 2000 && manager->Connected(); ++i) {
            frames.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(manager->Connected()) << "garbage closes the connection";
        // The delegate refers to seen, a local of this round, so the manager is destroyed before
        // the round ends.
        KilnEngine::Object::DestroyImmediate(manager);
        ManagerBuilder::ResetForTests();
        server.Stop();
    }
}

} // namespace

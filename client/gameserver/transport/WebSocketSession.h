#pragma once
// Networking::WebSocketSession: one WebSocket client connection (the
// platform client behind WebSocketClient) over Boost.Beast, plain or TLS.
// Every operation runs on the io_context's thread; the calls may come from
// any thread and return at once, the completions run on that thread. One
// receive and one send may be in flight at a time, and a close may be asked
// for while they are. TLS verifies the peer's certificate chain and name.
//
// State() may be read from any thread: Connecting until the upgrade is
// answered, Open, then Closing and Closed; a failed connect, receive or send
// leaves it Closed, so "open" always means the stream is usable.

#include "client/gameserver/transport/WebSocketUri.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Networking {

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
public:
    enum class State { Connecting, Open, Closing, Closed };

    // Bound on the TCP connect plus TLS handshake plus upgrade, and on the
    // close handshake; the caller's own time-out rule is separate.
    static constexpr int kHandshakeTimeoutSeconds = 30;
    // A close that has not finished by then drops the TCP connection.
    static constexpr int kCloseGraceMillis = 5000;
    static constexpr size_t kRecvBufferLength = 5120;

    using Completion = std::function<void(const boost::system::error_code& error)>;
    // Set once, so a read or write in steady state makes no function object.
    using ReadHandler = std::function<void(WebSocketSession& session, const boost::system::error_code& error, size_t count)>;
    using WriteHandler = std::function<void(WebSocketSession& session, const boost::system::error_code& error)>;

    // `tls` is required for wss:// addresses and ignored otherwise.
    WebSocketSession(boost::asio::io_context& io, WebSocketUri uri, std::shared_ptr<boost::asio::ssl::context> tls);
    ~WebSocketSession();

    WebSocketSession(const WebSocketSession&) = delete;
    WebSocketSession& operator=(const WebSocketSession&) = delete;

    State GetState() const { return m_State.load(); }
    bool IsOpen() const { return GetState() == State::Open; }
    const WebSocketUri& Uri() const { return m_Uri; }

    // Before the first ReceiveAsync/SendAsync.
    void SetHandlers(ReadHandler onRead, WriteHandler onWrite);

    // Resolve, connect, TLS handshake (wss), upgrade.
    void ConnectAsync(Completion done);
    // Reads what has arrived of the current message into this session's own
    // receive buffer (RecvBuffer()), up to its length; ends in the read handler.
    void ReceiveAsync();
    const uint8_t* RecvBuffer() const { return m_RecvBuffer.data(); }
    // The first `count` bytes of `buffer` as one whole binary message; the
    // session holds the buffer until the write handler has run.
    void SendAsync(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t count);
    // Starts the close handshake (or drops a connection still being made);
    // does not wait. Later calls do nothing.
    void CloseAsync(uint16_t code, std::string reason);

    // Whether this session has reported its connect outcome (set once).
    bool MarkReported() { return !m_Reported.exchange(true); }
    // The outcome reported was CONNECTED (not a time-out the open came after).
    void MarkConnected() { m_ReportedConnected = true; }
    bool ReportedConnected() const { return m_ReportedConnected.load(); }

private:
    struct Streams;

    void OnResolved(const boost::system::error_code& error);
    void Upgrade();
    void Fail(const boost::system::error_code& error);
    void Abort();

    boost::asio::io_context& m_Io;
    WebSocketUri m_Uri;
    std::shared_ptr<boost::asio::ssl::context> m_Tls;
    std::unique_ptr<Streams> m_Streams;
    std::atomic<State> m_State{State::Connecting};
    std::atomic<bool> m_Reported{false};
    std::atomic<bool> m_ReportedConnected{false};
    bool m_CloseStarted = false;
    Completion m_OnConnected;
    ReadHandler m_OnRead;
    WriteHandler m_OnWrite;
    std::shared_ptr<const std::vector<uint8_t>> m_SendHolding;
    std::vector<uint8_t> m_RecvBuffer;
};

} // namespace Networking

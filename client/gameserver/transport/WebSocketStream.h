#pragma once
// Networking::WebSocketStream: the Beast stream under a WebSocketSession,
// plain (ws) or TLS (wss), behind one small interface. Each kind lives in a
// unit of its own (WebSocketPlainStream.cpp, WebSocketTlsStream*.cpp): the
// Beast and OpenSSL templates are the heavy part of the build, and apart
// they compile in parallel while the session's logic compiles without them.
//
// Every call runs on the I/O context's thread. Each asynchronous operation
// ends in one call of its WebSocketStreamEvents member on that thread; the
// owner handed in is held until then, which keeps the session alive while
// the operation is in flight.

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Networking {

class WebSocketStreamEvents {
public:
    virtual void OnTcpConnected(const boost::system::error_code& error) = 0;
    virtual void OnTlsHandshake(const boost::system::error_code& error) = 0;
    virtual void OnUpgraded(const boost::system::error_code& error) = 0;
    virtual void OnRead(const boost::system::error_code& error, size_t count) = 0;
    virtual void OnWritten(const boost::system::error_code& error) = 0;
    virtual void OnClosed() = 0;

protected:
    ~WebSocketStreamEvents() = default;
};

using WebSocketStreamOwner = std::shared_ptr<WebSocketStreamEvents>;

class WebSocketStream {
public:
    static std::unique_ptr<WebSocketStream> MakePlain(boost::asio::io_context& io);
    static std::unique_ptr<WebSocketStream> MakeTls(boost::asio::io_context& io, boost::asio::ssl::context& tls);

    virtual ~WebSocketStream() = default;

    virtual bool Secure() const = 0;
    // The TCP layer's own timer (connect and TLS handshake).
    virtual void ExpiresAfter(std::chrono::seconds timeout) = 0;
    virtual void ExpiresNever() = 0;
    virtual void AsyncConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints,
                              WebSocketStreamOwner owner) = 0;
    // TLS only: SNI and the peer checks (chain and `host`), then the
    // handshake. Nothing here turns verification off.
    virtual boost::system::error_code PrepareTls(const std::string& host) = 0;
    virtual void AsyncTlsHandshake(WebSocketStreamOwner owner) = 0;
    // Binary messages, the WebSocket layer's handshake timer, no idle
    // time-out or pings, no message size bound (the connection bounds frames).
    virtual void AsyncUpgrade(const std::string& hostHeader, const std::string& target,
                              std::chrono::seconds handshakeTimeout, WebSocketStreamOwner owner) = 0;
    virtual void AsyncReadSome(boost::asio::mutable_buffer into, WebSocketStreamOwner owner) = 0;
    // The bytes as one whole binary message.
    virtual void AsyncWrite(boost::asio::const_buffer bytes, WebSocketStreamOwner owner) = 0;
    virtual void AsyncClose(uint16_t code, const std::string& reason, WebSocketStreamOwner owner) = 0;
    // Shuts the TCP connection down and closes it, when open.
    virtual void Abort() = 0;
};

} // namespace Networking

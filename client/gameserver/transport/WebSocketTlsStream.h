/*
 * Declares the encrypted stream that a session drives through the WebSocketStream interface. For a
 * connection the session calls ExpiresAfter, AsyncConnect, PrepareTls, AsyncTlsHandshake,
 * ExpiresNever and AsyncUpgrade in that order, and only then reads and writes. The members share a
 * single state, the layered stream m_Ws, and each asynchronous one reports its end to the owner
 * passed in.
 */
#pragma once
// Networking::WebSocketTlsStream: the wss:// stream, WebSocket over TLS over
// TCP. Its members are spread over WebSocketTlsStream.cpp (connecting and
// the TLS handshake), WebSocketTlsUpgrade.cpp, WebSocketTlsRead.cpp,
// WebSocketTlsWrite.cpp and WebSocketTlsClose.cpp.

#include "client/gameserver/transport/WebSocketStream.h"

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace Networking {

class WebSocketTlsStream final : public WebSocketStream {
public:
    WebSocketTlsStream(boost::asio::io_context& io, boost::asio::ssl::context& tls);
    ~WebSocketTlsStream() override;

    // True sends the session through PrepareTls and the TLS handshake before the upgrade.
    bool Secure() const override { return true; }
    void ExpiresAfter(std::chrono::seconds timeout) override;
    void ExpiresNever() override;
    void AsyncConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints,
                      WebSocketStreamOwner owner) override;
    boost::system::error_code PrepareTls(const std::string& host) override;
    void AsyncTlsHandshake(WebSocketStreamOwner owner) override;
    void AsyncUpgrade(const std::string& hostHeader, const std::string& target, std::chrono::seconds handshakeTimeout,
                      WebSocketStreamOwner owner) override;
    void AsyncReadSome(boost::asio::mutable_buffer into, WebSocketStreamOwner owner) override;
    void AsyncWrite(boost::asio::const_buffer bytes, WebSocketStreamOwner owner) override;
    void AsyncClose(uint16_t code, const std::string& reason, WebSocketStreamOwner owner) override;
    void Abort() override;

private:
    // From the outside in: WebSocket framing, TLS, TCP. next_layer() is the TLS stream, and the
    // lowest layer holds the socket and the timer.
    boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>> m_Ws;
};

} // namespace Networking

#pragma once
// Networking::WebSocketPlainStream: the ws:// stream, WebSocket over TCP.
// Its members are spread over WebSocketPlainStream.cpp (connecting and the
// upgrade) and WebSocketPlainTransfer.cpp (reads, writes and the close).

#include "client/gameserver/transport/WebSocketStream.h"

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace Networking {

class WebSocketPlainStream final : public WebSocketStream {
public:
    explicit WebSocketPlainStream(boost::asio::io_context& io);
    ~WebSocketPlainStream() override;

    bool Secure() const override { return false; }
    void ExpiresAfter(std::chrono::seconds timeout) override;
    void ExpiresNever() override;
    void AsyncConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints,
                      WebSocketStreamOwner owner) override;
    // No TLS layer: the session never asks; both report "not supported".
    boost::system::error_code PrepareTls(const std::string& host) override;
    void AsyncTlsHandshake(WebSocketStreamOwner owner) override;
    void AsyncUpgrade(const std::string& hostHeader, const std::string& target, std::chrono::seconds handshakeTimeout,
                      WebSocketStreamOwner owner) override;
    void AsyncReadSome(boost::asio::mutable_buffer into, WebSocketStreamOwner owner) override;
    void AsyncWrite(boost::asio::const_buffer bytes, WebSocketStreamOwner owner) override;
    void AsyncClose(uint16_t code, const std::string& reason, WebSocketStreamOwner owner) override;
    void Abort() override;

private:
    boost::beast::websocket::stream<boost::beast::tcp_stream> m_Ws;
};

} // namespace Networking

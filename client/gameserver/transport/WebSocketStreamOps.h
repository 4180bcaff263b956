#pragma once
// The operations of a WebSocketStream written once over any Beast WebSocket
// stream type; each stream kind calls them from its own units, so every
// operation is instantiated for its kind only in the unit that needs it.

#include "client/gameserver/transport/WebSocketStream.h"

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <utility>

namespace Networking::WebSocketStreamOps {

template <class Ws>
void Connect(Ws& ws, const boost::asio::ip::tcp::resolver::results_type& endpoints, WebSocketStreamOwner owner) {
    boost::beast::get_lowest_layer(ws).async_connect(
        endpoints, [owner = std::move(owner)](const boost::system::error_code& error,
                                              const boost::asio::ip::tcp::endpoint&) { owner->OnTcpConnected(error); });
}

template <class Ws>
void Upgrade(Ws& ws, const std::string& hostHeader, const std::string& target, std::chrono::seconds handshakeTimeout,
             WebSocketStreamOwner owner) {
    namespace websocket = boost::beast::websocket;
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = handshakeTimeout;
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    ws.set_option(timeout);
    ws.binary(true);
    // Frames are cut and bounded by the connection, not by message size here.
    ws.read_message_max(0);
    ws.async_handshake(hostHeader, target, [owner = std::move(owner)](const boost::system::error_code& error) {
        owner->OnUpgraded(error);
    });
}

template <class Ws>
void ReadSome(Ws& ws, boost::asio::mutable_buffer into, WebSocketStreamOwner owner) {
    ws.async_read_some(into, [owner = std::move(owner)](const boost::system::error_code& error, size_t count) {
        owner->OnRead(error, count);
    });
}

template <class Ws>
void Write(Ws& ws, boost::asio::const_buffer bytes, WebSocketStreamOwner owner) {
    ws.async_write(bytes, [owner = std::move(owner)](const boost::system::error_code& error, size_t) {
        owner->OnWritten(error);
    });
}

template <class Ws>
void Close(Ws& ws, uint16_t code, const std::string& reason, WebSocketStreamOwner owner) {
    namespace websocket = boost::beast::websocket;
    ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                   [owner = std::move(owner)](const boost::system::error_code&) { owner->OnClosed(); });
}

template <class Ws>
void Abort(Ws& ws) {
    boost::system::error_code ignored;
    auto& socket = boost::beast::get_lowest_layer(ws).socket();
    if (socket.is_open()) {
        socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
}

} // namespace Networking::WebSocketStreamOps

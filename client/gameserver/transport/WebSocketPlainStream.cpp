// WebSocketPlainStream: connecting and the upgrade.

#include "client/gameserver/transport/WebSocketPlainStream.h"

#include "client/gameserver/transport/WebSocketStreamOps.h"

namespace Networking {

// Defined in this unit though it belongs to the base class, so a caller gets the plain kind
// through the interface header alone.
std::unique_ptr<WebSocketStream> WebSocketStream::MakePlain(boost::asio::io_context& io) {
    return std::make_unique<WebSocketPlainStream>(io);
}

WebSocketPlainStream::WebSocketPlainStream(boost::asio::io_context& io) : m_Ws(io) {}

WebSocketPlainStream::~WebSocketPlainStream() = default;

// The WebSocket layer sits directly on the TCP stream, so next_layer() is the one that owns this
// timer. An operation still running at the deadline has its socket closed and ends with a time-out
// error.
void WebSocketPlainStream::ExpiresAfter(std::chrono::seconds timeout) { m_Ws.next_layer().expires_after(timeout); }

void WebSocketPlainStream::ExpiresNever() { m_Ws.next_layer().expires_never(); }

void WebSocketPlainStream::AsyncConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints,
                                        WebSocketStreamOwner owner) {
    WebSocketStreamOps::Connect(m_Ws, endpoints, std::move(owner));
}

boost::system::error_code WebSocketPlainStream::PrepareTls(const std::string&) {
    return boost::asio::error::operation_not_supported;
}

// Reports from inside the call itself, so the owner's OnTlsHandshake has already run when this
// returns.
void WebSocketPlainStream::AsyncTlsHandshake(WebSocketStreamOwner owner) {
    owner->OnTlsHandshake(boost::asio::error::operation_not_supported);
}

void WebSocketPlainStream::AsyncUpgrade(const std::string& hostHeader, const std::string& target,
                                        std::chrono::seconds handshakeTimeout, WebSocketStreamOwner owner) {
    WebSocketStreamOps::Upgrade(m_Ws, hostHeader, target, handshakeTimeout, std::move(owner));
}

// Operations in flight end with an error through their own handlers, which then release their
// owners.
void WebSocketPlainStream::Abort() { WebSocketStreamOps::Abort(m_Ws); }

} // namespace Networking

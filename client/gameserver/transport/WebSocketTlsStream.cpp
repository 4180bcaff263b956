// WebSocketTlsStream: connecting and the TLS handshake.

#include "client/gameserver/transport/WebSocketTlsStream.h"

#include "client/gameserver/transport/WebSocketStreamOps.h"

#include <boost/asio/ssl/host_name_verification.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace Networking {

std::unique_ptr<WebSocketStream> WebSocketStream::MakeTls(boost::asio::io_context& io, boost::asio::ssl::context& tls) {
    return std::make_unique<WebSocketTlsStream>(io, tls);
}

WebSocketTlsStream::WebSocketTlsStream(boost::asio::io_context& io, boost::asio::ssl::context& tls) : m_Ws(io, tls) {}

WebSocketTlsStream::~WebSocketTlsStream() = default;

// The timer belongs to the TCP stream two layers down, past the TLS layer, so next_layer() alone
// would not reach it.
void WebSocketTlsStream::ExpiresAfter(std::chrono::seconds timeout) {
    boost::beast::get_lowest_layer(m_Ws).expires_after(timeout);
}

void WebSocketTlsStream::ExpiresNever() { boost::beast::get_lowest_layer(m_Ws).expires_never(); }

void WebSocketTlsStream::AsyncConnect(const boost::asio::ip::tcp::resolver::results_type& endpoints,
                                      WebSocketStreamOwner owner) {
    WebSocketStreamOps::Connect(m_Ws, endpoints, std::move(owner));
}

// Must run before AsyncTlsHandshake: the server name goes out in the first handshake message, and
// the checks have to be in place when the certificate arrives. A failure to set the name returns
// the OpenSSL error, and the session then gives up without a handshake.
boost::system::error_code WebSocketTlsStream::PrepareTls(const std::string& host) {
    auto& tls = m_Ws.next_layer();
    if (!SSL_set_tlsext_host_name(tls.native_handle(), host.c_str()))
        return {static_cast<int>(::ERR_get_error()), boost::asio::error::get_ssl_category()};
    tls.set_verify_mode(boost::asio::ssl::verify_peer);
    // The callback accepts a certificate only if the chain check passed and its name matches
    // `host`, so a valid certificate for another host still fails.
    tls.set_verify_callback(boost::asio::ssl::host_name_verification(host));
    return {};
}

// Runs under the deadline set before the TCP connect. A rejected certificate arrives as the error
// given to OnTlsHandshake.
void WebSocketTlsStream::AsyncTlsHandshake(WebSocketStreamOwner owner) {
    m_Ws.next_layer().async_handshake(boost::asio::ssl::stream_base::client,
                                      [owner = std::move(owner)](const boost::system::error_code& error) {
                                          owner->OnTlsHandshake(error);
                                      });
}

// Closes the TCP socket beneath the TLS layer, so no TLS shutdown message is sent and nothing
// waits for the peer.
void WebSocketTlsStream::Abort() { WebSocketStreamOps::Abort(m_Ws); }

} // namespace Networking

#include "client/gameserver/transport/WebSocketSession.h"

#include "kiln/base/Exceptions.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <chrono>
#include <optional>

namespace Networking {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using boost::system::error_code;

namespace {

using PlainStream = websocket::stream<beast::tcp_stream>;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

template <class Stream>
void Prepare(Stream& ws) {
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(WebSocketSession::kHandshakeTimeoutSeconds);
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    ws.set_option(timeout);
    ws.binary(true);
    // Frames are cut and bounded by the connection, not by message size here.
    ws.read_message_max(0);
}

} // namespace

struct WebSocketSession::Streams {
    asio::ip::tcp::resolver resolver;
    std::optional<PlainStream> plain;
    std::optional<TlsStream> tls;
    asio::steady_timer closeTimer;

    explicit Streams(asio::io_context& io) : resolver(io), closeTimer(io) {}

    template <class F>
    void Visit(F&& f) {
        if (plain)
            f(*plain);
        else
            f(*tls);
    }
    beast::tcp_stream& Lowest() { return plain ? beast::get_lowest_layer(*plain) : beast::get_lowest_layer(*tls); }
};

WebSocketSession::WebSocketSession(asio::io_context& io, WebSocketUri uri, std::shared_ptr<asio::ssl::context> tls)
    : m_Io(io),
      m_Uri(std::move(uri)),
      m_Tls(std::move(tls)),
      m_Streams(std::make_unique<Streams>(io)),
      m_RecvBuffer(kRecvBufferLength) {
    if (m_Uri.secure) {
        if (!m_Tls) throw System::ArgumentException("WebSocketSession: wss:// needs a TLS context");
        m_Streams->tls.emplace(io, *m_Tls);
    } else {
        m_Streams->plain.emplace(io);
    }
}

WebSocketSession::~WebSocketSession() = default;

void WebSocketSession::ConnectAsync(Completion done) {
    asio::dispatch(m_Io, [self = shared_from_this(), done = std::move(done)]() mutable {
        if (self->GetState() != State::Connecting) {
            done(asio::error::operation_aborted);
            return;
        }
        self->m_OnConnected = std::move(done);
        self->m_Streams->resolver.async_resolve(
            self->m_Uri.host, std::to_string(self->m_Uri.port),
            [self](const error_code& error, asio::ip::tcp::resolver::results_type results) {
                if (error) {
                    self->Fail(error);
                    return;
                }
                if (self->GetState() != State::Connecting) {
                    self->Fail(asio::error::operation_aborted);
                    return;
                }
                self->m_Streams->Lowest().expires_after(std::chrono::seconds(kHandshakeTimeoutSeconds));
                self->m_Streams->Lowest().async_connect(
                    results, [self](const error_code& connectError, const asio::ip::tcp::endpoint&) {
                        self->OnResolved(connectError);
                    });
            });
    });
}

// The TCP connection is up (or failed): TLS handshake for wss, then the upgrade.
void WebSocketSession::OnResolved(const error_code& error) {
    if (error) {
        Fail(error);
        return;
    }
    if (GetState() != State::Connecting) {
        Fail(asio::error::operation_aborted);
        return;
    }
    auto self = shared_from_this();
    auto upgrade = [self] {
        if (self->GetState() != State::Connecting) {
            self->Fail(asio::error::operation_aborted);
            return;
        }
        // The WebSocket layer keeps its own handshake timer from here on.
        self->m_Streams->Lowest().expires_never();
        self->m_Streams->Visit([&](auto& ws) {
            Prepare(ws);
            ws.async_handshake(self->m_Uri.hostHeader, self->m_Uri.target, [self](const error_code& handshakeError) {
                if (handshakeError) {
                    self->Fail(handshakeError);
                    return;
                }
                State expected = State::Connecting;
                if (!self->m_State.compare_exchange_strong(expected, State::Open)) {
                    self->Fail(asio::error::operation_aborted);
                    return;
                }
                if (self->m_OnConnected) {
                    Completion done = std::move(self->m_OnConnected);
                    done(error_code{});
                }
            });
        });
    };
    if (!m_Streams->tls) {
        upgrade();
        return;
    }
    auto& tls = m_Streams->tls->next_layer();
    // SNI and name checks on top of the chain check; nothing here turns verification off.
    if (!SSL_set_tlsext_host_name(tls.native_handle(), m_Uri.host.c_str())) {
        Fail(error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
        return;
    }
    tls.set_verify_mode(asio::ssl::verify_peer);
    tls.set_verify_callback(asio::ssl::host_name_verification(m_Uri.host));
    tls.async_handshake(asio::ssl::stream_base::client, [self, upgrade](const error_code& tlsError) {
        if (tlsError) {
            self->Fail(tlsError);
            return;
        }
        upgrade();
    });
}

void WebSocketSession::Fail(const error_code& error) {
    m_State = State::Closed;
    Abort();
    if (m_OnConnected) {
        Completion done = std::move(m_OnConnected);
        done(error);
    }
}

void WebSocketSession::SetHandlers(ReadHandler onRead, WriteHandler onWrite) {
    m_OnRead = std::move(onRead);
    m_OnWrite = std::move(onWrite);
}

void WebSocketSession::ReceiveAsync() {
    asio::dispatch(m_Io, [self = shared_from_this()] {
        if (!self->IsOpen()) {
            if (self->m_OnRead) self->m_OnRead(*self, asio::error::not_connected, 0);
            return;
        }
        self->m_Streams->Visit([&](auto& ws) {
            ws.async_read_some(asio::buffer(self->m_RecvBuffer), [self](const error_code& error, size_t count) {
                // A failed read leaves the stream unusable, whatever the reason.
                if (error) self->m_State = State::Closed;
                if (self->m_OnRead) self->m_OnRead(*self, error, count);
            });
        });
    });
}

void WebSocketSession::SendAsync(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t count) {
    asio::dispatch(m_Io, [self = shared_from_this(), buffer = std::move(buffer), count]() mutable {
        if (!self->IsOpen()) {
            if (self->m_OnWrite) self->m_OnWrite(*self, asio::error::not_connected);
            return;
        }
        self->m_SendHolding = std::move(buffer);
        self->m_Streams->Visit([&](auto& ws) {
            ws.async_write(asio::buffer(self->m_SendHolding->data(), count), [self](const error_code& error, size_t) {
                if (error) self->m_State = State::Closed;
                // Let go first: the handler's next batch may reuse the buffer.
                self->m_SendHolding.reset();
                if (self->m_OnWrite) self->m_OnWrite(*self, error);
            });
        });
    });
}

void WebSocketSession::CloseAsync(uint16_t code, std::string reason) {
    asio::dispatch(m_Io, [self = shared_from_this(), code, reason = std::move(reason)]() {
        if (self->m_CloseStarted) return;
        self->m_CloseStarted = true;
        State expected = State::Open;
        if (!self->m_State.compare_exchange_strong(expected, State::Closing)) {
            // Still connecting, or already failed: nothing to hand-shake with.
            self->m_State = State::Closed;
            self->Abort();
            return;
        }
        self->m_Streams->closeTimer.expires_after(std::chrono::milliseconds(kCloseGraceMillis));
        self->m_Streams->closeTimer.async_wait([self](const error_code& error) {
            if (!error) self->Abort();
        });
        self->m_Streams->Visit([&](auto& ws) {
            ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason), [self](const error_code&) {
                self->m_State = State::Closed;
                self->m_Streams->closeTimer.cancel();
                self->Abort();
            });
        });
    });
}

void WebSocketSession::Abort() {
    error_code ignored;
    m_Streams->resolver.cancel();
    auto& socket = m_Streams->Lowest().socket();
    if (socket.is_open()) {
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
}

} // namespace Networking

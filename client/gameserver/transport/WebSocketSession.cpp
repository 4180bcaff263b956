/*
 * Drives one client connection through resolve, TCP connect, optional TLS handshake and upgrade,
 * then carries its reads, writes and close. Public calls are dispatched to the I/O context, start
 * an operation on the stream and return; the stream reports back to Streams, which moves m_State
 * on and calls the stored handlers. Each connecting step checks that the state is still
 * Connecting, because a close may have come in between. The session must be owned by a shared_ptr
 * before its first asynchronous call, since pending operations keep it alive that way.
 */
#include "client/gameserver/transport/WebSocketSession.h"

#include "client/gameserver/transport/WebSocketStream.h"

#include "kiln/base/Exceptions.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>

namespace Networking {

namespace asio = boost::asio;
using boost::system::error_code;

// The session's I/O objects; also where the stream reports, so the session
// logic below stays free of the stream's templates.
struct WebSocketSession::Streams final : WebSocketStreamEvents {
    // A plain reference is enough: the session owns this object, and Owner() shares the session's
    // lifetime rather than this object's own.
    WebSocketSession& session;
    asio::ip::tcp::resolver resolver;
    std::unique_ptr<WebSocketStream> stream;
    asio::steady_timer closeTimer;

    Streams(WebSocketSession& owner, asio::io_context& io) : session(owner), resolver(io), closeTimer(io) {}

    // Keeps the session alive until the operation it is handed to ends.
    WebSocketStreamOwner Owner() { return WebSocketStreamOwner(session.shared_from_this(), this); }

    void OnTcpConnected(const error_code& error) override { session.OnResolved(error); }
    void OnTlsHandshake(const error_code& error) override {
        if (error) {
            session.Fail(error);
            return;
        }
        session.Upgrade();
    }
    void OnUpgraded(const error_code& error) override {
        if (error) {
            session.Fail(error);
            return;
        }
        State expected = State::Connecting;
        // CloseAsync may have set Closed while the upgrade was in flight. The exchange then fails,
        // the state stays Closed and the connect completion gets operation_aborted instead of
        // success.
        if (!session.m_State.compare_exchange_strong(expected, State::Open)) {
            session.Fail(asio::error::operation_aborted);
            return;
        }
        if (session.m_OnConnected) {
            Completion done = std::move(session.m_OnConnected);
            done(error_code{});
        }
    }
    void OnRead(const error_code& error, size_t count) override {
        // A failed read leaves the stream unusable, whatever the reason.
        if (error) session.m_State = State::Closed;
        if (session.m_OnRead) session.m_OnRead(session, error, count);
    }
    void OnWritten(const error_code& error) override {
        if (error) session.m_State = State::Closed;
        // Let go first: the handler's next batch may reuse the buffer.
        session.m_SendHolding.reset();
        if (session.m_OnWrite) session.m_OnWrite(session, error);
    }
    void OnClosed() override {
        session.m_State = State::Closed;
        // Makes the grace timer's wait end with an error, which its handler ignores.
        closeTimer.cancel();
        session.Abort();
    }
};

// `tls` is checked only for a secure address. m_Tls then shares the context for the session's
// whole life, and as it is declared before m_Streams it outlives the stream made from it.
WebSocketSession::WebSocketSession(asio::io_context& io, WebSocketUri uri, std::shared_ptr<asio::ssl::context> tls)
    : m_Io(io),
      m_Uri(std::move(uri)),
      m_Tls(std::move(tls)),
      m_Streams(std::make_unique<Streams>(*this, io)),
      m_RecvBuffer(kRecvBufferLength) {
    if (m_Uri.secure) {
        if (!m_Tls) throw System::ArgumentException("WebSocketSession: wss:// needs a TLS context");
        m_Streams->stream = WebSocketStream::MakeTls(io, *m_Tls);
    } else {
        m_Streams->stream = WebSocketStream::MakePlain(io);
    }
}

// Defaulted here because Streams is a complete type only in this unit, and the unique_ptr needs
// that to delete it.
WebSocketSession::~WebSocketSession() = default;

// On the I/O thread dispatch may run the body at once, so `done` can be called before this
// returns. A session closed before it connected gets operation_aborted here and no lookup starts.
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
                // One deadline covers the TCP connect and the TLS handshake: a connect that takes
                // 4 s leaves 26 s for TLS. The name lookup before it is not counted, and the
                // upgrade later gets 30 s of its own.
                self->m_Streams->stream->ExpiresAfter(std::chrono::seconds(kHandshakeTimeoutSeconds));
                self->m_Streams->stream->AsyncConnect(results, self->m_Streams->Owner());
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
    WebSocketStream& stream = *m_Streams->stream;
    if (!stream.Secure()) {
        Upgrade();
        return;
    }
    if (const error_code tlsError = stream.PrepareTls(m_Uri.host)) {
        Fail(tlsError);
        return;
    }
    stream.AsyncTlsHandshake(m_Streams->Owner());
}

void WebSocketSession::Upgrade() {
    if (GetState() != State::Connecting) {
        Fail(asio::error::operation_aborted);
        return;
    }
    // The WebSocket layer keeps its own handshake timer from here on.
    m_Streams->stream->ExpiresNever();
    m_Streams->stream->AsyncUpgrade(m_Uri.hostHeader, m_Uri.target, std::chrono::seconds(kHandshakeTimeoutSeconds),
                                    m_Streams->Owner());
}

// Ends a connect attempt at any step. The state is Closed and the socket shut before the
// completion runs, so the completion sees a finished session; it is moved to a local first, so
// what it captured is let go on return.
void WebSocketSession::Fail(const error_code& error) {
    m_State = State::Closed;
    Abort();
    if (m_OnConnected) {
        Completion done = std::move(m_OnConnected);
        done(error);
    }
}

// The handlers are read on the I/O thread without a lock, so replacing them while operations run
// would be a race. They receive the session by reference; one that captured a shared_ptr to it
// would keep the session alive for good.
void WebSocketSession::SetHandlers(ReadHandler onRead, WriteHandler onWrite) {
    m_OnRead = std::move(onRead);
    m_OnWrite = std::move(onWrite);
}

// A 12000-byte message needs at least three reads, for example 5120, 5120 and 1760 bytes. When the
// session is not open the read handler may run inside this call, so a handler that asks again
// after an error would recurse.
void WebSocketSession::ReceiveAsync() {
    asio::dispatch(m_Io, [self = shared_from_this()] {
        if (!self->IsOpen()) {
            if (self->m_OnRead) self->m_OnRead(*self, asio::error::not_connected, 0);
            return;
        }
        self->m_Streams->stream->AsyncReadSome(asio::buffer(self->m_RecvBuffer), self->m_Streams->Owner());
    });
}

void WebSocketSession::SendAsync(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t count) {
    asio::dispatch(m_Io, [self = shared_from_this(), buffer = std::move(buffer), count]() mutable {
        if (!self->IsOpen()) {
            if (self->m_OnWrite) self->m_OnWrite(*self, asio::error::not_connected);
            return;
        }
        // The write uses these bytes in place. A second send before OnWritten would replace the
        // pointer and could free a buffer still being written, hence one send at a time.
        self->m_SendHolding = std::move(buffer);
        self->m_Streams->stream->AsyncWrite(asio::buffer(self->m_SendHolding->data(), count), self->m_Streams->Owner());
    });
}

void WebSocketSession::CloseAsync(uint16_t code, std::string reason) {
    asio::dispatch(m_Io, [self = shared_from_this(), code, reason = std::move(reason)]() {
        // Touched only in this dispatched body, so a plain bool will do.
        if (self->m_CloseStarted) return;
        self->m_CloseStarted = true;
        State expected = State::Open;
        if (!self->m_State.compare_exchange_strong(expected, State::Closing)) {
            // Still connecting, or already failed: nothing to hand-shake with.
            self->m_State = State::Closed;
            // A connecting step still pending ends with an error or finds the state changed, and
            // reports the outcome through Fail.
            self->Abort();
            return;
        }
        // If the peer answers after 200 ms, OnClosed cancels the timer. If it stays silent, Abort
        // closes the socket at 5000 ms, which ends the pending close and so leads to OnClosed.
        self->m_Streams->closeTimer.expires_after(std::chrono::milliseconds(kCloseGraceMillis));
        self->m_Streams->closeTimer.async_wait([self](const error_code& error) {
            if (!error) self->Abort();
        });
        self->m_Streams->stream->AsyncClose(code, reason, self->m_Streams->Owner());
    });
}

void WebSocketSession::Abort() {
    m_Streams->resolver.cancel();
    m_Streams->stream->Abort();
}

} // namespace Networking

#include "client/gameserver/transport/WebSocketClient.h"

#include "client/gameserver/transport/WebSocketSession.h"
#include "client/report/CallStack.h"
#include "client/report/ReportManager.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket/error.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Networking {

namespace asio = boost::asio;

namespace {

// How long a destructor lets a close handshake in progress finish.
constexpr int kDestroyGraceMillis = 1000;

std::string CurrentErrorText() { return System::DescribeException(std::current_exception()); }

std::string WithStack(const char* prefix, const std::string& message) {
    return prefix + message + "\n" + Manager::CallStack::Current();
}

// Ends of a stream that are nobody's fault: our own close, the server's close frame.
bool IsQuietEnd(const boost::system::error_code& error) {
    return error == asio::error::operation_aborted || error == boost::beast::websocket::error::closed;
}

struct TlsSettings {
    std::mutex lock;
    std::string caFile;
    std::shared_ptr<asio::ssl::context> context;
};

TlsSettings& Tls() {
    static TlsSettings s_Tls;
    return s_Tls;
}

// Poll state of one connect attempt's delay (I/O thread only).
struct ConnectDelay {
    explicit ConnectDelay(asio::io_context& io) : timer(io) {}
    asio::steady_timer timer;
    double startSeconds = 0;
    int delayMillis = 0;
};

} // namespace

WebSocketClient::WebSocketClient(ConnectCallback onConnect, ReceiveCallback onReceive, std::string name)
    : m_Name(std::move(name)),
      m_onConnect(std::move(onConnect)),
      m_onReceive(std::move(onReceive)),
      m_sendBuffer(std::make_shared<std::vector<uint8_t>>(kSendBufferLength)) {}

WebSocketClient::~WebSocketClient() {
    Close();
    // Let a close handshake that has started go out (bounded), then stop.
    m_IoThread.Stop(kDestroyGraceMillis);
}

std::string WebSocketClient::Name() {
    std::lock_guard<std::mutex> lock(m_lockObj);
    return m_Name.empty() ? m_url : m_Name;
}

void WebSocketClient::SetTrustedCaFile(std::string path) {
    std::lock_guard<std::mutex> lock(Tls().lock);
    Tls().caFile = std::move(path);
    Tls().context.reset();
}

void WebSocketClient::ResetForTests() { SetTrustedCaFile({}); }

std::shared_ptr<asio::ssl::context> WebSocketClient::TlsContext() {
    std::lock_guard<std::mutex> lock(Tls().lock);
    if (Tls().context) return Tls().context;
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                         asio::ssl::context::no_sslv3);
    context->set_default_verify_paths();
    if (!Tls().caFile.empty()) context->load_verify_file(Tls().caFile);
    context->set_verify_mode(asio::ssl::verify_peer);
    Tls().context = context;
    return context;
}

std::shared_ptr<WebSocketSession> WebSocketClient::Current() {
    std::lock_guard<std::mutex> lock(m_lockObj);
    return m_websocket;
}

bool WebSocketClient::IsCurrent(const std::shared_ptr<WebSocketSession>& session) {
    std::lock_guard<std::mutex> lock(m_lockObj);
    return m_websocket == session;
}

void WebSocketClient::Connect(const std::string& host, int /*port*/, int timeoutMillis) {
    Close();
    std::shared_ptr<WebSocketSession> session;
    try {
        {
            std::lock_guard<std::mutex> lock(m_lockObj);
            m_url = host;
            m_timeoutMillis = timeoutMillis;
        }
        WebSocketUri uri = WebSocketUri::Parse(host);
        std::shared_ptr<asio::ssl::context> tls = uri.secure ? TlsContext() : nullptr;
        std::lock_guard<std::mutex> lock(m_lockObj);
        m_IoThread.Ensure();
        m_uri = uri;
        session = std::make_shared<WebSocketSession>(m_IoThread.Context(), std::move(uri), std::move(tls));
        session->SetHandlers(
            [this](WebSocketSession& self, const ErrorCode& error, size_t received) {
                OnRecv(self.shared_from_this(), error, received);
            },
            [this](WebSocketSession& self, const ErrorCode& error) { OnSend(self.shared_from_this(), error); });
        m_websocket = session;
    } catch (...) {
        const std::string text = WithStack(kConnectError, CurrentErrorText());
        KilnEngine::Debug::LogError(text);
        Manager::ReportManager::DoCatchLog(text);
        // Reported so the game is not left waiting for an attempt that never started.
        if (m_onConnect) m_onConnect(ConnectStatus::FAILED);
        return;
    }

    // The connect worker: the attempt and its delay, side by side on the I/O thread.
    asio::io_context& io = m_IoThread.Context();
    auto delay = std::make_shared<ConnectDelay>(io);
    delay->delayMillis = std::max(kMinConnectDelayMillis, timeoutMillis);
    asio::post(io, [this, session, delay] {
        try {
            delay->startSeconds = System::Clock::Current().MonotonicSeconds();
            // The session keeps this completion until the attempt ends: a weak reference, or never freed.
            std::weak_ptr<WebSocketSession> weak = session;
            session->ConnectAsync([this, weak, delay](const ErrorCode& error) {
                delay->timer.cancel();
                if (std::shared_ptr<WebSocketSession> attempt = weak.lock()) OnConnectDone(attempt, error);
            });
        } catch (...) {
            const std::string text = WithStack(kConnectInnerError, CurrentErrorText());
            KilnEngine::Debug::LogError(text);
            Manager::ReportManager::DoCatchLog(text);
            Report(session, ConnectStatus::FAILED);
        }
    });
    // Polled on the process clock so the rule holds (and tests can step it) whatever the timer's clock.
    struct Poll {
        static void Arm(WebSocketClient* self, std::shared_ptr<WebSocketSession> session,
                        std::shared_ptr<ConnectDelay> delay) {
            delay->timer.expires_after(std::chrono::milliseconds(THREAD_SLEEP_TIME));
            delay->timer.async_wait([self, session, delay](const ErrorCode& error) {
                if (error || session->GetState() != WebSocketSession::State::Connecting) return;
                const double elapsedMillis =
                    (System::Clock::Current().MonotonicSeconds() - delay->startSeconds) * 1000.0;
                if (elapsedMillis >= delay->delayMillis) {
                    self->OnConnectDelay(session);
                    return;
                }
                Arm(self, session, delay);
            });
        }
    };
    asio::post(io, [this, session, delay] { Poll::Arm(this, session, delay); });
}

void WebSocketClient::Report(const std::shared_ptr<WebSocketSession>& session, ConnectStatus status) {
    // One outcome per attempt; a replaced attempt reports nothing.
    if (!session->MarkReported() || !IsCurrent(session)) return;
    if (!m_onConnect) return;
    try {
        m_onConnect(status);
    } catch (...) {
        KilnEngine::Debug::LogError(WithStack(kConnectInnerError, CurrentErrorText()));
    }
}

void WebSocketClient::OnConnectDone(const std::shared_ptr<WebSocketSession>& session, const ErrorCode& error) {
    if (error) {
        Report(session, ConnectStatus::FAILED);
        return;
    }
    if (!IsCurrent(session)) {
        session->CloseAsync(kNormalClosure, CLOSE_STATUS);
        return;
    }
    if (!session->MarkReported()) {
        // TIMED_OUT went out already: the game has given this attempt up, so don't leave it half-alive.
        KilnEngine::Debug::LogWarning(kLateOpen + session->Uri().host);
        {
            std::lock_guard<std::mutex> lock(m_lockObj);
            if (m_websocket == session) m_websocket.reset();
        }
        session->CloseAsync(kNormalClosure, CLOSE_STATUS);
        return;
    }
    session->MarkConnected();
    if (m_onConnect) {
        try {
            m_onConnect(ConnectStatus::CONNECTED);
        } catch (...) {
            KilnEngine::Debug::LogError(WithStack(kConnectInnerError, CurrentErrorText()));
        }
    }
    CallRecv(session);
    CallSend();
}

void WebSocketClient::OnConnectDelay(const std::shared_ptr<WebSocketSession>& session) {
    if (session->GetState() != WebSocketSession::State::Connecting) return;
    Report(session, ConnectStatus::TIMED_OUT);
}

void WebSocketClient::Close() {
    std::shared_ptr<WebSocketSession> session;
    {
        std::lock_guard<std::mutex> lock(m_lockObj);
        session = std::move(m_websocket);
        m_recvHeld.reset();
    }
    if (!session) return;
    try {
        session->CloseAsync(kNormalClosure, CLOSE_STATUS);
    } catch (...) {
        Manager::ReportManager::DoCatchLog(WithStack(kCloseError, CurrentErrorText()));
    }
}

bool WebSocketClient::Connected() {
    std::lock_guard<std::mutex> lock(m_lockObj);
    // An open that came after its time-out was reported is being closed, never connected.
    return m_websocket && m_websocket->IsOpen() && m_websocket->ReportedConnected();
}

void WebSocketClient::Reconnect() {
    std::string url;
    int timeoutMillis = 0;
    {
        std::lock_guard<std::mutex> lock(m_lockObj);
        url = m_url;
        timeoutMillis = m_timeoutMillis;
    }
    Connect(url, 0, timeoutMillis);
}

void WebSocketClient::Send(std::unique_ptr<IMessageData> data) {
    if (!data) return;
    m_sendQueue.Enqueue(std::move(data));
    KickSend();
}

void WebSocketClient::KickSend() {
    // One wake-up in flight is enough: the send step drains the whole queue.
    if (m_kickPending.exchange(true)) return;
    asio::post(m_IoThread.Context(), [this] {
        m_kickPending = false;
        CallSend();
    });
}

bool WebSocketClient::SetReceiveGate(ReceiveGate gate) {
    std::lock_guard<std::mutex> lock(m_lockObj);
    m_recvGate = std::move(gate);
    return true;
}

void WebSocketClient::ResumeReceive() {
    std::shared_ptr<WebSocketSession> held;
    {
        std::lock_guard<std::mutex> lock(m_lockObj);
        held = std::move(m_recvHeld);
    }
    if (!held) return;
    asio::post(m_IoThread.Context(), [this, held] { CallRecv(held); });
}

// Receive chain (I/O thread): ends when the client is replaced, closed or
// fails, and waits while the gate refuses.
void WebSocketClient::CallRecv(const std::shared_ptr<WebSocketSession>& session) {
    std::lock_guard<std::mutex> lock(m_lockObj);
    if (m_websocket != session || !session->IsOpen()) return;
    // Refused under the lock, so a ResumeReceive that follows finds the client held.
    if (m_recvGate && !m_recvGate()) {
        m_recvHeld = session;
        return;
    }
    session->ReceiveAsync();
}

void WebSocketClient::OnRecv(const std::shared_ptr<WebSocketSession>& session, const ErrorCode& error,
                             size_t received) {
    if (error) {
        if (!IsQuietEnd(error) && IsCurrent(session)) KilnEngine::Debug::LogError(WithStack(kRecvError, error.message()));
        CloseBroken(session);
        return;
    }
    // A replaced client's last read: its bytes belong to a connection the
    // receiver has left, never to the one that replaced it.
    if (!IsCurrent(session)) return;
    if (received > 0 && m_onReceive) {
        try {
            m_onReceive(session->RecvBuffer(), static_cast<int>(received));
        } catch (...) {
            KilnEngine::Debug::LogError(WithStack(kRecvError, CurrentErrorText()));
            CloseBroken(session);
            return;
        }
    }
    CallRecv(session);
}

// Send chain (I/O thread): woken by Send and by its own completions.
void WebSocketClient::CallSend() {
    std::shared_ptr<WebSocketSession> session = Current();
    if (!session || !session->IsOpen()) return;
    if (m_sendInFlight && m_sendingOn == session) return;
    // A replaced client's write may still hold the buffer: batch into one of our own.
    if (m_sendBuffer.use_count() > 1) m_sendBuffer = std::make_shared<std::vector<uint8_t>>(m_sendBuffer->size());
    const size_t batched = Batch();
    if (batched == 0) return;
    std::lock_guard<std::mutex> lock(m_lockObj);
    if (m_websocket != session || !session->IsOpen()) {
        KilnEngine::Debug::LogError(
            WithStack(kSendError, System::Format("the client closed before {0} bytes went out", batched)));
        return;
    }
    m_sendInFlight = true;
    m_sendingOn = session;
    session->SendAsync(m_sendBuffer, batched);
}

// Moves queued records into the send buffer while they fit behind each
// other; a record larger than the buffer replaces it by one of exactly its
// size and goes alone. Returns the batch length.
size_t WebSocketClient::Batch() {
    size_t batched = 0;
    for (;;) {
        std::unique_ptr<IMessageData> record = std::move(m_heldRecord);
        if (!record && !m_sendQueue.TryDequeue(record)) break;
        if (!record) continue;
        if (!HasValidSize(*record)) {
            KilnEngine::Debug::LogError(System::Format(kBadRecord, record->Size(), record->Buffer().size()));
            CompleteMessage(std::move(record));
            continue;
        }
        const size_t size = static_cast<size_t>(record->Size());
        std::vector<uint8_t>& buffer = *m_sendBuffer;
        if (batched + size > buffer.size()) {
            if (batched > 0) {
                m_heldRecord = std::move(record);
                break;
            }
            buffer = std::vector<uint8_t>(size);
        }
        if (size > 0) std::memcpy(buffer.data() + batched, record->Buffer().data(), size);
        batched += size;
        CompleteMessage(std::move(record));
        if (!ENABLE_BATCH_SEND) break;
    }
    return batched;
}

void WebSocketClient::OnSend(const std::shared_ptr<WebSocketSession>& session, const ErrorCode& error) {
    if (m_sendingOn == session) {
        m_sendInFlight = false;
        m_sendingOn.reset();
    }
    if (error) {
        if (!IsQuietEnd(error) && IsCurrent(session)) KilnEngine::Debug::LogError(WithStack(kSendError, error.message()));
        CloseBroken(session);
        return;
    }
    CallSend();
}

// A receive or send that failed leaves no half-open client behind.
void WebSocketClient::CloseBroken(const std::shared_ptr<WebSocketSession>& session) {
    session->CloseAsync(kNormalClosure, CLOSE_STATUS);
}

} // namespace Networking

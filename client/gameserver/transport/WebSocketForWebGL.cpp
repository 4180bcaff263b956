/*
 * Runs the game connection over a browser WebSocket, driven by the socket's events and by Update
 * calls instead of an I/O thread of its own. Connect subscribes the handlers and starts the
 * attempt; the open, error or close event, the time-out counted in Update, or a Close ends it.
 * Received bytes go straight to the receive callback unless the gate refuses them or older bytes
 * still wait; those are kept until ResumeReceive hands them on in order. No lock guards the state,
 * so events and calls must come on one thread.
 */
#include "client/gameserver/transport/WebSocketForWebGL.h"

#include "client/report/CallStack.h"
#include "client/report/ReportManager.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"
#include "platform/browser/BrowserWebSocket.h"

#include <algorithm>

namespace Networking {

using KilnEngine::Browser::BrowserWebSocket;
using KilnEngine::Browser::CloseEventArgs;
using KilnEngine::Browser::ErrorEventArgs;
using KilnEngine::Browser::MessageEventArgs;
using KilnEngine::Browser::OpenEventArgs;

namespace {

std::string CurrentErrorText() { return System::DescribeException(std::current_exception()); }

} // namespace

WebSocketForWebGL::WebSocketForWebGL(ConnectCallback onConnect, ReceiveCallback onReceive, std::string name)
    : m_Name(std::move(name)), m_onConnect(std::move(onConnect)), m_onReceive(std::move(onReceive)) {}

// Close also unsubscribes, so a socket that outlives this object can't call into it.
WebSocketForWebGL::~WebSocketForWebGL() { Close(); }

std::string WebSocketForWebGL::Name() const { return m_Name.empty() ? m_url : m_Name; }

void WebSocketForWebGL::Connect(const std::string& host, int /*port*/, int timeoutMillis) {
    Close();
    // Close leaves kept bytes alone, so they are dropped here; otherwise a later ResumeReceive
    // would mix the old connection's bytes into the new stream.
    ForgetHeld();
    m_url = host;
    _connectingTime = 0.0f;
    m_connectTimeout = static_cast<float>(timeoutMillis) * kMillisToSeconds;
    _isConnecting = true;
    try {
        std::shared_ptr<BrowserWebSocket> socket = BrowserWebSocket::Create(host);
        socket->OnOpen += System::Action<BrowserWebSocket&, const OpenEventArgs&>::FromMethod(
            this, &WebSocketForWebGL::OnWebSocketOpen);
        socket->OnClose += System::Action<BrowserWebSocket&, const CloseEventArgs&>::FromMethod(
            this, &WebSocketForWebGL::OnWebSocketClose);
        socket->OnError += System::Action<BrowserWebSocket&, const ErrorEventArgs&>::FromMethod(
            this, &WebSocketForWebGL::OnWebSocketError);
        socket->OnMessage += System::Action<BrowserWebSocket&, MessageEventArgs&>::FromMethod(
            this, &WebSocketForWebGL::OnWebSocketMessage);
        // Stored before ConnectAsync because the handlers ignore a sender that isn't the current
        // socket.
        _webSocket = socket;
        socket->ConnectAsync();
    } catch (...) {
        const std::string text = kConnectInnerError + CurrentErrorText() + "\n" + Manager::CallStack::Current();
        // Null when Create or a subscription threw, since the socket is stored only after those
        // steps.
        if (_webSocket) {
            Unsubscribe(*_webSocket);
            _webSocket.reset();
        }
        _isConnecting = false;
        if (m_onConnect) m_onConnect(ConnectStatus::FAILED);
        KilnEngine::Debug::LogError(text);
        Manager::ReportManager::DoCatchLog(text);
    }
}

void WebSocketForWebGL::Close() {
    _isConnected = false;
    _isConnecting = false;
    if (!_webSocket) return;
    std::shared_ptr<BrowserWebSocket> socket = std::move(_webSocket);
    // Events of a socket we let go never reach us again.
    Unsubscribe(*socket);
    try {
        socket->CloseAsync();
    } catch (...) {
        Manager::ReportManager::DoCatchLog(kCloseError + CurrentErrorText() + "\n" + Manager::CallStack::Current());
    }
}

bool WebSocketForWebGL::Connected() { return _webSocket && _isConnected; }

// The time-out is kept in seconds, the unit Update counts in, so it is turned back into
// milliseconds for Connect.
void WebSocketForWebGL::Reconnect() { Connect(m_url, 0, static_cast<int>(m_connectTimeout * 1000.0f)); }

void WebSocketForWebGL::Send(std::unique_ptr<IMessageData> data) {
    if (!data) return;
    // There is no send queue here: a record sent before the open event is logged and dropped
    // without being completed.
    if (!_webSocket || !_isConnected) {
        KilnEngine::Debug::LogError(kSendNotReady);
        return;
    }
    if (!HasValidSize(*data)) {
        KilnEngine::Debug::LogError(System::Format(kBadRecord, data->Size(), data->Buffer().size()));
        CompleteMessage(std::move(data));
        return;
    }
    try {
        _webSocket->SendAsync(data->Buffer().data(), static_cast<size_t>(data->Size()));
    } catch (...) {
        KilnEngine::Debug::LogError("WebSocketForWebGL.Send>Error:" + CurrentErrorText());
    }
    // Reached after a failed send too, so a record that got this far is completed exactly once.
    CompleteMessage(std::move(data));
}

void WebSocketForWebGL::Update() {
    if (!_isConnecting) return;
    _connectingTime += KilnEngine::Time::deltaTime();
    if (_connectingTime < m_connectTimeout) return;
    _isConnecting = false;
    // Closing before the report lets the callback start a new Connect without this call tearing it
    // down.
    Close();
    if (m_onConnect) m_onConnect(ConnectStatus::TIMED_OUT);
}

void WebSocketForWebGL::OnWebSocketOpen(BrowserWebSocket& sender, const OpenEventArgs&) {
    if (&sender != _webSocket.get()) return;
    _isConnected = true;
    _isConnecting = false;
    if (m_onConnect) m_onConnect(ConnectStatus::CONNECTED);
}

void WebSocketForWebGL::OnWebSocketClose(BrowserWebSocket& sender, const CloseEventArgs&) {
    if (&sender != _webSocket.get()) return;
    _isConnected = false;
    _isConnecting = false;
    Unsubscribe(sender);
    // Reset comes last because it may release the last reference to sender. CloseAsync isn't
    // needed, as the socket has already closed.
    _webSocket.reset();
}

void WebSocketForWebGL::OnWebSocketError(BrowserWebSocket& sender, const ErrorEventArgs& e) {
    if (&sender != _webSocket.get()) return;
    std::string text = kErrorEvent + e.Message;
    if (e.Exception) text += "\n" + System::DescribeException(e.Exception) + "\n" + Manager::CallStack::Current();
    KilnEngine::Debug::LogError(text);
    // FAILED is reported only for an attempt that never opened; an error on an open connection
    // just closes it, and Connected() turns false.
    if (!_isConnected && m_onConnect) m_onConnect(ConnectStatus::FAILED);
    // The callback may have started a new connection; close only the socket that failed.
    if (&sender == _webSocket.get()) Close();
}

void WebSocketForWebGL::OnWebSocketMessage(BrowserWebSocket& sender, MessageEventArgs& e) {
    if (&sender != _webSocket.get()) return;
    const uint8_t* bytes = e.RawData();
    const size_t count = e.Length();
    // Behind bytes already kept, or refused: kept, so the order holds.
    if (count > 0 && (HeldBytes() > 0 || (m_recvGate && !m_recvGate())))
        Keep(bytes, count);
    else
        Hand(bytes, count);
    // Keep has copied the bytes by now, so nothing kept here points into the event. An empty
    // message skips the gate and reaches the callback with length 0.
    e.Use();
}

// m_heldAt marks the first byte not yet handed on. With 100 bytes stored and m_heldAt at 50, the
// front 50 are erased before the append; at 40 they stay, which saves moving the rest for a small
// gain.
void WebSocketForWebGL::Keep(const uint8_t* bytes, size_t count) {
    // Bytes handed on leave the front once they are most of what is kept.
    if (m_heldAt > 0 && m_heldAt >= m_held.size() / 2) {
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(m_heldAt));
        m_heldAt = 0;
    }
    m_held.insert(m_held.end(), bytes, bytes + count);
}

void WebSocketForWebGL::Hand(const uint8_t* bytes, size_t count) {
    try {
        if (m_onReceive) m_onReceive(bytes, static_cast<int>(count));
    } catch (...) {
        KilnEngine::Debug::LogError("WebSocketForWebGL.OnWebSocketMessage>Error:" + CurrentErrorText());
    }
}

bool WebSocketForWebGL::SetReceiveGate(ReceiveGate gate) {
    // Setting a gate hands nothing on by itself; it is first asked at the next message or
    // ResumeReceive. An empty gate lets everything through.
    m_recvGate = std::move(gate);
    return true;
}

void WebSocketForWebGL::ResumeReceive() {
    while (HeldBytes() > 0) {
        // Asked again before each piece, so a receiver that fills up midway stops the loop; the
        // rest stays kept from m_heldAt on.
        if (m_recvGate && !m_recvGate()) return;
        const size_t count = std::min(HeldBytes(), kResumePieceBytes);
        const uint8_t* piece = m_held.data() + m_heldAt;
        // The piece counts as handed on even if the callback throws, because Hand only logs that.
        m_heldAt += count;
        // Browser events never come inside this call, so the bytes stay put while handed on.
        Hand(piece, count);
    }
    ForgetHeld();
}

void WebSocketForWebGL::ForgetHeld() {
    // A flood's worth of bytes is not kept around once handed on.
    std::vector<uint8_t>().swap(m_held);
    m_heldAt = 0;
}

// Mirrors the subscriptions in Connect: each removal names the same object and method, so a
// handler added there needs its counterpart here.
void WebSocketForWebGL::Unsubscribe(BrowserWebSocket& socket) {
    socket.OnOpen -= System::Action<BrowserWebSocket&, const OpenEventArgs&>::FromMethod(
        this, &WebSocketForWebGL::OnWebSocketOpen);
    socket.OnClose -= System::Action<BrowserWebSocket&, const CloseEventArgs&>::FromMethod(
        this, &WebSocketForWebGL::OnWebSocketClose);
    socket.OnError -= System::Action<BrowserWebSocket&, const ErrorEventArgs&>::FromMethod(
        this, &WebSocketForWebGL::OnWebSocketError);
    socket.OnMessage -= System::Action<BrowserWebSocket&, MessageEventArgs&>::FromMethod(
        this, &WebSocketForWebGL::OnWebSocketMessage);
}

} // namespace Networking

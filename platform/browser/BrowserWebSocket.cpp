/*
 * Models a WebSocket as a small state machine: the transport's calls record requests and move the
 * state, and the Raise methods apply what the browser would report and then invoke the handlers.
 * Sockets enter a static registry on construction and leave it on destruction, which is how a test
 * reaches them. The same static state holds one-shot failures that the next construction or
 * connect consumes. Nothing here is locked, so sockets and registry belong to one thread.
 */
#include "platform/browser/BrowserWebSocket.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>

namespace KilnEngine::Browser {

namespace {

// The socket pointers own nothing; they stay valid because the destructor takes each one out. A
// flag sits beside each message so that a failure set with an empty text still fires.
struct HostState {
    std::vector<BrowserWebSocket*> sockets;
    int created = 0;
    bool failConstruction = false;
    std::string constructionMessage;
    bool failConnect = false;
    std::string connectMessage;
};

HostState& State() {
    static HostState s_State;
    return s_State;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

std::shared_ptr<BrowserWebSocket> BrowserWebSocket::Create(std::string address) {
    // make_shared needs a public constructor, hence the Token argument. Shared ownership is
    // required: shared_from_this in the Raise methods throws for a socket that no shared_ptr owns.
    return std::make_shared<BrowserWebSocket>(Token{}, std::move(address));
}

BrowserWebSocket::BrowserWebSocket(Token, std::string address) : m_Address(std::move(address)) {
    std::string failure;
    // Taken before the address is checked, so a construction with a bad address also uses up the
    // scripted failure.
    if (BrowserWebSocketHost::TakeConstructionFailure(failure)) throw System::ArgumentException(failure);
    if (!StartsWith(m_Address, "ws://") && !StartsWith(m_Address, "wss://"))
        throw System::ArgumentException("BrowserWebSocket: not a WebSocket address: " + m_Address);
    // Comes last because a constructor that throws runs no destructor, and an earlier entry would
    // be left dangling.
    BrowserWebSocketHost::Register(this);
}

BrowserWebSocket::~BrowserWebSocket() { BrowserWebSocketHost::Unregister(this); }

void BrowserWebSocket::ConnectAsync() {
    std::string failure;
    // Thrown before anything changes, so a failed connect leaves ConnectCalled and ReadyState as
    // they were.
    if (BrowserWebSocketHost::TakeConnectFailure(failure)) throw System::InvalidOperationException(failure);
    ++m_ConnectCalls;
    m_State = WebSocketState::Connecting;
}

void BrowserWebSocket::CloseAsync() {
    // Counted ahead of the state check: two closes in a row give CloseCalls 2 but a single change
    // to Closing.
    ++m_CloseCalls;
    if (m_State == WebSocketState::Closing || m_State == WebSocketState::Closed) return;
    m_State = WebSocketState::Closing;
}

void BrowserWebSocket::SendAsync(const uint8_t* bytes, size_t count) {
    if (m_State != WebSocketState::Open)
        throw System::InvalidOperationException("BrowserWebSocket.SendAsync: the socket is not open");
    m_Sent.emplace_back(bytes, bytes + count);
}

void BrowserWebSocket::RaiseOpen() {
    // Holds the socket while handlers run, since one of them may drop the last outside reference.
    std::shared_ptr<BrowserWebSocket> self = shared_from_this();
    m_State = WebSocketState::Open;
    OnOpen.Invoke(*this, OpenEventArgs{});
}

void BrowserWebSocket::RaiseMessage(const std::vector<uint8_t>& bytes) {
    std::shared_ptr<BrowserWebSocket> self = shared_from_this();
    std::unique_ptr<std::vector<uint8_t>> buffer;
    // The buffer leaves the pool for the length of the event, so a message raised from inside a
    // handler gets a different one.
    if (!m_FreeBuffers.empty()) {
        buffer = std::move(m_FreeBuffers.back());
        m_FreeBuffers.pop_back();
    } else {
        buffer = std::make_unique<std::vector<uint8_t>>(kMessageBufferLength);
    }
    // Buffers grow and do not shrink: a 5000-byte message turns a 4096-byte buffer into 5000 bytes
    // for later messages too.
    if (buffer->size() < bytes.size()) buffer->resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer->begin());
    // Stale bytes of an earlier message stay behind the valid length, as in the real package.
    MessageEventArgs args(buffer.get(), bytes.size(), true);
    // Use() just sets a flag. The buffer rejoins the pool after the handlers, used or not, and the
    // catch branch does the same bookkeeping before passing the exception on.
    try {
        OnMessage.Invoke(*this, args);
    } catch (...) {
        if (!args.IsUsed()) ++m_UnusedMessages;
        m_FreeBuffers.push_back(std::move(buffer));
        throw;
    }
    if (!args.IsUsed()) ++m_UnusedMessages;
    m_FreeBuffers.push_back(std::move(buffer));
}

void BrowserWebSocket::RaiseError(const std::string& message, std::exception_ptr exception) {
    std::shared_ptr<BrowserWebSocket> self = shared_from_this();
    OnError.Invoke(*this, ErrorEventArgs{message, std::move(exception)});
}

void BrowserWebSocket::RaiseClose(uint16_t code, const std::string& reason) {
    std::shared_ptr<BrowserWebSocket> self = shared_from_this();
    // Set before the handlers run, so they already see Closed in ReadyState.
    m_State = WebSocketState::Closed;
    OnClose.Invoke(*this, CloseEventArgs{code, reason, code == 1000});
}

const std::vector<BrowserWebSocket*>& BrowserWebSocketHost::Sockets() { return State().sockets; }

BrowserWebSocket* BrowserWebSocketHost::Last() {
    const auto& sockets = State().sockets;
    return sockets.empty() ? nullptr : sockets.back();
}

int BrowserWebSocketHost::CreatedCount() { return State().created; }

void BrowserWebSocketHost::FailNextConstruction(std::string message) {
    // Holds one failure, not a queue: a second call before the first is consumed replaces the
    // message.
    State().failConstruction = true;
    State().constructionMessage = std::move(message);
}

void BrowserWebSocketHost::FailNextConnect(std::string message) {
    State().failConnect = true;
    State().connectMessage = std::move(message);
}

void BrowserWebSocketHost::ResetForTests() {
    // Sockets still alive keep working; they are only forgotten here.
    HostState& state = State();
    state.sockets.clear();
    state.created = 0;
    state.failConstruction = false;
    state.constructionMessage.clear();
    state.failConnect = false;
    state.connectMessage.clear();
}

void BrowserWebSocketHost::Register(BrowserWebSocket* socket) {
    State().sockets.push_back(socket);
    ++State().created;
}

void BrowserWebSocketHost::Unregister(BrowserWebSocket* socket) {
    auto& sockets = State().sockets;
    // Keeps the order of the rest, so Last still finds the newest. A socket forgotten by
    // ResetForTests is not found, and nothing is erased.
    sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
}

bool BrowserWebSocketHost::TakeConstructionFailure(std::string& message) {
    if (!State().failConstruction) return false;
    State().failConstruction = false;
    message = State().constructionMessage;
    return true;
}

bool BrowserWebSocketHost::TakeConnectFailure(std::string& message) {
    if (!State().failConnect) return false;
    State().failConnect = false;
    message = State().connectMessage;
    return true;
}

} // namespace KilnEngine::Browser

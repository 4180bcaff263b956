#pragma once
// Networking::WebSocketForWebGL: the game connection over the browser
// WebSocket of the web build. Single-threaded: every call and every browser
// event happens on the main thread. The connect time-out is counted in
// Update() from the frame's scaled delta time (no floor: 0 times out in the
// first frame). Each record goes out as one binary message.
//
// The browser can not be told to stop reading a socket: its message events
// come whether the receiver keeps up or not. With a receive gate, a message
// that finds the gate closed is kept here as it came (its bytes only, in
// order, behind any kept before it) instead of going on, and ResumeReceive
// hands what is kept on while the gate lets it, so the receiver's records
// stay within its bound and nothing is lost. Bytes kept for a socket are
// dropped when Connect (or Reconnect) starts a new one.

#include "client/gameserver/transport/ISocketClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KilnEngine::Browser {
class BrowserWebSocket;
struct OpenEventArgs;
struct CloseEventArgs;
struct ErrorEventArgs;
class MessageEventArgs;
} // namespace KilnEngine::Browser

namespace Networking {

class WebSocketForWebGL final : public ISocketClient {
public:
    static constexpr const char* kErrorEvent = "WebSocketForWebGL.OnWebSocketError>Error:";
    static constexpr const char* kSendNotReady = "WebSocketForWebGL.Send>Error:WebSocket尚未就绪！无法发出数据！";
    static constexpr const char* kConnectInnerError = "WebSocketClient.Connect> Inner Error:";
    static constexpr const char* kCloseError = "WebSocketClient.Close Error:";
    static constexpr const char* kBadRecord = "WebSocketForWebGL.Send, record size {0} outside its buffer of {1} bytes";
    static constexpr float kMillisToSeconds = 0.001f;
    // Kept bytes go on in pieces of at most this many.
    static constexpr size_t kResumePieceBytes = 16384;

    WebSocketForWebGL(ConnectCallback onConnect, ReceiveCallback onReceive, std::string name = {});
    ~WebSocketForWebGL() override;

    WebSocketForWebGL(const WebSocketForWebGL&) = delete;
    WebSocketForWebGL& operator=(const WebSocketForWebGL&) = delete;

    void Close() override;
    // `host` is the WebSocket address; `port` is not used.
    void Connect(const std::string& host, int port, int timeoutMillis) override;
    bool Connected() override;
    void Reconnect() override;
    void Send(std::unique_ptr<IMessageData> data) override;
    // The connect time-out.
    void Update() override;
    bool SetReceiveGate(ReceiveGate gate) override;
    void ResumeReceive() override;
    // Bytes of messages kept back for the receiver (a snapshot).
    size_t HeldBytes() const { return m_held.size() - m_heldAt; }

    // m_Name when not empty, else the address of the last Connect.
    std::string Name() const;

private:
    void OnWebSocketOpen(KilnEngine::Browser::BrowserWebSocket& sender, const KilnEngine::Browser::OpenEventArgs& e);
    void OnWebSocketClose(KilnEngine::Browser::BrowserWebSocket& sender, const KilnEngine::Browser::CloseEventArgs& e);
    void OnWebSocketError(KilnEngine::Browser::BrowserWebSocket& sender, const KilnEngine::Browser::ErrorEventArgs& e);
    void OnWebSocketMessage(KilnEngine::Browser::BrowserWebSocket& sender, KilnEngine::Browser::MessageEventArgs& e);
    void Unsubscribe(KilnEngine::Browser::BrowserWebSocket& socket);
    // Hands bytes to onReceive, logging what it throws.
    void Hand(const uint8_t* bytes, size_t count);
    // Behind what is kept already.
    void Keep(const uint8_t* bytes, size_t count);
    void ForgetHeld();

    std::shared_ptr<KilnEngine::Browser::BrowserWebSocket> _webSocket;
    std::string m_Name;
    std::string m_url;
    ConnectCallback m_onConnect;
    ReceiveCallback m_onReceive;
    float m_connectTimeout = 0.0f;
    bool _isConnected = false;
    bool _isConnecting = false;
    float _connectingTime = 0.0f;
    ReceiveGate m_recvGate;
    // Message bytes the gate held back, from m_heldAt on.
    std::vector<uint8_t> m_held;
    size_t m_heldAt = 0;
};

} // namespace Networking

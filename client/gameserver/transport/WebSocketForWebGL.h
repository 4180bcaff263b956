#pragma once
// Networking::WebSocketForWebGL: the game connection over the browser
// WebSocket of the web build. Single-threaded: every call and every browser
// event happens on the main thread. The connect time-out is counted in
// Update() from the frame's scaled delta time (no floor: 0 times out in the
// first frame). Each record goes out as one binary message.

#include "client/gameserver/transport/ISocketClient.h"

#include <memory>
#include <string>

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

    // m_Name when not empty, else the address of the last Connect.
    std::string Name() const;

private:
    void OnWebSocketOpen(KilnEngine::Browser::BrowserWebSocket& sender, const KilnEngine::Browser::OpenEventArgs& e);
    void OnWebSocketClose(KilnEngine::Browser::BrowserWebSocket& sender, const KilnEngine::Browser::CloseEventArgs& e);
    void OnWebSocketError(KilnEngine::Browser::BrowserWebSocket& sender, const KilnEngine::Browser::ErrorEventArgs& e);
    void OnWebSocketMessage(KilnEngine::Browser::BrowserWebSocket& sender, KilnEngine::Browser::MessageEventArgs& e);
    void Unsubscribe(KilnEngine::Browser::BrowserWebSocket& socket);

    std::shared_ptr<KilnEngine::Browser::BrowserWebSocket> _webSocket;
    std::string m_Name;
    std::string m_url;
    ConnectCallback m_onConnect;
    ReceiveCallback m_onReceive;
    float m_connectTimeout = 0.0f;
    bool _isConnected = false;
    bool _isConnecting = false;
    float _connectingTime = 0.0f;
};

} // namespace Networking

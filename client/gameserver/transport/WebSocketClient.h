#pragma once
// Networking::WebSocketClient: the game connection over a WebSocket (ws:// or
// wss://, Boost.Beast; wss verifies the server's certificate and name).
//
// Connect replaces the current client and starts the connect on the
// transport's I/O thread (started by the first Connect, joined by the
// destructor), with a delay of max(1000, timeoutMillis) ms beside it: open
// first reports CONNECTED and starts the receive and send chains, a failure
// first reports FAILED, the delay first reports TIMED_OUT without aborting
// the attempt, and a client that opens after that is closed again. Received
// bytes go to onReceive as they arrive (message boundaries are not looked
// at); queued records go out batched into one binary message per send.
// The callbacks run on the I/O thread without the lock. A failed receive or
// send closes the client, so Connected() turns false. With a receive gate,
// a read that the gate refuses waits until ResumeReceive (the bytes wait in
// the socket); a replaced client's last read is never handed on.
//
// Records queued with Send stay queued across Connect/Reconnect and go out
// on the next open client.

#include "client/gameserver/transport/ISocketClient.h"
#include "client/gameserver/transport/IoThread.h"
#include "client/gameserver/transport/WebSocketUri.h"
#include "kiln/base/ConcurrentQueue.h"

#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Networking {

class WebSocketSession;

class WebSocketClient final : public ISocketClient {
public:
    static constexpr const char* CLOSE_STATUS = "200";
    static constexpr int THREAD_SLEEP_TIME = 20;
    static constexpr bool ENABLE_BATCH_SEND = true;

    static constexpr int kSendBufferLength = 2048;
    static constexpr int kMinConnectDelayMillis = 1000;
    static constexpr uint16_t kNormalClosure = 1000;

    static constexpr const char* kConnectError = "WebSocketClient.Connect> Error:";
    static constexpr const char* kConnectInnerError = "WebSocketClient.Connect> Inner Error:";
    static constexpr const char* kRecvError = "WebSocketClient.AsyncRecv>Error:";
    static constexpr const char* kSendError = "WebSocketClient.AsyncSend>Error:";
    static constexpr const char* kCloseError = "WebSocketClient.Close Error:";
    static constexpr const char* kLateOpen = "WebSocketClient.Connect> opened after its time-out, closed: ";
    static constexpr const char* kBadRecord = "WebSocketClient.Send, record size {0} outside its buffer of {1} bytes";

    WebSocketClient(ConnectCallback onConnect, ReceiveCallback onReceive, std::string name = {});
    ~WebSocketClient() override;

    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    void Close() override;
    // `host` is the WebSocket address; `port` is not used.
    void Connect(const std::string& host, int port, int timeoutMillis) override;
    bool Connected() override;
    void Reconnect() override;
    void Send(std::unique_ptr<IMessageData> data) override;
    void Update() override {}
    bool SetReceiveGate(ReceiveGate gate) override;
    void ResumeReceive() override;

    // m_Name when not empty, else the address of the last Connect.
    std::string Name();

    // Extra trust anchors for wss:// (PEM file), on top of the system's;
    // verification itself is never switched off. Empty: system's only.
    static void SetTrustedCaFile(std::string path);
    static void ResetForTests();

private:
    using ErrorCode = boost::system::error_code;

    std::shared_ptr<WebSocketSession> Current();
    bool IsCurrent(const std::shared_ptr<WebSocketSession>& session);
    void Report(const std::shared_ptr<WebSocketSession>& session, ConnectStatus status);
    void OnConnectDone(const std::shared_ptr<WebSocketSession>& session, const ErrorCode& error);
    void OnConnectDelay(const std::shared_ptr<WebSocketSession>& session);
    void CallRecv(const std::shared_ptr<WebSocketSession>& session);
    void OnRecv(const std::shared_ptr<WebSocketSession>& session, const ErrorCode& error, size_t received);
    void KickSend();
    void CallSend();
    size_t Batch();
    void OnSend(const std::shared_ptr<WebSocketSession>& session, const ErrorCode& error);
    void CloseBroken(const std::shared_ptr<WebSocketSession>& session);
    static std::shared_ptr<boost::asio::ssl::context> TlsContext();

    // Declared first so it outlives every session made on its context.
    IoThread m_IoThread{"WebSocketClient", IoThread::kAnyThreads};

    std::string m_Name;
    std::string m_url;
    WebSocketUri m_uri;
    ConnectCallback m_onConnect;
    ReceiveCallback m_onReceive;
    // The platform client; each keeps its own 5120-byte receive buffer, so a
    // replaced client's last read can't land in its successor's bytes.
    std::shared_ptr<WebSocketSession> m_websocket;
    int m_timeoutMillis = 0;
    // Shared with the write in flight, which keeps it alive if a new client
    // needs a buffer of its own meanwhile.
    std::shared_ptr<std::vector<uint8_t>> m_sendBuffer;
    std::mutex m_lockObj;
    System::Threading::ConcurrentQueue<std::unique_ptr<IMessageData>> m_sendQueue;
    // Under m_lockObj: the gate, and the client whose next read it refused.
    ReceiveGate m_recvGate;
    std::shared_ptr<WebSocketSession> m_recvHeld;

    // Send-chain state; only the I/O thread touches these.
    std::shared_ptr<WebSocketSession> m_sendingOn;
    bool m_sendInFlight = false;
    // The oldest queued record when it did not fit behind the last batch.
    std::unique_ptr<IMessageData> m_heldRecord;
    std::atomic<bool> m_kickPending{false};
};

} // namespace Networking

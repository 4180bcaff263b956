#pragma once
// KilnEngine::Browser::BrowserWebSocket: stand-in of the web build's browser
// WebSocket package. There is no browser here, so nothing goes over the
// network: the socket records what it is asked to do (connect, send, close)
// and a test (or a demo host) plays the browser by raising its events with
// RaiseOpen/RaiseMessage/RaiseError/RaiseClose. As in the browser, every
// event arrives on the main thread, one at a time, never inside the call
// that caused it (ConnectAsync and CloseAsync only change the state).
//
// Message events lend a buffer from the socket's pool; the handler reads
// RawData()/Length() and calls Use() to hand it back. Buffers not used by
// the handler go back when the event ends, counted by UnusedMessageEvents().
//
// BrowserWebSocketHost keeps track of the sockets made, so a test finds the
// one a transport opened, and can make the next construction or connect fail.

#include "kiln/base/Event.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace KilnEngine::Browser {

enum class WebSocketState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

struct OpenEventArgs {};

struct CloseEventArgs {
    uint16_t Code = 1005;
    std::string Reason;
    bool WasClean = false;
};

struct ErrorEventArgs {
    std::string Message;
    // Empty when the browser gave no error object.
    std::exception_ptr Exception;
};

class MessageEventArgs {
public:
    MessageEventArgs(std::vector<uint8_t>* buffer, size_t length, bool isBinary)
        : m_Buffer(buffer), m_Length(length), m_IsBinary(isBinary) {}

    // Valid until Use() or the end of the event.
    const uint8_t* RawData() const { return m_Buffer ? m_Buffer->data() : nullptr; }
    // Valid bytes in RawData(); the buffer itself may be longer.
    size_t Length() const { return m_Buffer ? m_Length : 0; }
    bool IsBinary() const { return m_IsBinary; }
    bool IsUsed() const { return m_Used; }
    // Hands the buffer back to the socket's pool.
    void Use() { m_Used = true; }

private:
    std::vector<uint8_t>* m_Buffer;
    size_t m_Length;
    bool m_IsBinary;
    bool m_Used = false;
};

class BrowserWebSocket : public std::enable_shared_from_this<BrowserWebSocket> {
    struct Token {};

public:
    // Pooled message buffers start at this size and grow to fit.
    static constexpr size_t kMessageBufferLength = 4096;

    // Throws System::ArgumentException for an address that is not ws:// or
    // wss://, or when the host was told to fail the next construction.
    // Shared so that an event handler may drop its owner's reference: the
    // socket lives until the event it is raising has ended.
    static std::shared_ptr<BrowserWebSocket> Create(std::string address);
    BrowserWebSocket(Token, std::string address);
    ~BrowserWebSocket();

    BrowserWebSocket(const BrowserWebSocket&) = delete;
    BrowserWebSocket& operator=(const BrowserWebSocket&) = delete;

    const std::string& Address() const { return m_Address; }
    WebSocketState ReadyState() const { return m_State; }

    System::Event<BrowserWebSocket&, const OpenEventArgs&> OnOpen;
    System::Event<BrowserWebSocket&, const CloseEventArgs&> OnClose;
    System::Event<BrowserWebSocket&, const ErrorEventArgs&> OnError;
    System::Event<BrowserWebSocket&, MessageEventArgs&> OnMessage;

    // Starts connecting (state Connecting). Throws System::InvalidOperationException
    // when the host was told to fail the next connect.
    void ConnectAsync();
    // Starts closing (state Closing) unless already closing or closed; the
    // close event follows when the browser raises it.
    void CloseAsync();
    // Throws System::InvalidOperationException when the socket is not open.
    void SendAsync(const uint8_t* bytes, size_t count);

    // --- the browser's side (tests, demo hosts) ---
    bool ConnectCalled() const { return m_ConnectCalls > 0; }
    int CloseCalls() const { return m_CloseCalls; }
    // Every message sent, in order.
    const std::vector<std::vector<uint8_t>>& SentMessages() const { return m_Sent; }
    void RaiseOpen();
    // A binary message; the handler sees a pooled buffer possibly longer
    // than the message.
    void RaiseMessage(const std::vector<uint8_t>& bytes);
    void RaiseError(const std::string& message, std::exception_ptr exception = nullptr);
    void RaiseClose(uint16_t code = 1000, const std::string& reason = {});
    // Message events whose handler did not call Use().
    int UnusedMessageEvents() const { return m_UnusedMessages; }

private:
    std::string m_Address;
    WebSocketState m_State = WebSocketState::Connecting;
    int m_ConnectCalls = 0;
    int m_CloseCalls = 0;
    int m_UnusedMessages = 0;
    std::vector<std::vector<uint8_t>> m_Sent;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_FreeBuffers;
};

// Main-thread registry of the sockets alive, oldest first.
class BrowserWebSocketHost {
public:
    static const std::vector<BrowserWebSocket*>& Sockets();
    // The newest socket alive, or null.
    static BrowserWebSocket* Last();
    // Sockets made since the last reset (alive or not).
    static int CreatedCount();
    static void FailNextConstruction(std::string message);
    static void FailNextConnect(std::string message);
    static void ResetForTests();

private:
    friend class BrowserWebSocket;
    static void Register(BrowserWebSocket* socket);
    static void Unregister(BrowserWebSocket* socket);
    static bool TakeConstructionFailure(std::string& message);
    static bool TakeConnectFailure(std::string& message);
};

} // namespace KilnEngine::Browser

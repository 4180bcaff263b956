#pragma once
// Networking::ISocketClient: what the game connection needs of a transport.
// A transport connects, reports at most one status per attempt through its
// connect callback (CONNECTED, FAILED or, for the WebSocket transports,
// TIMED_OUT; a drop after connecting is only seen through Connected()),
// sends the bytes of each record as they are, and hands every chunk of
// received bytes to its receive callback. It knows nothing of frames.
//
// The callbacks are given to the transport's constructor:
//   onConnect(status)        - on a transport thread (TCP, WebSocket) or the
//                              main thread (browser WebSocket, or a TCP
//                              connect that can not even start);
//   onReceive(bytes, count)  - the first `count` bytes are new data, valid
//                              only during the call; on the transport's
//                              thread for TCP and WebSocket.
// A transport's destructor closes it and waits for its threads, so no
// callback runs after the transport is gone.
//
// A transport that can read straight into the receiver's memory takes a
// receive buffer source: before each read it asks the source for room and
// hands the bytes read there to onReceive (which then points into that
// room). Room the source can not give (an empty span) holds reading back
// until ResumeReceive, so a receiver that falls behind bounds its memory
// and the sender is slowed by the socket's own flow control.
//
// A transport that reads into its own buffers takes a receive gate instead:
// asked before each read (the browser transport: before each message it
// hands on), false holds reading back the same way until ResumeReceive.

#include "client/gameserver/IMessageData.h"
#include "client/gameserver/transport/ConnectStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Networking {

class ISocketClient {
public:
    using ConnectCallback = std::function<void(ConnectStatus status)>;
    using ReceiveCallback = std::function<void(const uint8_t* bytes, int count)>;
    // Called on the transport's receiving thread before each read.
    using ReceiveBufferSource = std::function<std::span<uint8_t>()>;
    // The same thread, before each read: whether the receiver takes more.
    using ReceiveGate = std::function<bool()>;

    virtual ~ISocketClient() = default;

    virtual void Close() = 0;
    virtual void Connect(const std::string& host, int port, int timeoutMillis) = 0;
    virtual bool Connected() = 0;
    virtual void Reconnect() = 0;
    // Takes the record; its Complete runs once its bytes are copied out.
    virtual void Send(std::unique_ptr<IMessageData> data) = 0;
    // Once per frame on the main thread.
    virtual void Update() = 0;

    // Before the first Connect. False (the default): the transport reads
    // into its own buffers and never asks.
    virtual bool SetReceiveBufferSource(ReceiveBufferSource /*source*/) { return false; }
    // Before the first Connect, for transports that do not take a source.
    // False (the default): the transport reads on whatever the receiver does.
    virtual bool SetReceiveGate(ReceiveGate /*gate*/) { return false; }
    // Main thread: reading held back by an empty span or a closed gate goes
    // on (no effect when nothing is held back).
    virtual void ResumeReceive() {}
};

} // namespace Networking

#pragma once
// Networking::SocketClient: the game connection over a plain TCP socket.
// Connect resolves on the calling thread and connects asynchronously; sends,
// receives and the connect completion run on the transport's own I/O thread
// (started by the first Connect, joined by the destructor). Queued frames
// are coalesced into one 16384-byte buffer per send; a frame larger than the
// buffer goes out in buffer-sized pieces, in order, so it never holds back
// the frames behind it. Every stop (Close, peer close, a failed or empty
// send or receive) returns to NONE without a status report.
//
// A completed read is followed by direct reads while the socket has bytes
// (kReadsPerTurn at most), so a busy stream costs no trip through the I/O
// loop per read. With a receive buffer source each read lands straight in
// the room the source lends (at most BUFFER_LENGTH bytes of it); an empty
// lend parks reading on an idle timer until ResumeReceive cancels it.
//
// Both callbacks run while the transport's lock is held (it is recursive, so
// a callback may call Connected() or Send()); never destroy the transport
// from inside one of its callbacks.

#include "client/gameserver/transport/ISocketClient.h"
#include "client/gameserver/transport/IoThread.h"
#include "client/gameserver/transport/MessageQueue.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace Networking {

class SocketClient final : public ISocketClient {
public:
    static constexpr int BUFFER_LENGTH = 16384;
    // Reads in a row from one completion while the socket has bytes.
    static constexpr int kReadsPerTurn = 16;

    static constexpr const char* kConnectException = "SocketClient.Connect, Exception:";
    static constexpr const char* kBeginConnectException = "SocketClient.Connect, BeginConnect, Exception:{0}";
    static constexpr const char* kZeroSend = "SocketClient.OnSend, Socket发送数据长度为零，主动关闭网络";
    static constexpr const char* kCloseException = "Close Exception >>> {0}";
    static constexpr const char* kReconnectNotImplemented = "SocketClient.Reconnect is not implemented";
    static constexpr const char* kBadRecord = "SocketClient.Send, record size {0} outside its buffer of {1} bytes";

    SocketClient(ConnectCallback onConnect, ReceiveCallback onReceive);
    ~SocketClient() override;

    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    void Close() override;
    // timeoutMillis is not used: the attempt lasts as long as the system's
    // TCP connect.
    void Connect(const std::string& host, int port, int timeoutMillis) override;
    bool Connected() override;
    // Throws System::NotImplementedException.
    void Reconnect() override;
    // Not connected: the record is dropped (neither sent nor completed).
    void Send(std::unique_ptr<IMessageData> data) override;
    void Update() override {}
    bool SetReceiveBufferSource(ReceiveBufferSource source) override;
    void ResumeReceive() override;

    // Reports `status` when `lastStatus` is CONNECTING.
    void SetConnectResult(ConnectStatus status, ConnectStatus lastStatus);

    // A snapshot of the attempt's state (tests and diagnostics).
    ConnectStatus Status();

private:
    using Socket = boost::asio::ip::tcp::socket;

    void Stop();
    void FailConnect(const std::string& catchLog);
    void OnConnect(uint64_t generation, const boost::system::error_code& error);
    void CallSend();
    void FillSendBuffer();
    void OnSend(uint64_t generation, const boost::system::error_code& error, size_t sent);
    void CallRecv(uint64_t generation);
    void OnRecv(uint64_t generation, boost::system::error_code error, size_t received);
    // Caller holds the lock: where the next read goes (m_ReadInto,
    // m_ReadRoom); false when no room was lent (reading is then held back).
    bool PrepareRead(uint64_t generation);
    // No room lent: waits for ResumeReceive (or a Stop) without a read.
    void HoldReceive(uint64_t generation);

    // Declared first so it outlives every socket made on its context.
    IoThread m_IoThread{"SocketClient", IoThread::kThisThreadOnly};

    ConnectStatus m_Status = ConnectStatus::NONE;
    ConnectCallback m_OnConnectCall;
    ReceiveCallback m_OnRecvCall;
    bool m_Sending = false;
    int m_SendSize = 0;
    std::unique_ptr<Socket> m_Socket;
    std::vector<uint8_t> m_SendBuffer;
    std::vector<uint8_t> m_RecvBuffer;
    ReceiveBufferSource m_RecvSource;
    // Where the pending read puts its bytes (m_RecvBuffer or lent room).
    uint8_t* m_ReadInto = nullptr;
    size_t m_ReadRoom = 0;
    bool m_RecvHeld = false;
    // Never expires: its wait ends only by cancel (ResumeReceive, Stop).
    boost::asio::steady_timer m_ResumeTimer;
    MessageQueue m_SendQueue;
    std::recursive_mutex m_Locker;

    // Set once the connect completed; Stop clears it with the socket.
    bool m_SocketConnected = false;
    // Bumped by every Stop and Connect: completions of an older socket find
    // a different number and leave the current one alone.
    uint64_t m_Generation = 0;
    // A frame larger than the send buffer, copied into it piece by piece.
    std::unique_ptr<IMessageData> m_LargeRecord;
    int m_LargeOffset = 0;
};

} // namespace Networking

#pragma once
// NetworkLink: the receiving end of one transport. The transport's two
// callbacks lead here (on the transport's thread): a connect status becomes
// a status record, received bytes are cut into frames by their length
// prefixes, whatever the chunk boundaries: plain frames in a row become one
// run record (ReceivedData), a compressed one a record of its own, and the
// records of one chunk join the queue together. Bytes of a
// frame not yet complete wait in the link's stream for the next chunk.
//
// Every transport gets a link of its own (and the connection a fresh queue
// at every Connect), so a replaced transport finishing late can only reach
// its own, abandoned link: never the queue or the stream of the next one.
//
// The link reuses its own delivered records (Recycle, from the main thread,
// a whole frame's worth at a time), so a busy connection takes no lock per
// record and allocates nothing once it has as many records as it keeps in
// flight; up to kMaxSpareRecords wait for reuse, the rest go back to the
// connection's pool.
//
// A length prefix below RECV_HEADER_LENGTH or above the channel's maximum
// can never be cut: the link logs why, drops everything it receives from
// then on and asks for the connection to be closed, which the connection's
// per-frame step does on the main thread (a transport must not be closed
// from inside its own callback). A damaged gzip payload does the same and
// then lets the error reach the transport, which stops. A new CONNECTED
// status starts from an empty stream.

#include "client/gameserver/NetworkChannel.h"
#include "client/gameserver/PayloadInflater.h"
#include "client/gameserver/ReceivedData.h"
#include "client/gameserver/RecvQueue.h"
#include "client/gameserver/transport/ConnectStatus.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Manager {

class NetworkLink {
public:
    static constexpr const char* kBadLengthLog =
        "NetworkManager.OnDecode> frame length {0} outside {1}..{2}, closing the connection";
    static constexpr const char* kDecodeFailedLog = "NetworkManager.OnDecode> {0}, closing the connection";
    // Delivered records kept for reuse at most; a flood deeper than this
    // allocates the difference again.
    static constexpr size_t kMaxSpareRecords = 4096;

    NetworkLink(std::shared_ptr<NetworkChannel> channel, std::shared_ptr<RecvQueue> queue);
    ~NetworkLink();

    NetworkLink(const NetworkLink&) = delete;
    NetworkLink& operator=(const NetworkLink&) = delete;

    // The transport's status callback.
    void OnConnect(Networking::ConnectStatus status);
    // The transport's receive callback: `count` new bytes at `bytes`.
    void OnDecode(const uint8_t* bytes, int count);

    // Main thread: delivered records of this link, back for reuse (cleared);
    // leaves `records` empty.
    void Recycle(RecvQueue::Records& records);
    bool Owns(const ReceivedData& data) const noexcept { return data.Home() == this; }

    const std::shared_ptr<RecvQueue>& Queue() const noexcept { return m_Queue; }
    // True once after the stream turned out broken (main thread closes).
    bool TakeCloseRequest() noexcept { return m_CloseRequested.exchange(false); }
    bool Broken() const noexcept { return m_Broken.load(); }
    // Bytes waiting for the rest of their frame (a snapshot).
    size_t PendingBytes() const;
    // Records waiting for reuse (a snapshot).
    size_t SpareRecords() const;

private:
    // Cuts whole frames from bytes[0..count) into the batch; returns the
    // bytes consumed.
    size_t Cut(const uint8_t* bytes, size_t count);
    std::unique_ptr<ReceivedData> TakeRecord();
    // One record for `frameCount` whole plain frames of `bytes` bytes.
    void PushRun(const uint8_t* frames, size_t bytes, int32_t frameCount);
    void Break();
    // Keeps bytes[0..count) at the start of the stream.
    void Keep(const uint8_t* bytes, size_t count);

    const std::shared_ptr<NetworkChannel> m_Channel;
    const std::shared_ptr<RecvQueue> m_Queue;

    // Guards the stream, the inflater, the batch and the cache; transports
    // deliver one chunk at a time, so it is never contended in practice.
    mutable std::mutex m_Lock;
    std::vector<uint8_t> m_RecvStream;
    size_t m_StreamLength = 0;
    PayloadInflater m_Inflater;
    RecvQueue::Records m_Batch;
    // Records the cutting side took from the spares in one go.
    RecvQueue::Records m_Cache;

    mutable std::mutex m_SpareLock;
    RecvQueue::Records m_Spare;

    std::atomic<bool> m_Broken{false};
    std::atomic<bool> m_CloseRequested{false};
};

} // namespace Manager

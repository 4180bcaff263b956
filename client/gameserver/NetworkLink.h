#pragma once
// NetworkLink: the receiving end of one transport. The transport's two
// callbacks lead here (on the transport's thread): a connect status becomes
// a status record, received bytes are cut into frames by their length
// prefixes, whatever the chunk boundaries.
//
// The stream is gathered in a record of its own (the stream record). A
// transport that takes a receive buffer source reads straight into the
// room at its end (LendReceiveBuffer); others hand over their bytes, which
// are appended. After each chunk the whole plain frames at the start of the
// stream leave in one step: the stream record itself joins the queue as a
// run record (ReceivedData, FrameCount frames back to back, headers
// included) and the bytes of an incomplete frame behind them start the next
// stream record. A compressed frame is gunzipped into a record of its own.
// The records of one chunk join the queue together, under one lock.
//
// Every transport gets a link of its own (and the connection a fresh queue
// at every Connect), so a replaced transport finishing late can only reach
// its own, abandoned link: never the queue or the stream of the next one.
// Links are numbered by the connection (their generation) and every record
// a link cuts carries its number, so a record of an earlier link is told
// from the current link's whatever memory the links happen to share.
//
// The link reuses its own delivered records (Recycle, from the main thread,
// a batch at a time), the last delivered first, so a busy connection keeps
// a small working set in the caches and allocates nothing once it has it.
// At most kMaxRecordsInFlight records wait in the queue or in delivery:
// beyond that a lending transport gets no room and a transport that reads
// into its own buffers is told to wait (AcceptsMore), so either stops
// reading until the main thread has handed records back and resumed it
// (Recycle says when).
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
#include <span>
#include <vector>

namespace Manager {

class NetworkLink {
public:
    static constexpr const char* kBadLengthLog =
        "NetworkManager.OnDecode> frame length {0} outside {1}..{2}, closing the connection";
    static constexpr const char* kDecodeFailedLog = "NetworkManager.OnDecode> {0}, closing the connection";
    // Room at the end of the stream offered to each read.
    static constexpr size_t kReadRoom = 16384;
    // A stream record's buffer at least: a read's room and the incomplete
    // frame that waits in front of it.
    static constexpr size_t kStreamBufferBytes = 2 * kReadRoom;
    // Records queued or being delivered before a transport is held back
    // (about a megabyte of plain frames). Checked before each read, so one
    // read of many small gzip frames, a record each, can pass it.
    static constexpr size_t kMaxRecordsInFlight = 64;
    // Delivered records kept for reuse at most (a read of many gzip frames
    // can leave more); the rest go back to the connection's pool.
    static constexpr size_t kMaxSpareRecords = 4 * kMaxRecordsInFlight;
    static_assert(kMaxRecordsInFlight < RecvQueue::kReservedRecords);
    // Spare records whose buffer grew beyond this (a very large frame) go
    // back to the pool instead of staying with the link.
    static constexpr size_t kMaxSpareBufferBytes = 1 << 20;

    // `generation`: the link's number, above 0 and never reused by the connection.
    NetworkLink(std::shared_ptr<NetworkChannel> channel, std::shared_ptr<RecvQueue> queue, uint64_t generation);
    ~NetworkLink();

    NetworkLink(const NetworkLink&) = delete;
    NetworkLink& operator=(const NetworkLink&) = delete;

    // The transport's status callback.
    void OnConnect(Networking::ConnectStatus status);
    // The transport's receive callback: `count` new bytes at `bytes` (in
    // place when they are in the room last lent).
    void OnDecode(const uint8_t* bytes, int count);
    // The transport's receive buffer source: room at the end of the stream,
    // or nothing while kMaxRecordsInFlight records are out.
    std::span<uint8_t> LendReceiveBuffer();
    // The receive gate of a transport that reads into its own buffers:
    // false while kMaxRecordsInFlight records are out (the next read waits
    // for ResumeReceive).
    bool AcceptsMore() noexcept;

    // Main thread: delivered records of this link, back for reuse (cleared);
    // leaves `records` empty. True when a transport held back for want of
    // room should now be resumed.
    bool Recycle(RecvQueue::Records& records);
    bool Owns(const ReceivedData& data) const noexcept { return data.Link() == m_Generation; }
    uint64_t Generation() const noexcept { return m_Generation; }

    const std::shared_ptr<RecvQueue>& Queue() const noexcept { return m_Queue; }
    // True once after the stream turned out broken (main thread closes).
    bool TakeCloseRequest() noexcept {
        // Read first: the per-frame poll must not take the line from the cutting thread.
        return m_CloseRequested.load(std::memory_order_relaxed) && m_CloseRequested.exchange(false);
    }
    bool Broken() const noexcept { return m_Broken.load(); }
    // Bytes waiting for the rest of their frame (a snapshot).
    size_t PendingBytes() const;
    // Records waiting for reuse (a snapshot).
    size_t SpareRecords() const;
    // Records queued or in delivery (a snapshot).
    size_t RecordsInFlight() const noexcept { return m_InFlight.load(std::memory_order_relaxed); }

private:
    // Cuts the whole frames at the start of the stream into the batch.
    void Cut();
    std::unique_ptr<ReceivedData> TakeRecord();
    // The stream record leaves as a run of `frameCount` frames in its first
    // `runBytes` bytes; the stream goes on with its bytes from `restFrom`.
    void HandOver(size_t runBytes, int32_t frameCount, size_t restFrom);
    // Makes sure the stream record exists and holds `length` bytes, keeping
    // what it has.
    void Reserve(size_t length);
    void Push(std::unique_ptr<ReceivedData> data);
    void Break();

    const std::shared_ptr<NetworkChannel> m_Channel;
    const std::shared_ptr<RecvQueue> m_Queue;
    const uint64_t m_Generation;

    // Guards the stream, the inflater and the batch; transports
    // deliver one chunk at a time, so it is never contended in practice.
    mutable std::mutex m_Lock;
    std::unique_ptr<ReceivedData> m_Stream;
    size_t m_StreamLength = 0;
    // The room last lent (its start), or null.
    const uint8_t* m_LentAt = nullptr;
    size_t m_LentRoom = 0;
    PayloadInflater m_Inflater;
    RecvQueue::Records m_Batch;

    // The main thread's side: written per recycled batch, apart from the
    // cutting side's fields.
    alignas(64) mutable std::mutex m_SpareLock;
    RecvQueue::Records m_Spare;
    std::atomic<size_t> m_InFlight{0};
    // Set by the cutting side when it lent nothing; taken by Recycle.
    std::atomic<bool> m_WaitingForRoom{false};

    alignas(64) std::atomic<bool> m_Broken{false};
    std::atomic<bool> m_CloseRequested{false};
};

} // namespace Manager

#pragma once
// NetworkManager.ReceivedData: one received frame or connection status as
// the Lua receive callback gets it (Size is the payload length, after
// decompression). Pooled: the buffer starts with INITIAL_BUFFER_LENGTH bytes
// and grows as PooledMessage says. Clear() (run when the record goes back
// to its pool) resets every other field, so a status record never shows the
// payload of the frame the record carried before.
//
// A record cut from a transport's stream may instead carry a run of
// FrameCount whole server frames, headers included, back to back in its
// buffer (Size bytes in all), with their headers read once into Frames()
// while cutting; the delivery hands them out one by one, as if each had a
// record of its own, without going back to the buffer. That keeps a busy
// connection to one record per received chunk.

#include "client/gameserver/NetworkState.h"
#include "client/gameserver/PooledMessage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Manager {

// One frame of a run: where it starts in the record's buffer and its header.
struct RunFrame {
    uint32_t Offset = 0;
    int32_t Length = 0;
    uint16_t Opcode = 0;
    uint16_t ErrCode = 0;
    uint8_t ChkCode = 0;
};

// Cache-line aligned: the transport's thread fills one record while the
// main thread reads and clears its neighbours.
class alignas(64) ReceivedData final : public PooledMessage {
public:
    static constexpr int32_t INITIAL_BUFFER_LENGTH = 2048;
    // Frame slots a run record starts with once it carries a run.
    static constexpr size_t MIN_FRAME_SLOTS = 64;

    // NetworkState::Received for a frame, Connected/Disconnected for a status.
    int32_t State = NetworkState::Received;
    // As received, bit 0 (gzip) included.
    uint8_t ChkCode = 0;
    // 0..65535 for a frame, -1 for a status record.
    int32_t Opcode = 0;
    int32_t ErrCode = 0;
    // 0: one frame (payload in the buffer) or a status; else the number of
    // raw frames the buffer holds.
    int32_t FrameCount = 0;

    ReceivedData() : PooledMessage(INITIAL_BUFFER_LENGTH) {}

    // The run's frames, in order.
    std::span<const RunFrame> Frames() const noexcept {
        return {m_FrameSlots.data(), static_cast<size_t>(std::max(FrameCount, 0))};
    }
    // Room for at least `count` frame entries, those in it kept; grows by
    // half at least and is kept across uses like the buffer.
    RunFrame* FrameSlots(size_t count) {
        if (m_FrameSlots.size() < count)
            m_FrameSlots.resize(std::max({count, m_FrameSlots.size() * 3 / 2, MIN_FRAME_SLOTS}));
        return m_FrameSlots.data();
    }
    size_t FrameSlotCount() const noexcept { return m_FrameSlots.size(); }

    // Fields back to a fresh record's; the buffers and Complete stay.
    void Clear() noexcept {
        State = NetworkState::Received;
        ChkCode = 0;
        Opcode = 0;
        ErrCode = 0;
        FrameCount = 0;
        set_Size(0);
        m_Link = 0;
    }

    // The generation of the receiving link that cut the record and recycles
    // it itself; 0 for records made on the main thread, which go back
    // through Complete.
    uint64_t Link() const noexcept { return m_Link; }
    void set_Link(uint64_t generation) noexcept { m_Link = generation; }

private:
    std::vector<RunFrame> m_FrameSlots;
    uint64_t m_Link = 0;
};

} // namespace Manager

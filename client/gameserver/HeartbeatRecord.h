#pragma once
// HeartbeatRecord: the game connection's heartbeat timing and statistics.
// Sending the client's heartbeat opcode starts a measurement when none is
// outstanding; receiving the server's reply opcode ends it, rounding the
// duration up to a whole millisecond. Every field lives under the record's
// own lock: the send side runs on the main thread, the reply side on the
// transport's thread, and the debug overlay reads the figures.
//
// Opcodes compare as 32-bit values (the frame's unsigned 16-bit opcode
// against the signed 16-bit setting), so a setting outside 0..32767 never
// matches. Durations are taken on the monotonic clock (in 100 ns ticks), so
// a wall-clock step can't make one negative.

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

namespace Manager {

class HeartbeatRecord {
public:
    static constexpr int64_t TicksPerMillisecond = 10000;
    // The shortest duration before the first reply.
    static constexpr int32_t NoMinimum = std::numeric_limits<int32_t>::max();

    int16_t ClientCode() const noexcept { return m_ClientCode.load(std::memory_order_relaxed); }
    void SetClientCode(int16_t code) noexcept { m_ClientCode.store(code, std::memory_order_relaxed); }
    int16_t ServerCode() const noexcept { return m_ServerCode.load(std::memory_order_relaxed); }
    void SetServerCode(int16_t code) noexcept { m_ServerCode.store(code, std::memory_order_relaxed); }

    // A frame with this opcode went out: starts timing when it is the
    // client's heartbeat and none is outstanding.
    void OnSent(uint16_t opcode);
    // A frame with this opcode came in: times it when it is the server's
    // reply and a heartbeat is outstanding. Returns whether it was timed.
    bool OnReceived(uint16_t opcode);

    // Forgets the outstanding heartbeat (a message dropped while not connected).
    void ForgetOutstanding();
    // Connect and Close: no outstanding heartbeat, last duration 0.
    void ClearLast();
    // Every figure back to its start.
    void Reset();

    int32_t HeartBeatDurationMs() const;
    int32_t MaxHeartBeatDurationMs() const;
    // 0 before the first timed reply.
    int32_t MinHeartBeatDurationMs() const;
    int32_t AvgHeartBeatDurationMs() const;
    int32_t HeartbeatTimes() const;
    int64_t TotalHeartbeatDurationMs() const;
    // The tick at which the outstanding heartbeat went out; 0 when none.
    int64_t SendHeartbeatTime() const;

    // Monotonic time in 100 ns ticks, never 0 (0 means "none outstanding").
    static int64_t NowTicks();

private:
    std::atomic<int16_t> m_ClientCode{0};
    std::atomic<int16_t> m_ServerCode{0};

    mutable std::mutex m_Lock;
    int64_t m_SendHeartbeatTime = 0;
    int32_t m_HeartbeatTimes = 0;
    int64_t m_TotalHeartbeatDurationMs = 0;
    int32_t m_MaxHeartBeatDurationMs = 0;
    int32_t m_MinHeartbeatDurationMs = NoMinimum;
    int32_t m_AvgHeartBeatDurationMs = 0;
    int32_t m_HeartBeatDurationMs = 0;
};

} // namespace Manager

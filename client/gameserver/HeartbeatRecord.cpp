/*
 * Times heartbeat round trips and keeps running statistics on them. OnSent stores a start tick,
 * and the matching OnReceived turns it into a duration, folds that into the figures and clears the
 * tick, so one send yields at most one sample. The start tick doubles as the state flag, with 0
 * meaning nothing is outstanding. Getters take the lock one figure at a time, so two successive
 * calls may straddle an update.
 */
#include "client/gameserver/HeartbeatRecord.h"

#include "kiln/base/Clock.h"

#include <algorithm>
#include <cmath>

namespace Manager {

int64_t HeartbeatRecord::NowTicks() {
    const double seconds = System::Clock::Current().MonotonicSeconds();
    const auto ticks = static_cast<int64_t>(std::llround(seconds * static_cast<double>(System::Clock::TicksPerSecond)));
    // A clock still at zero would yield tick 0, which reads as "none outstanding", so the result
    // is raised to at least 1.
    return std::max<int64_t>(ticks, 1);
}

void HeartbeatRecord::OnSent(uint16_t opcode) {
    if (static_cast<int32_t>(opcode) != static_cast<int32_t>(ClientCode())) return;
    // Read before locking, so a wait for the lock doesn't push the start time later.
    const int64_t now = NowTicks();
    std::lock_guard<std::mutex> guard(m_Lock);
    // A heartbeat sent while another is outstanding is not timed.
    if (m_SendHeartbeatTime == 0) m_SendHeartbeatTime = now;
}

bool HeartbeatRecord::OnReceived(uint16_t opcode) {
    if (static_cast<int32_t>(opcode) != static_cast<int32_t>(ServerCode())) return false;
    const int64_t now = NowTicks();
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_SendHeartbeatTime <= 0) return false;
    // The tick was read before the lock, so a send that got the lock first may have stored a later
    // one; the clamp turns that negative difference into 0.
    const int64_t elapsed = std::max<int64_t>(now - m_SendHeartbeatTime, 0);
    // Adding 9999 before dividing rounds up: 10000 ticks give 1 ms, 10001 give 2, and 0 stays 0.
    const int64_t roundedUp = (elapsed + TicksPerMillisecond - 1) / TicksPerMillisecond;
    const auto duration = static_cast<int32_t>(std::min<int64_t>(roundedUp, NoMinimum));
    m_HeartBeatDurationMs = duration;
    ++m_HeartbeatTimes;
    m_MaxHeartBeatDurationMs = std::max(m_MaxHeartBeatDurationMs, duration);
    m_MinHeartbeatDurationMs = std::min(m_MinHeartbeatDurationMs, duration);
    m_TotalHeartbeatDurationMs += duration;
    m_SendHeartbeatTime = 0;
    // The count was raised above, so the divisor is at least 1. Dividing the full total keeps
    // rounding errors from piling up: samples of 10 and 15 ms give 25 / 2 = 12.
    m_AvgHeartBeatDurationMs = static_cast<int32_t>(m_TotalHeartbeatDurationMs / m_HeartbeatTimes);
    return true;
}

void HeartbeatRecord::ForgetOutstanding() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_SendHeartbeatTime = 0;
}

void HeartbeatRecord::ClearLast() {
    std::lock_guard<std::mutex> guard(m_Lock);
    // A reply arriving after this finds no start tick and is not timed; the count, total, average
    // and extremes are kept.
    m_SendHeartbeatTime = 0;
    m_HeartBeatDurationMs = 0;
}

void HeartbeatRecord::Reset() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_SendHeartbeatTime = 0;
    m_HeartbeatTimes = 0;
    m_TotalHeartbeatDurationMs = 0;
    m_MaxHeartBeatDurationMs = 0;
    m_AvgHeartBeatDurationMs = 0;
    m_HeartBeatDurationMs = 0;
    // Starting at the largest value lets std::min take the first sample; starting at 0 would pin
    // the minimum there.
    m_MinHeartbeatDurationMs = NoMinimum;
}

int32_t HeartbeatRecord::HeartBeatDurationMs() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_HeartBeatDurationMs;
}

int32_t HeartbeatRecord::MaxHeartBeatDurationMs() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_MaxHeartBeatDurationMs;
}

int32_t HeartbeatRecord::MinHeartBeatDurationMs() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_MinHeartbeatDurationMs == NoMinimum ? 0 : m_MinHeartbeatDurationMs;
}

int32_t HeartbeatRecord::AvgHeartBeatDurationMs() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_AvgHeartBeatDurationMs;
}

int32_t HeartbeatRecord::HeartbeatTimes() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_HeartbeatTimes;
}

int64_t HeartbeatRecord::TotalHeartbeatDurationMs() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_TotalHeartbeatDurationMs;
}

int64_t HeartbeatRecord::SendHeartbeatTime() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_SendHeartbeatTime;
}

} // namespace Manager

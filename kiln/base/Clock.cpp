/*
 * Keeps the process clock in one mutex-guarded pointer and derives tick counts from whichever
 * clock is installed. The first read after start or Reset creates a SystemClock; Set swaps in
 * another. Tick values are built by scaling that clock's Unix milliseconds and adding the epoch
 * constant.
 */
#include "kiln/base/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace System {

namespace {
int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex g_ClockLock;
std::shared_ptr<IClock> g_Clock;

// Check and creation share one lock, so two first readers cannot create separate clocks.
std::shared_ptr<IClock> CurrentShared() {
    std::lock_guard<std::mutex> lock(g_ClockLock);
    if (!g_Clock) g_Clock = std::make_shared<SystemClock>();
    return g_Clock;
}
} // namespace

SystemClock::SystemClock() : m_StartNanos(SteadyNanos()) {}

int64_t SystemClock::UtcNowMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double SystemClock::MonotonicSeconds() const {
    return static_cast<double>(SteadyNanos() - m_StartNanos) / 1e9;
}

int64_t SystemClock::LocalUtcOffsetSeconds() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int64_t>(local.tm_gmtoff);
}

void FakeClock::AdvanceSeconds(double seconds) {
    // Each conversion truncates on its own: 1.0625 s adds 1062 ms of wall time and 1062500
    // microseconds of monotonic time.
    m_UtcMillis += static_cast<int64_t>(seconds * 1000.0);
    m_MonoMicros += static_cast<int64_t>(seconds * 1e6);
}

const IClock& Clock::Current() {
    // The shared_ptr is kept alive by g_Clock until the next Set/Reset, which
    // tests only do between cases, never while other threads read.
    return *CurrentShared();
}

void Clock::Set(std::shared_ptr<IClock> clock) {
    std::lock_guard<std::mutex> lock(g_ClockLock);
    g_Clock = std::move(clock);
}

// The next read builds a new SystemClock, so MonotonicSeconds restarts near zero.
void Clock::Reset() { Set(nullptr); }

int64_t Clock::UtcNowTicks() { return UnixEpochTicks + UtcNowMillis() * TicksPerMillisecond; }

int64_t Clock::LocalNowTicks() {
    const IClock& c = Current();
    return UnixEpochTicks + (c.UtcNowMillis() + c.LocalUtcOffsetSeconds() * 1000) * TicksPerMillisecond;
}

} // namespace System

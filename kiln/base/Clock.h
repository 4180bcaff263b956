#pragma once
// Injectable clocks. Nothing in the program reads the system clock directly:
// production uses SystemClock, tests install a FakeClock and move it by hand.

#include <atomic>
#include <cstdint>
#include <memory>

namespace System {

class IClock {
public:
    virtual ~IClock() = default;
    // Wall clock: milliseconds since 1970-01-01 UTC.
    virtual int64_t UtcNowMillis() const = 0;
    // Monotonic seconds since the clock was created (never goes back).
    virtual double MonotonicSeconds() const = 0;
    // Offset of local time from UTC, in seconds (UTC+8 gives 28800).
    virtual int64_t LocalUtcOffsetSeconds() const = 0;
};

class SystemClock final : public IClock {
public:
    SystemClock();
    int64_t UtcNowMillis() const override;
    double MonotonicSeconds() const override;
    int64_t LocalUtcOffsetSeconds() const override;

private:
    int64_t m_StartNanos;
};

// Manually driven clock for tests. Safe to read from any thread.
class FakeClock final : public IClock {
public:
    explicit FakeClock(int64_t utcMillis = 1767225600000, int64_t localOffsetSeconds = 0)
        : m_UtcMillis(utcMillis), m_OffsetSeconds(localOffsetSeconds) {}

    int64_t UtcNowMillis() const override { return m_UtcMillis.load(); }
    double MonotonicSeconds() const override { return static_cast<double>(m_MonoMicros.load()) / 1e6; }
    int64_t LocalUtcOffsetSeconds() const override { return m_OffsetSeconds.load(); }

    // Moves wall and monotonic time together.
    void AdvanceSeconds(double seconds);
    void AdvanceMillis(int64_t millis) { AdvanceSeconds(static_cast<double>(millis) / 1000.0); }
    void SetUtcMillis(int64_t millis) { m_UtcMillis = millis; }
    void SetLocalUtcOffsetSeconds(int64_t seconds) { m_OffsetSeconds = seconds; }

private:
    std::atomic<int64_t> m_UtcMillis;
    std::atomic<int64_t> m_MonoMicros{0};
    std::atomic<int64_t> m_OffsetSeconds;
};

// The process clock. Set() installs a replacement (tests); Reset() goes back
// to the system clock. Install before starting threads that read it.
class Clock {
public:
    static const IClock& Current();
    static void Set(std::shared_ptr<IClock> clock);
    static void Reset();

    static int64_t UtcNowMillis() { return Current().UtcNowMillis(); }
    static int64_t UtcNowSeconds() { return FloorDiv(Current().UtcNowMillis(), 1000); }
    // .NET-style ticks (100 ns since 0001-01-01) of UTC and of local time.
    static int64_t UtcNowTicks();
    static int64_t LocalNowTicks();

    static constexpr int64_t TicksPerMillisecond = 10000;
    static constexpr int64_t TicksPerSecond = 10000000;
    // Ticks between 0001-01-01 and 1970-01-01.
    static constexpr int64_t UnixEpochTicks = 621355968000000000;

    static constexpr int64_t FloorDiv(int64_t a, int64_t b) {
        int64_t q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }
};

} // namespace System

/*
 * Installs a FakeClock behind the static Clock functions and reads time back through them; the
 * installed clock is shared by the whole process, so both tests end with Reset.
 */
#include "kiln/base/Clock.h"

#include <gtest/gtest.h>

using namespace System;

TEST(Clock, FakeClockDrivesTicksAndSeconds) {
    auto fake = std::make_shared<FakeClock>(1000, 8 * 3600);
    Clock::Set(fake);
    EXPECT_EQ(Clock::UtcNowTicks(), Clock::UnixEpochTicks + 1000 * Clock::TicksPerMillisecond);
    EXPECT_EQ(Clock::LocalNowTicks() - Clock::UtcNowTicks(), 8LL * 3600 * Clock::TicksPerSecond);
    // 1000 ms at the start plus 1.5 s gives 2500; the monotonic count starts from zero.
    fake->AdvanceSeconds(1.5);
    EXPECT_EQ(Clock::UtcNowMillis(), 2500);
    EXPECT_DOUBLE_EQ(fake->MonotonicSeconds(), 1.5);
    Clock::Reset();
}

TEST(Clock, SecondsPastYear2038DoNotOverflow) {
    auto fake = std::make_shared<FakeClock>(4102444800000LL); // 2100-01-01
    Clock::Set(fake);
    EXPECT_EQ(Clock::UtcNowSeconds(), 4102444800LL);
    fake->SetUtcMillis(-1500);
    EXPECT_EQ(Clock::UtcNowSeconds(), -2); // floor, not truncation
    Clock::Reset();
}

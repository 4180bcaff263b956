/*
 * Checks the time and id helpers against a clock that the tests control. The fixture puts a
 * FakeClock into the process-wide System::Clock, the time tests set UTC milliseconds and a local
 * offset on it, and the static TimeTool calls are compared with exact results. The clock has to be
 * set before the call, since TimeTool takes no time argument. The random-string test depends on no
 * clock value, so it does without the fixture.
 */
#include "sdk/core/tools/TimeTool.h"

#include "kiln/base/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Quillon::BrennSDK::Native::Server::Svimpl::Tools::TimeTool;

constexpr int64_t Hour = 3600;
constexpr int64_t Minute = 60;

class TimeToolTest : public ::testing::Test {
protected:
    // System::Clock is shared by the whole process, so TearDown has to undo this; a fake left
    // installed would go on answering tests outside the fixture.
    void SetUp() override { System::Clock::Set(m_Clock); }
    void TearDown() override { System::Clock::Reset(); }

    std::shared_ptr<System::FakeClock> m_Clock = std::make_shared<System::FakeClock>();
};

TEST_F(TimeToolTest, TimeInMillisIsTheUtcClock) {
    m_Clock->SetUtcMillis(1767225600123);
    // The offset is set to show that it has no effect: a local reading would be 28800000 higher,
    // 1767254400123.
    m_Clock->SetLocalUtcOffsetSeconds(8 * Hour);
    EXPECT_EQ(TimeTool::GetTimeInMillis(), 1767225600123);
}

// Hours and minutes have to come from the absolute offset: -12600 s and 12600 s both split into 3
// h and 30 min.
TEST_F(TimeToolTest, TimeZoneDropsTheSign) {
    struct Case {
        int64_t offsetSeconds;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {8 * Hour, "GMT08:00"},
        {5 * Hour, "GMT05:00"},
        {-5 * Hour, "GMT05:00"},
        {-(3 * Hour + 30 * Minute), "GMT03:30"},
        {3 * Hour + 30 * Minute, "GMT03:30"},
        {0, "GMT00:00"},
        {5 * Hour + 45 * Minute, "GMT05:45"},
        {14 * Hour, "GMT14:00"},
        {-12 * Hour, "GMT12:00"},
        {-30, "GMT00:00"}, // seconds are not shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetSeconds);
        m_Clock->SetLocalUtcOffsetSeconds(c.offsetSeconds);
        EXPECT_EQ(TimeTool::GetTimeZone(), c.expected);
    }
}

// The date fields come from UTC plus the offset. 45296789 ms is 12:34:56.789, which +05:45 moves
// to 18:19:56.789. One millisecond before the epoch must borrow from the previous day, so the
// division has to round down, not toward zero. An offset of -30 s shifts the seconds but leaves
// 00:00 in the suffix, still with its minus.
TEST_F(TimeToolTest, IsoTimeIsLocalWithMillisecondsAndSignedOffset) {
    struct Case {
        int64_t utcMillis;
        int64_t offsetSeconds;
        const char* expected;
    };
    // 1767225600000 is 2026-01-01T00:00:00Z.
    const std::vector<Case> cases = {
        {1767225600000, 0, "2026-01-01T00:00:00.000+00:00"},
        {1767225600007, 8 * Hour, "2026-01-01T08:00:00.007+08:00"},
        {1767225600999, -5 * Hour, "2025-12-31T19:00:00.999-05:00"},
        {1767225600000, -(3 * Hour + 30 * Minute), "2025-12-31T20:30:00.000-03:30"},
        {1767225600000 + 45296789, 5 * Hour + 45 * Minute, "2026-01-01T18:19:56.789+05:45"},
        {951782400000, 0, "2000-02-29T00:00:00.000+00:00"}, // leap day
        {0, 0, "1970-01-01T00:00:00.000+00:00"},
        {-1, 0, "1969-12-31T23:59:59.999+00:00"},
        {1767225600000, -30, "2025-12-31T23:59:30.000-00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        m_Clock->SetUtcMillis(c.utcMillis);
        m_Clock->SetLocalUtcOffsetSeconds(c.offsetSeconds);
        EXPECT_EQ(TimeTool::GetISOTimeString(), c.expected);
    }
}

TEST(TimeToolRandomTest, RandomStringIsALowercaseGuidAndUnique) {
    static const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    constexpr int Draws = 1000;
    std::set<std::string> seen;
    for (int i = 0; i < Draws; ++i) {
        std::string id = TimeTool::GetRandomString();
        // 32 hex digits and 4 hyphens. ASSERT stops at the first bad id instead of reporting up to
        // 1000 of them.
        ASSERT_EQ(id.size(), 36u);
        ASSERT_TRUE(std::regex_match(id, guid)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(Draws));
}

} // namespace

/*
 * Checks how Util turns the clock, time zone offsets and date texts into timestamps, and
 * timestamps back into text. The fixture installs a fake clock in a process-wide slot, starting at
 * a fixed instant with a zero offset; a test moves the instant or the offset first and then calls
 * Util, so results do not depend on the machine. Results in seconds are 32-bit and clamp at the
 * limits, and a date text that cannot be parsed gives zero.
 */
#include "foundation/helper/Util.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

using Helper::Util;

namespace {

// 2026-01-01 00:00:00 UTC.
constexpr int64_t kNowMillis = 1767225600000;
// Must stay equal to kNowMillis / 1000, because the tests set the clock with one and compare with
// the other.
constexpr int32_t kNowSeconds = 1767225600;
// 2024-02-29 12:30:15 UTC.
constexpr int32_t kLeapNoon = 1709209815;

class UtilTimeTest : public ::testing::Test {
protected:
    void SetUp() override { System::Clock::Set(m_Clock); }
    void TearDown() override { System::Clock::Reset(); }

    // Positive values lie east of UTC: 8 * 3600 is the zone shown as +08:00.
    void SetOffset(int64_t seconds) { m_Clock->SetLocalUtcOffsetSeconds(seconds); }

    // gtest builds a new fixture for each test, so changes to the instant or the offset do not
    // carry over.
    std::shared_ptr<System::FakeClock> m_Clock = std::make_shared<System::FakeClock>(kNowMillis, 0);
};

TEST_F(UtilTimeTest, UtcNowAddsTheOffsetAndTruncates) {
    m_Clock->SetUtcMillis(kNowMillis + 999);
    // The extra 999 milliseconds are cut off, not rounded up to the next second.
    EXPECT_EQ(Util::GetUtcNow(), kNowSeconds);
    EXPECT_EQ(Util::GetUtcNow(60), kNowSeconds + 60);
    EXPECT_EQ(Util::GetUtcNow(-kNowSeconds), 0);
}

TEST_F(UtilTimeTest, UtcNowClampsInsteadOfWrapping) {
    // Seconds times 1000 would overflow 64 bits; the 32-bit result clamps.
    EXPECT_EQ(Util::GetUtcNow(std::numeric_limits<int64_t>::max()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Util::GetUtcNow(std::numeric_limits<int64_t>::min()), std::numeric_limits<int32_t>::min());
    // After 2038 the seconds no longer fit in 32 bits.
    m_Clock->SetUtcMillis(int64_t{3000000000} * 1000);
    // 3000000000 is above the 32-bit limit of 2147483647, so the limit is returned instead of a
    // wrapped negative number.
    EXPECT_EQ(Util::GetUtcNow(), std::numeric_limits<int32_t>::max());
}

TEST_F(UtilTimeTest, UtcNowMillisAddsTheOffsetExactly) {
    // A single-precision detour through seconds would lose the low digits.
    constexpr int64_t offset = 16777217123;
    // In seconds the offset is 16777217.123, and 16777217 is 2^24 + 1, the first whole number a
    // float cannot hold.
    EXPECT_EQ(Util::GetUtcNowMillis(offset), kNowMillis + offset);
    EXPECT_EQ(Util::GetUtcNowMillis(), kNowMillis);
    EXPECT_EQ(Util::GetUtcNowMillis(-1), kNowMillis - 1);
    // The sum would pass the 64-bit limit, so it stops there.
    EXPECT_EQ(Util::GetUtcNowMillis(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max());
}

TEST_F(UtilTimeTest, LocalTimeAddsTheZoneOffset) {
    SetOffset(8 * 3600);
    EXPECT_EQ(Util::GetLocalTime(kNowSeconds), kNowSeconds + 8 * 3600);
    SetOffset(-(3 * 3600 + 1800));
    EXPECT_EQ(Util::GetLocalTime(0), -(3 * 3600 + 1800));
}

TEST_F(UtilTimeTest, DayStartAfterDays) {
    struct Case {
        int32_t utc;
        int32_t days;
        int32_t expected;
    };
    // 90061 is 86400 + 3661, so its day starts at 86400, and one day later is 172800. For -1 the
    // division by a day must round down: rounding toward zero would give 0 instead of -86400. The
    // last row clamps.
    const Case cases[] = {
        {90061, 1, 172800}, // 1970-01-02 01:01:01 + 1 day -> 01-03 00:00
        {90061, 0, 86400},
        {86400, 0, 86400},  // already at midnight
        {-1, 0, -86400},    // before the epoch the day still starts at its midnight
        {0, -1, -86400},
        {std::numeric_limits<int32_t>::max(), 1, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::GetUtc(c.utc, c.days), c.expected) << c.utc << " + " << c.days;
}

TEST_F(UtilTimeTest, DateTextsAsInstants) {
    // A non-zero device zone is needed here: at zero, texts with and without a zone would give the
    // same instants.
    SetOffset(8 * 3600);
    struct Case {
        const char* text;
        int64_t expectedMillis;
    };
    // A text without a zone is read at +08:00, so local midnight on 1970-01-01 is eight hours
    // before the epoch and 20:30:15 is 12:30:15 UTC. Up to seven fraction digits are accepted and
    // cut to milliseconds, .1234567 giving 123. The last row adds 11:29:45 to reach midnight UTC,
    // then takes off the eight hours.
    const Case cases[] = {
        {"1970-01-01 00:00:00", -8 * 3600 * 1000LL}, // no zone: local time
        {"2024-02-29T12:30:15Z", kLeapNoon * 1000LL},
        {"2024-02-29T12:30:15.5Z", kLeapNoon * 1000LL + 500},
        {"2024-02-29T12:30:15.1234567z", kLeapNoon * 1000LL + 123},
        {"2024-02-29 20:30:15+08:00", kLeapNoon * 1000LL},
        {"2024-02-29 20:30:15 +0800", kLeapNoon * 1000LL},
        {"2024-02-29T10:30:15-02", kLeapNoon * 1000LL},
        {"  2024/2/29 20:30:15  ", kLeapNoon * 1000LL},
        {"2024-02-29 20:30", (kLeapNoon - 15) * 1000LL},
        {"2024-03-01", (kLeapNoon + 11 * 3600 + 29 * 60 + 45 - 8 * 3600) * 1000LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::GetUtcMS(c.text), c.expectedMillis) << c.text;
        EXPECT_EQ(Util::GetUtc(c.text), static_cast<int32_t>(c.expectedMillis / 1000)) << c.text;
    }
}

TEST_F(UtilTimeTest, UnparsableDateTextsGiveZero) {
    // Beyond impossible dates and times, these refuse an offset of 15 hours, mixed separators, a
    // two-digit year and an eighth fraction digit.
    const char* const texts[] = {
        "",
        "   ",
        "abc",
        "2023-02-29 00:00:00", // not a leap year
        "2024-13-01",
        "2024-00-10",
        "2024-01-32",
        "2024-01-01T",         // 'T' promises a time
        "2024-01-01 24:00:00",
        "2024-01-01 12:60",
        "2024-01-01 12:00:00 junk",
        "2024-01-01 12:00:00+15:00",
        "2024-01/01",
        "24-01-01",
        "2024-01-01 12:00:00.12345678Z",
    };
    for (const char* text : texts) {
        EXPECT_EQ(Util::GetUtc(text), 0) << text;
        EXPECT_EQ(Util::GetUtcMS(text), 0) << text;
        // Zero here means no span at all, not the distance from now back to the epoch.
        EXPECT_EQ(Util::GetUtcSecondsSpan(text), 0) << text;
        EXPECT_EQ(Util::GetUtcFromSpecificTimezone(text, 8), 0) << text;
    }
}

TEST_F(UtilTimeTest, SpecificZoneIgnoresTheDeviceZone) {
    // The device offset changes on each pass while the expected instants do not, which shows that
    // only the zone argument counts.
    for (int64_t deviceOffset : {int64_t{0}, int64_t{-5 * 3600}, int64_t{9 * 3600}}) {
        SetOffset(deviceOffset);
        EXPECT_EQ(Util::GetUtcFromSpecificTimezone("2024-02-29 20:30:15", 8), kLeapNoon);
        // West of UTC the hours are added: 07:30:15 at -5 is 12:30:15 UTC.
        EXPECT_EQ(Util::GetUtcFromSpecificTimezone("2024-02-29 07:30:15", -5), kLeapNoon);
        // A text that names its own zone is that instant.
        EXPECT_EQ(Util::GetUtcFromSpecificTimezone("2024-02-29T12:30:15Z", 8), kLeapNoon);
    }
}

TEST_F(UtilTimeTest, SecondsSpanToAnInstant) {
    EXPECT_EQ(Util::GetUtcSecondsSpan("2026-01-01T00:01:30Z"), 90);
    EXPECT_EQ(Util::GetUtcSecondsSpan("2025-12-31T23:59:00Z"), -60);
    // Truncated toward zero, both ways.
    m_Clock->SetUtcMillis(kNowMillis + 500);
    // Now is half a second past the full second. The first target is 500 ms ahead and gives 0; the
    // second is 1500 ms back and gives -1, where rounding down would give -2.
    EXPECT_EQ(Util::GetUtcSecondsSpan("2026-01-01T00:00:01Z"), 0);
    EXPECT_EQ(Util::GetUtcSecondsSpan("2025-12-31T23:59:59Z"), -1);
}

TEST_F(UtilTimeTest, TimeZoneTruncatesToWholeHours) {
    struct Case {
        int64_t offsetSeconds;
        int32_t hours;
    };
    // Minutes are dropped toward zero: +5:45 gives 5, -3:30 gives -3 and not -4, and half an hour
    // west gives 0.
    const Case cases[] = {{0, 0}, {8 * 3600, 8}, {5 * 3600 + 45 * 60, 5}, {-(3 * 3600 + 30 * 60), -3}, {-1800, 0}};
    for (const Case& c : cases) {
        SetOffset(c.offsetSeconds);
        EXPECT_EQ(Util::GetTimeZone(), c.hours) << c.offsetSeconds;
    }
}

TEST_F(UtilTimeTest, DateTextsFormatLocalNow) {
    SetOffset(8 * 3600);
    m_Clock->SetUtcMillis(kLeapNoon * 1000LL);
    EXPECT_EQ(Util::GetDateNow("yyyy-MM-dd HH:mm:ss"), "2024-02-29 20:30:15");
    EXPECT_EQ(Util::GetDateTimeNow("HH:mm zzz"), "20:30 +08:00");
    EXPECT_EQ(Util::GetTimeZone("zzz"), "+08:00");
    // An empty pattern selects a default layout with the month first.
    EXPECT_EQ(Util::GetDateNow(""), "02/29/2024 20:30:15");
    // The quote opens literal text that is never closed, which is a format error and not an empty
    // result.
    EXPECT_THROW(Util::GetDateNow("'open"), System::FormatException);
}

TEST_F(UtilTimeTest, ClockTexts) {
    struct Case {
        int64_t seconds;
        const char* hm;
        const char* longText;
        const char* shortText;
    };
    // Negative spans count as zero. Hours do not wrap at a day, so 360000 seconds read 100 hours.
    // The short form shows hours only from 3600 on: 3599 is 59:59 and 3600 is 01:00:00. The
    // hour-minute form drops the seconds.
    const Case cases[] = {
        {0, "00:00", "00:00:00", "00:00"},
        {-5, "00:00", "00:00:00", "00:00"},
        {59, "00:00", "00:00:59", "00:59"},
        {3599, "00:59", "00:59:59", "59:59"},
        {3600, "01:00", "01:00:00", "01:00:00"},
        {3661, "01:01", "01:01:01", "01:01:01"},
        {360000, "100:00", "100:00:00", "100:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::HMTimeFormat(c.seconds), c.hm) << c.seconds;
        EXPECT_EQ(Util::LongTimeFormat(c.seconds), c.longText) << c.seconds;
        EXPECT_EQ(Util::ShortTimeFormat(c.seconds), c.shortText) << c.seconds;
    }
}

} // namespace

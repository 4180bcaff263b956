/*
 * Checks the calendar arithmetic, the formatting of an instant and the formatting of a UTC offset.
 * An instant is given in milliseconds since 1970 UTC and an offset in seconds; FormatDateTime
 * shifts the instant by the offset before it takes the fields. FormatUtcOffset reads its pattern
 * as a length of time, so hh there means hours of the offset, and the sign is dropped. Bad
 * patterns throw FormatException, and an offset that pushes the instant out of 64 bits throws
 * ArgumentOutOfRangeException.
 */
#include "kiln/base/DateTimeFormat.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace System;

namespace {

constexpr int64_t kLeapDayAfternoon = 1709214330123; // 2024-02-29 13:45:30.123 UTC, a Thursday
constexpr int64_t kUtc8 = 8 * 3600;
constexpr int64_t kMinus0530 = -(5 * 3600 + 30 * 60);

// month counts from 1. The remainders are compared only with zero, so the leap rule also works for
// year 0 and for negative years: 0 and 2000 are leap years, 1900 is not.
int32_t DaysInMonth(int64_t year, int32_t month) {
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

TEST(DateTimeFormat, CivilCalendarIsContinuousAndRoundTrips) {
    // Walks day by day from before year 1 to past 9999: every day follows the previous one.
    CivilDate previous = CivilFromDays(-800000);
    EXPECT_EQ(DaysFromCivil(previous.year, previous.month, previous.day), -800000);
    for (int64_t days = -799999; days <= 3000000; ++days) {
        const CivilDate d = CivilFromDays(days);
        const bool nextDay = d.year == previous.year && d.month == previous.month && d.day == previous.day + 1;
        const bool nextMonth = d.day == 1 && previous.day == DaysInMonth(previous.year, previous.month) &&
                               ((d.year == previous.year && d.month == previous.month + 1) ||
                                (d.year == previous.year + 1 && d.month == 1 && previous.month == 12));
        ASSERT_TRUE(nextDay || nextMonth) << "day " << days;
        ASSERT_EQ(DaysFromCivil(d.year, d.month, d.day), days);
        previous = d;
    }
    struct Known {
        int64_t days;
        CivilDate date;
    };
    // A calendar shifted as a whole could still pass the walk above, so these dates pin it down.
    // Day 24855 is where a signed 32-bit count of seconds runs out: 2147483647 / 86400 is about
    // 24855.1.
    const Known known[] = {
        {0, {1970, 1, 1}},  {-1, {1969, 12, 31}}, {24855, {2038, 1, 19}},
        {-719162, {1, 1, 1}}, {-719468, {0, 3, 1}}, {-719469, {0, 2, 29}}, // year 0 is a leap year
    };
    for (const Known& k : known) {
        const CivilDate d = CivilFromDays(k.days);
        EXPECT_EQ(d.year, k.date.year) << k.days;
        EXPECT_EQ(d.month, k.date.month) << k.days;
        EXPECT_EQ(d.day, k.date.day) << k.days;
    }
}

TEST(DateTimeFormat, CustomPatterns) {
    struct Case {
        int64_t offset;
        const char* pattern;
        const char* expected;
    };
    // One instant serves the whole table. With kMinus0530, 13:45 becomes 08:15; F drops trailing
    // zeros, so .1230000 shrinks to .123.
    const Case cases[] = {
        {0, "yyyy-MM-dd HH:mm:ss", "2024-02-29 13:45:30"},
        {kUtc8, "yyyy-MM-dd HH:mm:ss", "2024-02-29 21:45:30"},
        {kUtc8, "yyyy-MM-dd'T'HH:mm:ss.fffzzz", "2024-02-29T21:45:30.123+08:00"},
        {0, "yyyyMMdd", "20240229"},
        {0, "HH:mm", "13:45"},
        {0, "MM/dd", "02/29"},
        {0, "M/d", "2/29"},
        {0, "d", "29"}, // single letters are custom here
        {0, "%M", "2"},
        {0, "hh:mm tt", "01:45 PM"},
        {0, "h:m:s t", "1:45:30 P"},
        {0, "ddd, dd MMM yyyy", "Thu, 29 Feb 2024"},
        {0, "dddd d MMMM yy", "Thursday 29 February 24"},
        {0, "ss.f ss.ff ss.fffffff", "30.1 30.12 30.1230000"},
        {0, "ss.FFFFFFF", "30.123"},
        {kMinus0530, "HH:mm zzz|zz|z|K", "08:15 -05:30|-05|-5|-05:30"},
        {0, "zzz", "+00:00"},
        {0, "'yyyy' \"MM\" \\d", "yyyy MM d"},
        {0, "y yyy yyyyy", "24 2024 02024"},
        {0, "yyyy g", "2024 A.D."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(kLeapDayAfternoon, c.offset, c.pattern), c.expected) << c.pattern;
    }
}

TEST(DateTimeFormat, EdgesOfTheClock) {
    // One millisecond before the epoch belongs to the previous day, so the split into days must
    // round down; truncation would give day 0 and a negative time.
    EXPECT_EQ(FormatDateTime(-1, 0, "yyyy-MM-dd HH:mm:ss.fff"), "1969-12-31 23:59:59.999");
    EXPECT_EQ(FormatDateTime(4102444800000, 0, "yyyy-MM-dd dddd"), "2100-01-01 Friday");
    EXPECT_EQ(FormatDateTime(253402300799000 + 1000, 0, "yyyy-MM-dd"), "10000-01-01");
    EXPECT_EQ(FormatDateTime(-62135596800000, 0, "yyyy-MM-dd"), "0001-01-01");
    // The line above is the first day of year 1. Year 0 is a leap year, so 366 days back is its
    // first day, and 367 days back falls in year -1.
    EXPECT_EQ(FormatDateTime(-62135596800000 - 86400000LL * 366, 0, "yyyy-MM-dd"), "0000-01-01");
    EXPECT_EQ(FormatDateTime(-62135596800000 - 86400000LL * 367, 0, "yyyy"), "-0001");
    // Midnight and noon on the 12-hour clock.
    EXPECT_EQ(FormatDateTime(0, 0, "hh tt"), "12 AM");
    EXPECT_EQ(FormatDateTime(12 * 3600 * 1000, 0, "h tt"), "12 PM");
    // An offset that crosses midnight and a zero fraction with F.
    EXPECT_EQ(FormatDateTime(0, -3600, "yyyy-MM-dd HH:mm:ss.FFF"), "1969-12-31 23:00:00");
    EXPECT_NO_THROW(FormatDateTime(std::numeric_limits<int64_t>::min(), 0, "yyyy-MM-dd HH:mm:ss"));
    EXPECT_NO_THROW(FormatDateTime(std::numeric_limits<int64_t>::max(), 0, "yyyy-MM-dd HH:mm:ss"));
    // The instant alone fits, but adding 3600 seconds passes the 64-bit maximum; in the next check
    // the offset is already too large once turned into milliseconds.
    EXPECT_THROW(FormatDateTime(std::numeric_limits<int64_t>::max(), 3600, "yyyy"), ArgumentOutOfRangeException);
    EXPECT_THROW(FormatDateTime(0, std::numeric_limits<int64_t>::max(), "yyyy"), ArgumentOutOfRangeException);
}

TEST(DateTimeFormat, BadPatternsThrow) {
    for (const char* pattern : {"'abc", "yyyy\\", "%", "%%", "ffffffff", "HH:mm \"x"}) {
        EXPECT_THROW(FormatDateTime(0, 0, pattern), FormatException) << pattern;
    }
}

TEST(DateTimeFormat, UtcOffsetPatterns) {
    struct Case {
        int64_t offset;
        const char* pattern;
        const char* expected;
    };
    // 90061 seconds is 86400 + 3600 + 60 + 1, hence 1.01:01:01. The minimum is 2^63 seconds in
    // size, which int64 cannot hold; its remainder by 86400 is 55808, or 15:30:08.
    const Case cases[] = {
        {kUtc8, "hh\\:mm", "08:00"},
        {kUtc8, "hh:mm", "08:00"},
        {kUtc8, "'GMT'hh\\:mm", "GMT08:00"},
        {kMinus0530, "hh\\:mm", "05:30"}, // no sign, as TimeSpan formats
        {5 * 3600 + 45 * 60, "h\\:mm", "5:45"},
        {0, "hh:mm:ss", "00:00:00"},
        {90061, "d\\.hh\\:mm\\:ss", "1.01:01:01"},
        {3600, "hh:mm.fff", "01:00.000"},
        {std::numeric_limits<int64_t>::min(), "hh:mm", "15:30"}, // magnitude taken without overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatUtcOffset(c.offset, c.pattern), c.expected) << c.pattern;
    }
    for (const char* pattern : {"hh:xx", "hhh", "'GMT", "hh\\", "ffffffff"}) {
        EXPECT_THROW(FormatUtcOffset(kUtc8, pattern), FormatException) << pattern;
    }
}

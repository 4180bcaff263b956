#pragma once
// .NET custom date/time and TimeSpan format patterns, invariant culture.
// Dates use the proleptic Gregorian calendar on 64-bit arithmetic, so years
// past 2038, before 1970 and before year 1 (astronomical numbering: year 0
// is 1 BC) all work.

#include <cstdint>
#include <string>
#include <string_view>

namespace System {

struct CivilDate {
    int64_t year;
    int32_t month; // 1..12
    int32_t day;   // 1..31
};

// Days since 1970-01-01 to a date and back.
CivilDate CivilFromDays(int64_t days);
int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day);

// Formats the instant unixMillis (UTC) as seen at utcOffsetSeconds east of UTC.
// Every pattern is custom (single letters too, so "d" is the day, not a short date):
//   yyyy yyy yy y   year (yy: two digits of year % 100)   MM M  month   MMM MMMM  Jan January
//   dd d  day       ddd dddd  Mon Monday
//   HH H  hour 0-23   hh h  hour 1-12   tt t  AM/PM, A/P   mm m  minute   ss s  second
//   f..fffffff  fraction digits   F..FFFFFFF  the same without trailing zeros (and the
//               point before them when all are zero)
//   zzz zz z  offset "+08:00" "+08" "+8"   K  same as zzz   g  era "A.D."
//   : /   separators     'x' "x"  literals     \c  escaped character     %c  one field alone
// Throws System::FormatException for an unterminated quote, a dangling '\' or '%',
// or more than seven f/F; System::ArgumentOutOfRangeException when the local
// time does not fit in 64-bit milliseconds.
std::string FormatDateTime(int64_t unixMillis, int64_t utcOffsetSeconds, std::string_view pattern);

// A UTC offset through a TimeSpan custom pattern, as "GMT" + offset.ToString("hh\\:mm").
// d..dddddddd days, hh h hours (0-23 of the day), mm m minutes, ss s seconds,
// f..fffffff / F..FFFFFFF fraction (always zero here); 'x' "x" literals, \c escapes.
// Unlike .NET, ':', '.', '-', '+' and spaces are accepted unescaped ("hh:mm").
// As TimeSpan formats do, no sign is written: -05:30 gives "05:30", so callers
// that show the sign add it themselves. Other letters throw System::FormatException.
std::string FormatUtcOffset(int64_t offsetSeconds, std::string_view pattern);

} // namespace System

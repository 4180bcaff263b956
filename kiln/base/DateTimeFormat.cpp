/*
 * Turns a UTC instant or an offset into text by walking a pattern once from left to right.
 * FormatDateTime shifts the instant to local time, splits it into days and time of day by rounding
 * down, fills a LocalTime and lets AppendField write one run of letters at a time. FormatUtcOffset
 * has its own smaller switch, because its letters mean parts of a duration. CivilFromDays and
 * DaysFromCivil are inverse calendar conversions that use March-based years. Nothing is kept
 * between calls, and pattern errors leave by exception with their position.
 */
#include "kiln/base/DateTimeFormat.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"

namespace System {

namespace {

constexpr int64_t kMillisPerSecond = 1000;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMillisPerDay = kSecondsPerDay * kMillisPerSecond;
constexpr int64_t kHoursPerHalfDay = 12;
constexpr int kMaxFractionDigits = 7;
constexpr int kMaxDayDigits = 8;
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kWeekdayOfEpoch = 4; // 1970-01-01 was a Thursday (Sunday = 0)

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr size_t kAbbreviationLength = 3;

// For positive b the result is in 0..b-1 even when a is negative: FloorMod(-1, 7) is 6, where %
// gives -1.
int64_t FloorMod(int64_t a, int64_t b) { return a - Clock::FloorDiv(a, b) * b; }

[[noreturn]] void ThrowPattern(std::string_view pattern, size_t position, const std::string& why) {
    throw FormatException("Date/time pattern \"" + std::string(pattern) + "\": " + why + " at position " +
                          std::to_string(position));
}

void AppendPadded(std::string& out, uint64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out.append(digits);
}

// The sign does not count toward width, so -5 at width 4 gives "-0005". Negating as unsigned keeps
// the int64 minimum defined.
void AppendSignedPadded(std::string& out, int64_t value, int width) {
    if (value < 0) out.push_back('-');
    AppendPadded(out, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), width);
}

size_t RunLength(std::string_view pattern, size_t i) {
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == pattern[i]) ++n;
    return n;
}

// 'f'/'F' digits of a 7-digit tick fraction.
void AppendFraction(std::string& out, int64_t ticksOfSecond, size_t count, bool trimZeros) {
    std::string digits;
    // Padding to seven digits first puts each digit at its place, so cutting to count truncates
    // and never rounds: 1290000 ticks with count 1 gives "1".
    AppendPadded(digits, static_cast<uint64_t>(ticksOfSecond), kMaxFractionDigits);
    digits.resize(count);
    if (trimZeros) {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        // An all-zero F fraction also takes the point before it away, as .NET does.
        if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
    }
    out.append(digits);
}

// Appends a quoted literal starting at pattern[i] (the quote); returns the index of the closing quote.
size_t AppendQuoted(std::string& out, std::string_view pattern, size_t i) {
    // The search is for the same kind of quote, so the other kind may stand inside; a backslash
    // there is plain text.
    const size_t close = pattern.find(pattern[i], i + 1);
    if (close == std::string_view::npos) ThrowPattern(pattern, i, "unterminated quote");
    out.append(pattern.substr(i + 1, close - i - 1));
    return close;
}

// Broken-down local time that AppendField reads. weekday counts from Sunday = 0 and indexes
// kDayNames; date.month is 1-based.
struct LocalTime {
    CivilDate date;
    int64_t weekday;
    int64_t hour;
    int64_t minute;
    int64_t second;
    int64_t ticksOfSecond;
    int64_t offsetSeconds;
};

// The sign comes from the whole offset and the parts from its magnitude: -19800 s with count 3 is
// "-05:30", with count 1 "-5". Leftover seconds are dropped.
void AppendOffset(std::string& out, int64_t offsetSeconds, size_t count) {
    out.push_back(offsetSeconds < 0 ? '-' : '+');
    const uint64_t magnitude = offsetSeconds < 0 ? 0 - static_cast<uint64_t>(offsetSeconds)
                                                 : static_cast<uint64_t>(offsetSeconds);
    const uint64_t hours = magnitude / kSecondsPerHour;
    const uint64_t minutes = magnitude % kSecondsPerHour / kSecondsPerMinute;
    AppendPadded(out, hours, count == 1 ? 1 : 2);
    if (count >= 3) {
        out.push_back(':');
        AppendPadded(out, minutes, 2);
    }
}

// Writes one field run: pattern[i] repeated count times.
void AppendField(std::string& out, const LocalTime& t, std::string_view pattern, size_t i, size_t count) {
    const char c = pattern[i];
    switch (c) {
    case 'y':
        if (count <= 2) {
            AppendPadded(out, static_cast<uint64_t>(FloorMod(t.date.year, 100)), static_cast<int>(count));
        } else {
            AppendSignedPadded(out, t.date.year, static_cast<int>(count));
        }
        break;
    case 'M':
        if (count <= 2) {
            AppendPadded(out, static_cast<uint64_t>(t.date.month), static_cast<int>(count));
        } else {
            const std::string_view name = kMonthNames[t.date.month - 1];
            out.append(count == 3 ? name.substr(0, kAbbreviationLength) : name);
        }
        break;
    case 'd':
        if (count <= 2) {
            AppendPadded(out, static_cast<uint64_t>(t.date.day), static_cast<int>(count));
        } else {
            const std::string_view name = kDayNames[t.weekday];
            out.append(count == 3 ? name.substr(0, kAbbreviationLength) : name);
        }
        break;
    case 'H':
        AppendPadded(out, static_cast<uint64_t>(t.hour), count == 1 ? 1 : 2);
        break;
    case 'h': {
        // Midnight and noon both have remainder 0 and show as 12; hour 13 shows as 1.
        const int64_t h12 = t.hour % kHoursPerHalfDay == 0 ? kHoursPerHalfDay : t.hour % kHoursPerHalfDay;
        AppendPadded(out, static_cast<uint64_t>(h12), count == 1 ? 1 : 2);
        break;
    }
    case 'm':
        AppendPadded(out, static_cast<uint64_t>(t.minute), count == 1 ? 1 : 2);
        break;
    case 's':
        AppendPadded(out, static_cast<uint64_t>(t.second), count == 1 ? 1 : 2);
        break;
    case 't': {
        const char* designator = t.hour < kHoursPerHalfDay ? "AM" : "PM";
        out.append(designator, count == 1 ? 1 : 2);
        break;
    }
    case 'f':
    case 'F':
        // AppendFraction only has seven digits to cut from; a larger count would make its resize
        // add NUL characters.
        if (count > static_cast<size_t>(kMaxFractionDigits)) ThrowPattern(pattern, i, "more than seven fraction digits");
        AppendFraction(out, t.ticksOfSecond, count, c == 'F');
        break;
    case 'z':
        AppendOffset(out, t.offsetSeconds, count);
        break;
    case 'K':
        for (size_t k = 0; k < count; ++k) AppendOffset(out, t.offsetSeconds, 3);
        break;
    case 'g':
        out.append("A.D."); // the invariant era name, whatever the run length
        break;
    default:
        out.append(pattern.substr(i, count));
        break;
    }
}

// Must list the same letters as the switch in AppendField: a letter missing here is copied as
// literal text and never reaches it.
bool IsField(char c) {
    switch (c) {
    case 'y': case 'M': case 'd': case 'H': case 'h': case 'm': case 's':
    case 't': case 'f': case 'F': case 'z': case 'K': case 'g':
        return true;
    default:
        return false;
    }
}

} // namespace

// Day 0 traces as z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, which is January 1 of 369
// + 1600 + 1 = 1970.
CivilDate CivilFromDays(int64_t days) {
    // Shifted to a 400-year era starting on 0000-03-01 so leap days fall at era ends.
    const int64_t z = days + 719468;
    // Floor division keeps doe non-negative for days before the shifted origin; 146097 is the
    // number of days in 400 Gregorian years.
    const int64_t era = Clock::FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;                                   // [0, 146096]
    // The corrections take out leap days before dividing by 365. On the era's last day, 146096,
    // they give 145999 / 365 = 399; without the final term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);            // [0, 365]
    // March to July and August to December each have 153 days, so this linear formula finds the
    // month without a table.
    const int64_t mp = (5 * doy + 2) / 153;                                 // [0, 11], March first
    const int32_t day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    const int32_t month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February end the March-based year, so they belong to the next calendar year.
    return CivilDate{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Reverses CivilFromDays step by step. Month and day are not checked; a day past the month's end
// runs on into the next month, so April 31 gives the same count as May 1.
int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day) {
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = Clock::FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = month > 2 ? month - 3 : month + 9;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string FormatDateTime(int64_t unixMillis, int64_t utcOffsetSeconds, std::string_view pattern) {
    int64_t offsetMillis = 0;
    int64_t localMillis = 0;
    if (__builtin_mul_overflow(utcOffsetSeconds, kMillisPerSecond, &offsetMillis) ||
        __builtin_add_overflow(unixMillis, offsetMillis, &localMillis)) {
        throw ArgumentOutOfRangeException("FormatDateTime: local time out of range (unixMillis " +
                                          std::to_string(unixMillis) + ", offset " +
                                          std::to_string(utcOffsetSeconds) + "s)");
    }
    // Rounding down puts instants before 1970 on the right day: -1 ms is day -1 with 86399999 ms
    // of the day, 1969-12-31 23:59:59.999.
    const int64_t days = Clock::FloorDiv(localMillis, kMillisPerDay);
    // Not localMillis - days * kMillisPerDay: that product overflows near the int64 minimum.
    int64_t millisOfDay = localMillis % kMillisPerDay;
    if (millisOfDay < 0) millisOfDay += kMillisPerDay;
    LocalTime t{};
    t.date = CivilFromDays(days);
    t.weekday = FloorMod(days + kWeekdayOfEpoch, 7);
    const int64_t secondsOfDay = millisOfDay / kMillisPerSecond;
    t.hour = secondsOfDay / kSecondsPerHour;
    t.minute = secondsOfDay % kSecondsPerHour / kSecondsPerMinute;
    t.second = secondsOfDay % kSecondsPerMinute;
    // The input has millisecond resolution, so the last four of the seven digits are zero: 123 ms
    // becomes 1230000.
    t.ticksOfSecond = millisOfDay % kMillisPerSecond * kTicksPerMillisecond;
    t.offsetSeconds = utcOffsetSeconds;

    std::string out;
    // Each branch leaves i on the last character it used, and the loop's ++i moves past it.
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            i = AppendQuoted(out, pattern, i);
        } else if (c == '\\') {
            if (i + 1 >= pattern.size()) ThrowPattern(pattern, i, "'\\' at the end");
            out.push_back(pattern[++i]);
        } else if (c == '%') {
            // "%d": one field on its own.
            if (i + 1 >= pattern.size() || pattern[i + 1] == '%') ThrowPattern(pattern, i, "'%' without a field letter");
            ++i;
            // Count 1 uses up a single letter, so "%dd" on the 5th writes the day twice, "55".
            if (IsField(pattern[i])) {
                AppendField(out, t, pattern, i, 1);
            } else {
                out.push_back(pattern[i]);
            }
        } else if (IsField(c)) {
            const size_t count = RunLength(pattern, i);
            AppendField(out, t, pattern, i, count);
            i += count - 1;
        } else {
            out.push_back(c); // ':' and '/' are the invariant separators themselves
        }
    }
    return out;
}

std::string FormatUtcOffset(int64_t offsetSeconds, std::string_view pattern) {
    const uint64_t magnitude = offsetSeconds < 0 ? 0 - static_cast<uint64_t>(offsetSeconds)
                                                 : static_cast<uint64_t>(offsetSeconds);
    // Days are split off first, so hours stay below 24: 90000 s is 1 day and 1 hour, and a pattern
    // without d loses the day.
    const uint64_t days = magnitude / kSecondsPerDay;
    const uint64_t hours = magnitude % kSecondsPerDay / kSecondsPerHour;
    const uint64_t minutes = magnitude % kSecondsPerHour / kSecondsPerMinute;
    const uint64_t seconds = magnitude % kSecondsPerMinute;
    // Always throws, so the checks below need no return and nothing after a failed check runs.
    const auto throwPattern = [&](size_t i, const std::string& why) {
        throw FormatException("UTC offset pattern \"" + std::string(pattern) + "\": " + why + " at position " +
                              std::to_string(i));
    };

    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const size_t count = RunLength(pattern, i);
        switch (c) {
        case 'd':
            if (count > static_cast<size_t>(kMaxDayDigits)) throwPattern(i, "more than eight day digits");
            AppendPadded(out, days, static_cast<int>(count));
            i += count - 1;
            break;
        case 'h':
        case 'm':
        case 's':
            if (count > 2) throwPattern(i, "more than two digits");
            AppendPadded(out, c == 'h' ? hours : c == 'm' ? minutes : seconds, static_cast<int>(count));
            i += count - 1;
            break;
        case 'f':
        case 'F':
            if (count > static_cast<size_t>(kMaxFractionDigits)) throwPattern(i, "more than seven fraction digits");
            // Offsets are whole seconds, so f writes zeros and F, which drops trailing zeros,
            // writes nothing.
            if (c == 'f') out.append(count, '0');
            i += count - 1;
            break;
        case '\'':
        case '"': {
            const size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos) throwPattern(i, "unterminated quote");
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close;
            break;
        }
        case '\\':
            if (i + 1 >= pattern.size()) throwPattern(i, "'\\' at the end");
            out.push_back(pattern[++i]);
            break;
        case ':':
        case '.':
        case '-':
        case '+':
        case ' ':
            out.push_back(c);
            break;
        // Unlike FormatDateTime, which copies unknown characters, an unquoted character outside
        // the cases above is an error.
        default:
            throwPattern(i, std::string("unexpected '") + c + "'");
        }
    }
    return out;
}

} // namespace System

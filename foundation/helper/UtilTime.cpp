// Util's time operations: instants, date-text parsing and clock texts.

#include "foundation/helper/Util.h"

#include "kiln/base/Clock.h"
#include "kiln/base/DateTimeFormat.h"
#include "kiln/base/Format.h"

#include <limits>

namespace Helper {

namespace {

// The year field is read as exactly four digits, 0000 to 9999, so only year 0 can fail this range.
constexpr int32_t kMinYear = 1;
constexpr int32_t kMaxYear = 9999;
// Seven digits count 100 ns units, and the largest value, 9999999, fits the int32_t that Number
// returns.
constexpr int32_t kMaxFractionDigits = 7;
// Bounds the hour part alone; minutes are checked separately, so +14:59 still passes.
constexpr int32_t kMaxOffsetHours = 14;

// Addition overflows only when both operands have the same sign, so the sign of b is enough to
// pick the limit.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

// A product with a zero factor cannot overflow, so on overflow differing signs mean the true
// result lies below the minimum.
int64_t SaturatingMul(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return product;
}

// Pins a value at the nearer int32_t limit, so a distant date reads as 2147483647 instead of
// wrapping to a negative second count.
int32_t ClampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Milliseconds to whole seconds, truncated toward zero (as a cast of a
// fractional second count is).
int32_t MillisToSeconds(int64_t millis) {
    return ClampToInt32(millis / Util::MillisPerSecond);
}

// The call takes no instant, so callers apply this one offset to whatever date they convert.
int64_t LocalOffsetSeconds() {
    return System::Clock::Current().LocalUtcOffsetSeconds();
}

bool IsLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month must already be 1..12, because it indexes the table directly.
int32_t DaysInMonth(int64_t year, int32_t month) {
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A small cursor over the date text.
class DateScanner {
public:
    explicit DateScanner(std::string_view text) : m_Text(text) {}

    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    // Returns '\0' at the end, which callers can compare with expected characters without a bounds
    // check of their own.
    char Peek() const { return AtEnd() ? '\0' : m_Text[m_Pos]; }
    // Has no end check: call it only after Peek has shown a real character.
    void Skip() { ++m_Pos; }
    bool Accept(char c) {
        // The AtEnd test matters for c == '\0', which Peek also returns at the end; without it the
        // cursor would move past the text.
        if (Peek() != c || AtEnd()) return false;
        ++m_Pos;
        return true;
    }
    void SkipSpaces() {
        while (!AtEnd() && IsSpace(m_Text[m_Pos])) ++m_Pos;
    }
    // minDigits..maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int32_t& value, int* count = nullptr) {
        // A failed read leaves value unchanged but does not move the cursor back, so callers
        // abandon the whole parse instead of trying another form.
        int digits = 0;
        int64_t result = 0;
        while (digits < maxDigits && !AtEnd() && IsDigit(m_Text[m_Pos])) {
            result = result * 10 + (m_Text[m_Pos] - '0');
            ++m_Pos;
            ++digits;
        }
        if (digits < minDigits) return false;
        // More digits than the field allows: not a date.
        if (!AtEnd() && IsDigit(m_Text[m_Pos])) return false;
        // The cast is lossless for the widths used here, at most 7 digits.
        value = static_cast<int32_t>(result);
        // The count keeps what the value loses: leading zeros, needed for "+0530" and for
        // fractions such as ".05".
        if (count != nullptr) *count = digits;
        return true;
    }

private:
    std::string_view m_Text;
    size_t m_Pos = 0;
};

struct ParsedDate {
    int64_t wallMillis = 0; // the reading, counted as if it were UTC
    // When false, the caller supplies the offset: ParseDateTime takes the local one,
    // GetUtcFromSpecificTimezone its own argument.
    bool hasZone = false;
    // Positive when the zone is ahead of UTC, so it is subtracted from wallMillis to get the
    // instant.
    int64_t offsetSeconds = 0;
};

// Accepts Z, z, or a sign with h, hh, hhmm, h:mm or hh:mm. The date is written only on success.
bool ParseZone(DateScanner& scan, ParsedDate& date) {
    if (scan.Accept('Z') || scan.Accept('z')) {
        date.hasZone = true;
        date.offsetSeconds = 0;
        return true;
    }
    const char sign = scan.Peek();
    if (sign != '+' && sign != '-') return false;
    scan.Skip();
    int32_t hours = 0;
    int32_t minutes = 0;
    int digits = 0;
    if (!scan.Number(1, 4, hours, &digits)) return false;
    // "+0530" arrives as 530 with 4 digits and splits into 5 hours and 30 minutes. Three digits
    // are refused because the split would be ambiguous.
    if (digits > 2) {
        // "+hhmm"
        if (digits != 4) return false;
        minutes = hours % 100;
        hours /= 100;
    } else if (scan.Accept(':')) {
        if (!scan.Number(2, 2, minutes)) return false;
    }
    if (hours > kMaxOffsetHours || minutes > 59) return false;
    date.hasZone = true;
    // The sign covers hours and minutes together: "-05:30" gives -(18000 + 1800) = -19800.
    date.offsetSeconds = (sign == '-' ? -1 : 1) * (int64_t{hours} * Util::SecondsPerHour + int64_t{minutes} * 60);
    return true;
}

// Reads the text strictly from left to right and returns nothing if any part is malformed or
// characters remain. Zone and wall reading stay separate, so each caller can decide what a missing
// zone means.
std::optional<ParsedDate> ParseDateText(std::string_view text) {
    DateScanner scan(text);
    scan.SkipSpaces();
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    if (!scan.Number(4, 4, year)) return std::nullopt;
    // The second separator must equal the first, so "2024-01/05" is refused.
    const char separator = scan.Peek();
    if (separator != '-' && separator != '/') return std::nullopt;
    scan.Skip();
    if (!scan.Number(1, 2, month) || !scan.Accept(separator) || !scan.Number(1, 2, day)) return std::nullopt;
    // The order of the tests matters: DaysInMonth is reached only once month is known to be 1..12.
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;

    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int64_t fractionTicks = 0; // 100 ns units
    ParsedDate date;
    const bool timeMarked = scan.Peek() == 'T';
    // With neither 'T' nor a space, only a zone or the end may follow, as in "2024-01-05Z".
    if (timeMarked || IsSpace(scan.Peek())) {
        if (timeMarked) scan.Skip();
        scan.SkipSpaces();
        // 'T' promises a time; after a space it may be a zone or nothing.
        if (timeMarked || IsDigit(scan.Peek())) {
            // Hours may have one digit, but minutes are required and need two; seconds and
            // fraction are optional.
            if (!scan.Number(1, 2, hour) || !scan.Accept(':') || !scan.Number(2, 2, minute)) return std::nullopt;
            if (scan.Accept(':')) {
                if (!scan.Number(2, 2, second)) return std::nullopt;
                if (scan.Accept('.')) {
                    int32_t fraction = 0;
                    int digits = 0;
                    if (!scan.Number(1, kMaxFractionDigits, fraction, &digits)) return std::nullopt;
                    fractionTicks = fraction;
                    // Scales a short fraction up to seven digits: ".25" is read as 25 with 2
                    // digits, and five multiplications make it 2500000 ticks, or 250 ms.
                    for (int i = digits; i < kMaxFractionDigits; ++i) fractionTicks *= 10;
                }
            }
            // Both 24:00 and a leap second of 60 are refused.
            if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        }
        scan.SkipSpaces();
    }
    if (!scan.AtEnd() && !ParseZone(scan, date)) return std::nullopt;
    scan.SkipSpaces();
    if (!scan.AtEnd()) return std::nullopt;

    const int64_t days = System::DaysFromCivil(year, month, day);
    const int64_t seconds = days * Util::SecondsPerDay + int64_t{hour} * Util::SecondsPerHour + int64_t{minute} * 60 + second;
    // The integer division drops whatever is finer than a millisecond, so ".1239999" counts as 123
    // ms.
    date.wallMillis = seconds * Util::MillisPerSecond + fractionTicks / System::Clock::TicksPerMillisecond;
    return date;
}

std::string FormatLocalNow(std::string_view format) {
    const std::string_view pattern = format.empty() ? std::string_view(Util::DefaultDateTimePattern) : format;
    return System::FormatDateTime(System::Clock::UtcNowMillis(), LocalOffsetSeconds(), pattern);
}

struct ClockParts {
    int64_t hours;
    int64_t minutes;
    int64_t seconds;
};

ClockParts SplitSeconds(int64_t seconds) {
    // Negative spans read as zero, so an overrun countdown shows 00:00 instead of negative parts.
    if (seconds < 0) seconds = 0;
    // Hours are not wrapped into days: 90061 seconds gives 25 hours, 1 minute and 1 second.
    return ClockParts{seconds / Util::SecondsPerHour, (seconds / Util::SecondsPerMinute) % 60, seconds % 60};
}

} // namespace

int32_t Util::GetUtcNow(int64_t seconds) {
    // The shift is in seconds and is added as milliseconds before the division. Each step
    // saturates, so a huge shift ends at an int32_t limit instead of wrapping.
    return MillisToSeconds(SaturatingAdd(System::Clock::UtcNowMillis(), SaturatingMul(seconds, MillisPerSecond)));
}

int64_t Util::GetUtcNowMillis(int64_t millis) {
    return SaturatingAdd(System::Clock::UtcNowMillis(), millis);
}

int32_t Util::GetLocalTime(int64_t utc) {
    return ClampToInt32(SaturatingAdd(utc, LocalOffsetSeconds()));
}

int32_t Util::GetUtc(int32_t utc, int32_t days) {
    // Floor division keeps times before the epoch on the right day: -1 belongs to the day starting
    // at -86400, while truncation would give 0.
    const int64_t dayStart = System::Clock::FloorDiv(utc, SecondsPerDay) * SecondsPerDay;
    return ClampToInt32(dayStart + int64_t{days} * SecondsPerDay);
}

std::optional<int64_t> Util::ParseDateTime(std::string_view text) {
    const std::optional<ParsedDate> date = ParseDateText(text);
    if (!date) return std::nullopt;
    // A zone in the text wins over the local offset. "08:00+08:00" becomes 00:00 UTC on the same
    // date.
    const int64_t offset = date->hasZone ? date->offsetSeconds : LocalOffsetSeconds();
    return date->wallMillis - offset * MillisPerSecond;
}

int32_t Util::GetUtc(std::string_view timeZoneDate) {
    const std::optional<int64_t> millis = ParseDateTime(timeZoneDate);
    // Unreadable text yields 0, the same as a date at instant zero; ParseDateTime keeps the two
    // apart.
    return millis ? MillisToSeconds(*millis) : 0;
}

int64_t Util::GetUtcMS(std::string_view timeZoneDate) {
    return ParseDateTime(timeZoneDate).value_or(0);
}

int32_t Util::GetUtcFromSpecificTimezone(std::string_view dateStr, int32_t timezoneHour) {
    const std::optional<ParsedDate> date = ParseDateText(dateStr);
    if (!date) return 0;
    // timezoneHour counts only when the text names no zone.
    const int64_t offset = date->hasZone ? date->offsetSeconds : int64_t{timezoneHour} * SecondsPerHour;
    return MillisToSeconds(date->wallMillis - offset * MillisPerSecond);
}

int32_t Util::GetUtcSecondsSpan(std::string_view timeZoneDate) {
    const std::optional<int64_t> millis = ParseDateTime(timeZoneDate);
    if (!millis) return 0;
    // Positive for a date still ahead, negative for one gone by. Less than a second either way
    // truncates to 0, which is also the result for unreadable text.
    return MillisToSeconds(*millis - System::Clock::UtcNowMillis());
}

int32_t Util::GetTimeZone() {
    // Part hours are cut toward zero: an offset of 19800 seconds gives 5.
    return static_cast<int32_t>(LocalOffsetSeconds() / SecondsPerHour);
}

std::string Util::GetDateNow(std::string_view format) {
    return FormatLocalNow(format);
}

std::string Util::GetDateTimeNow(std::string_view format) {
    return FormatLocalNow(format);
}

std::string Util::GetTimeZone(std::string_view format) {
    return FormatLocalNow(format);
}

std::string Util::HMTimeFormat(int64_t seconds) {
    const ClockParts parts = SplitSeconds(seconds);
    return System::Format("{0:00}:{1:00}", parts.hours, parts.minutes);
}

std::string Util::LongTimeFormat(int64_t seconds) {
    const ClockParts parts = SplitSeconds(seconds);
    return System::Format("{0:00}:{1:00}:{2:00}", parts.hours, parts.minutes, parts.seconds);
}

std::string Util::ShortTimeFormat(int64_t seconds) {
    const ClockParts parts = SplitSeconds(seconds);
    // The hour field appears only from 3600 seconds on: 3599 prints 59:59 and 3600 prints
    // 01:00:00.
    if (parts.hours == 0) return System::Format("{0:00}:{1:00}", parts.minutes, parts.seconds);
    return System::Format("{0:00}:{1:00}:{2:00}", parts.hours, parts.minutes, parts.seconds);
}

} // namespace Helper

/*
 * Formats System::Clock readings and random GUIDs as text. Both time zone outputs pass the clock's
 * offset through SplitOffset, which separates sign from size; the zone text drops the sign and the
 * ISO time prints it. The ISO time first shifts UTC by the offset, then splits the result into a
 * calendar date and a time of day. Random ids come from a local generator when the system one
 * throws.
 */
#include "sdk/core/tools/TimeTool.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Guid.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

namespace {

constexpr int64_t SecondsPerMinute = 60;
constexpr int64_t MinutesPerHour = 60;
constexpr int64_t HoursPerDay = 24;
constexpr int64_t MillisPerSecond = 1000;
constexpr int64_t MillisPerDay = MillisPerSecond * SecondsPerMinute * MinutesPerHour * HoursPerDay;

struct OffsetParts {
    bool negative;
    int64_t hours;   // 0..23, sign removed
    int64_t minutes; // 0..59, sign removed
};

// Whole hours and minutes of an offset, seconds dropped (as a time span shows them).
OffsetParts SplitOffset(int64_t offsetSeconds) {
    // Dividing the magnitude keeps both parts non-negative: -19800 becomes 19800, then 330
    // minutes, then 5 hours 30 minutes with negative set.
    int64_t magnitude = std::llabs(offsetSeconds);
    int64_t totalMinutes = magnitude / SecondsPerMinute;
    return OffsetParts{offsetSeconds < 0, (totalMinutes / MinutesPerHour) % HoursPerDay,
                       totalMinutes % MinutesPerHour};
}

// A version 4 GUID from the standard generator, for the rare case that the
// system's secure generator is unavailable: ids must still be produced.
std::string FallbackGuid() {
    // One generator per thread needs no lock, and it is seeded only on that thread's first use.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    System::Guid::ByteArray bytes{};
    // Each draw fills eight bytes, low byte first, so the array size must stay a multiple of
    // eight.
    for (size_t i = 0; i < bytes.size(); i += sizeof(uint64_t)) {
        uint64_t value = generator();
        for (size_t b = 0; b < sizeof(uint64_t); ++b) bytes[i + b] = static_cast<uint8_t>(value >> (8 * b));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return System::Guid(bytes).ToString();
}

} // namespace

int64_t TimeTool::GetTimeInMillis() { return System::Clock::UtcNowMillis(); }

std::string TimeTool::GetTimeZone() {
    OffsetParts parts = SplitOffset(System::Clock::Current().LocalUtcOffsetSeconds());
    char text[16];
    std::snprintf(text, sizeof(text), "GMT%02lld:%02lld", static_cast<long long>(parts.hours),
                  static_cast<long long>(parts.minutes));
    return text;
}

std::string TimeTool::GetISOTimeString() {
    const System::IClock& clock = System::Clock::Current();
    // Read once, so the shifted time and the printed suffix use the same offset.
    int64_t offsetSeconds = clock.LocalUtcOffsetSeconds();
    int64_t localMillis = clock.UtcNowMillis() + offsetSeconds * MillisPerSecond;

    // Rounding down keeps the time of day non-negative before 1970: -1 ms gives day -1 and
    // 86399999 ms, printed as 23:59:59.999.
    int64_t days = System::Clock::FloorDiv(localMillis, MillisPerDay);
    int64_t millisOfDay = localMillis - days * MillisPerDay;
    std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    int64_t secondsOfDay = millisOfDay / MillisPerSecond;

    OffsetParts offset = SplitOffset(offsetSeconds);
    char text[48];
    std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lld%c%02lld:%02lld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(secondsOfDay / 3600),
                  static_cast<long long>(secondsOfDay / 60 % 60), static_cast<long long>(secondsOfDay % 60),
                  static_cast<long long>(millisOfDay % MillisPerSecond), offset.negative ? '-' : '+',
                  static_cast<long long>(offset.hours), static_cast<long long>(offset.minutes));
    return text;
}

std::string TimeTool::GetRandomString() {
    try {
        // An exception from either generating or formatting leads to the fallback.
        return System::Guid::NewGuid().ToString();
    } catch (...) {
        return FallbackGuid();
    }
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools

/*
 * Stamps messages with the local time of day and passes them to the engine's log, keeping no state
 * between calls. The single-string calls go through Stamp, and LogException comes out as an error.
 * The overloads taking an argument list or an exception pointer have empty bodies and write
 * nothing.
 */
#include "ui/diagnostics/DebugLogger.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <cstdint>

namespace KilnEngine {

namespace {
constexpr int64_t kMillisPerSecond = 1000;
constexpr int64_t kMillisPerMinute = 60 * kMillisPerSecond;
constexpr int64_t kMillisPerHour = 60 * kMillisPerMinute;
constexpr int64_t kMillisPerDay = 24 * kMillisPerHour;
} // namespace

std::string DebugLogger::Stamp(const std::string& message) {
    const System::IClock& clock = System::Clock::Current();
    const int64_t local = clock.UtcNowMillis() + clock.LocalUtcOffsetSeconds() * kMillisPerSecond;
    // Floor division keeps the result from 0 to 86399999 even for times before the epoch: a local
    // value of -1 gives 86399999, the last millisecond of the day.
    const int64_t ofDay = local - System::Clock::FloorDiv(local, kMillisPerDay) * kMillisPerDay;
    // Each remainder removes the larger units first: 3723004 splits into 1, 2, 3 and 4.
    return System::Format(FORMAT, ofDay / kMillisPerHour, ofDay % kMillisPerHour / kMillisPerMinute,
                          ofDay % kMillisPerMinute / kMillisPerSecond, ofDay % kMillisPerSecond, message);
}

void DebugLogger::Log(const std::string& message) { Debug::Log(Stamp(message)); }
void DebugLogger::LogWarning(const std::string& message) { Debug::LogWarning(Stamp(message)); }
void DebugLogger::LogError(const std::string& message) { Debug::LogError(Stamp(message)); }
void DebugLogger::LogException(const std::string& message) { Debug::LogError(Stamp(message)); }

void DebugLogger::Log(const std::string&, const std::vector<std::string>&) {}
void DebugLogger::LogWarning(const std::string&, const std::vector<std::string>&) {}
void DebugLogger::LogError(const std::string&, const std::vector<std::string>&) {}
void DebugLogger::LogException(const std::string&, const std::vector<std::string>&) {}
void DebugLogger::LogException(const std::exception_ptr&) {}
void DebugLogger::LogException(const std::string&, const std::exception_ptr&) {}

} // namespace KilnEngine

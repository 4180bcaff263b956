#pragma once
// Time stamps, the local time zone text, the local ISO time and random
// identifiers for the in-process SDK. Everything reads System::Clock, so
// tests drive it with a FakeClock (UTC time and local offset).

#include <cstdint>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

class TimeTool {
public:
    // Current UTC time in milliseconds since 1970-01-01T00:00:00Z.
    static int64_t GetTimeInMillis();
    // "GMT" + the local offset as "hh:mm" without its sign: UTC+8 and UTC-8
    // both give "GMT08:00" (the log gateway expects this form).
    static std::string GetTimeZone();
    // Local time as "yyyy-MM-ddTHH:mm:ss.fff" followed by the signed offset
    // "+08:00" / "-05:00".
    static std::string GetISOTimeString();
    // A new random GUID: 32 lowercase hex digits grouped 8-4-4-4-12 with "-".
    // Never fails.
    static std::string GetRandomString();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools

#pragma once
// Levels of the SDK's log service.

namespace Quillon::BrennSDK::Services {

struct LogLevel {
    static constexpr const char* Verbose = "verbose";
    static constexpr const char* Debug = "debug";
    static constexpr const char* Info = "info";
    static constexpr const char* Warn = "warn";
    static constexpr const char* Error = "error";
};

} // namespace Quillon::BrennSDK::Services

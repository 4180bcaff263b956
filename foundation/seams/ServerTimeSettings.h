#pragma once
// What the server clock needs of the application configuration: the time
// server addresses of the current configuration (AppConst.TimeServer) and
// the server time it keeps current (AppConst.s_UtcNow, unix seconds). The
// configuration step installs its own; the default has no time servers and
// only remembers the last time written.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Foundation::Seams {

class IServerTimeSettings {
public:
    virtual ~IServerTimeSettings() = default;
    virtual std::vector<std::string> TimeServers() const = 0;
    virtual void SetUtcNow(int32_t unixSeconds) = 0;
};

class ServerTimeSettings {
public:
    static IServerTimeSettings& Current();
    // Null goes back to the default.
    static void Set(std::shared_ptr<IServerTimeSettings> settings);
    static void Reset();
};

} // namespace Foundation::Seams
